# The layers of the source tree and the rules their includes follow.
#   doc-core <- base <- render <- md <- views <- overlay <- shell, with store on base and the
#   platform (the only place that includes the window system) on base; views and the overlay see
#   only the platform's service interfaces (clipboard, dialogs), which the shell hands them.
# Every layer's sources are checked before it compiles (cmake/layer_check.cmake): an include that
# runs the wrong way, or an outside library's header outside the folder that owns it, fails the
# build with the rule it breaks.
set(VORNIC_LAYERS doc-core base render store platform md views overlay shell tests bench fuzz)
set(VORNIC_ALLOWED_doc-core doc-core)
set(VORNIC_ALLOWED_base doc-core base)
set(VORNIC_ALLOWED_render doc-core base render)
set(VORNIC_ALLOWED_store doc-core base store)
set(VORNIC_ALLOWED_platform base platform)
set(VORNIC_ALLOWED_md doc-core base render md)
# The platform's service interfaces the views may use; the file address is GLib's own escaping.
set(VORNIC_PLATFORM_SERVICES platform/clipboard.h platform/dialogs.h platform/file_uri.h)
set(VORNIC_ALLOWED_views doc-core base render store md views ${VORNIC_PLATFORM_SERVICES})
set(VORNIC_ALLOWED_overlay doc-core base render store md views overlay ${VORNIC_PLATFORM_SERVICES})
set(VORNIC_ALLOWED_shell doc-core base render store platform md views overlay shell)

# Outside libraries whose headers only one layer may include: a regular expression over the
# header name in <...>, and the layer that owns the library. ICU, nlohmann/json and the C and
# C++ libraries are shared by every layer that links them.
set(VORNIC_OWNED_HEADERS
  "^sqlite3(ext)?\\.h$=store"
  "^(gtk|gdk|gdk-pixbuf|glib|gio|glib-object|gobject|gmodule|webkit2|webkit|JavaScriptCore|jsc|X11|libsoup|pango|atk)[-/.]=platform"
  "^(cairo|hb|hb-ft|ft2build|freetype|fontconfig)[-/.]=render"
  "^zlib\\.h$=doc-core")

# Adds the check of one layer: a target `vornic_<layer>_layers` that the layer's library depends
# on. `dir` is the layer's folder; `root` the tree that include paths start from. NAME (the
# layer's by default; a "/" in it is a "-" in the target's name) names the check, ALLOWED
# replaces the layer's own rule, and USES lists the layers whose outside libraries the sources
# may include (the layer alone by default).
function(vornic_check_layer layer dir root)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "NAME" "ALLOWED;USES")
  set(name ${layer})
  if(arg_NAME)
    set(name ${arg_NAME})
  endif()
  set(allowed ${VORNIC_ALLOWED_${layer}})
  if(DEFINED arg_ALLOWED)
    set(allowed ${arg_ALLOWED})
  endif()
  set(uses ${layer})
  if(DEFINED arg_USES)
    set(uses ${arg_USES})
  endif()
  string(REPLACE "/" "-" id ${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/layer-${id}.files)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layer-${id}.stamp)
  string(REPLACE ";" "\n" listed "${sources}")
  file(WRITE ${list_file}.new "${listed}\n")
  file(COPY_FILE ${list_file}.new ${list_file} ONLY_IF_DIFFERENT)
  string(REPLACE ";" "," allowed_arg "${allowed}")
  string(REPLACE ";" "," uses_arg "${uses}")
  string(REPLACE ";" "," layers_arg "${VORNIC_LAYERS}")
  string(REPLACE ";" "," owned_arg "${VORNIC_OWNED_HEADERS}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${layer} -DNAME=${name} -DALLOWED=${allowed_arg} -DUSES=${uses_arg}
            -DLAYERS=${layers_arg} -DOWNED=${owned_arg} -DROOT=${root} -DFILES=${list_file} -DSTAMP=${stamp}
            -P ${VORNIC_ROOT}/cmake/layer_check.cmake
    DEPENDS ${sources} ${list_file} ${VORNIC_ROOT}/cmake/layer_check.cmake ${VORNIC_ROOT}/cmake/layers.cmake
    COMMENT "Checking the includes of ${name}" VERBATIM)
  add_custom_target(vornic_${id}_layers DEPENDS ${stamp})
endfunction()

# The tests: each top folder of tests/ belongs to the layer it is named after, the end-to-end and
# smoke tests to the shell. A test folder may include what its layer may, the test folders of
# those layers, tests/support, and the outside libraries of those layers (a test reads the
# database or the window directly); the platform's services come with their fakes.
set(VORNIC_TEST_LAYER_e2e shell)
set(VORNIC_TEST_LAYER_smoke shell)
set(VORNIC_PLATFORM_SERVICE_FAKES platform/fake_clipboard.h platform/fake_dialogs.h)

# The layer of the test folder tests/<top>, into `out`.
function(vornic_test_layer top out)
  set(layer ${top})
  if(DEFINED VORNIC_TEST_LAYER_${top})
    set(layer ${VORNIC_TEST_LAYER_${top}})
  endif()
  if(NOT DEFINED VORNIC_ALLOWED_${layer})
    message(FATAL_ERROR "tests/${top} belongs to no layer: name it after one, or give it one in cmake/layers.cmake")
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# Adds the check of the test folder tests/<top> at `dir`: a target `vornic_tests-<top>_layers`
# that the folder's test programs depend on.
function(vornic_check_tests top dir root)
  vornic_test_layer(${top} layer)
  set(layers)
  foreach(entry ${VORNIC_ALLOWED_${layer}})
    if(NOT entry MATCHES "/")
      list(APPEND layers ${entry})
    endif()
  endforeach()
  set(allowed ${VORNIC_ALLOWED_${layer}} tests/support tests/${top})
  foreach(l ${layers})
    list(APPEND allowed tests/${l})
  endforeach()
  if(NOT "platform" IN_LIST layers AND "platform/clipboard.h" IN_LIST VORNIC_ALLOWED_${layer})
    list(APPEND allowed ${VORNIC_PLATFORM_SERVICE_FAKES})
  endif()
  list(REMOVE_DUPLICATES allowed)
  vornic_check_layer(${layer} ${dir} ${root} NAME tests/${top} ALLOWED ${allowed} USES ${layers})
endfunction()
