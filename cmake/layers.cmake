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
# on. `dir` is the layer's folder; `root` the tree that include paths start from.
function(vornic_check_layer layer dir root)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/layer-${layer}.files)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layer-${layer}.stamp)
  string(REPLACE ";" "\n" listed "${sources}")
  file(WRITE ${list_file}.new "${listed}\n")
  file(COPY_FILE ${list_file}.new ${list_file} ONLY_IF_DIFFERENT)
  string(REPLACE ";" "," allowed_arg "${VORNIC_ALLOWED_${layer}}")
  string(REPLACE ";" "," layers_arg "${VORNIC_LAYERS}")
  string(REPLACE ";" "," owned_arg "${VORNIC_OWNED_HEADERS}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${layer} -DALLOWED=${allowed_arg} -DLAYERS=${layers_arg}
            -DOWNED=${owned_arg} -DROOT=${root} -DFILES=${list_file} -DSTAMP=${stamp}
            -P ${VORNIC_ROOT}/cmake/layer_check.cmake
    DEPENDS ${sources} ${list_file} ${VORNIC_ROOT}/cmake/layer_check.cmake ${VORNIC_ROOT}/cmake/layers.cmake
    COMMENT "Checking the includes of ${layer}" VERBATIM)
  add_custom_target(vornic_${layer}_layers DEPENDS ${stamp})
endfunction()
