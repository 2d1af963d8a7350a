# One case of the include rules: builds a scratch tree whose one source has the case's include and
# checks that the build fails with the rule it breaks, or passes when it breaks none.
# -DCASE=<name> -DVORNIC_ROOT=<the real tree> -DWORK=<scratch folder> -DGENERATOR=<CMake generator>
cmake_minimum_required(VERSION 3.25)

# name | layer of the source | include line | the rule's words in the failure, or "passes"
set(cases
  "wrong-way|render|#include \"shell/app.h\"|render may include only"
  "relative-up|render|#include \"../shell/app.h\"|render may include only"
  "relative-beside|views|#include \"../views/other.h\"|passes"
  "rooted-src|md|#include \"src/overlay/overlay.h\"|md may include only"
  "doc-core-rooted-src|doc-core|#include \"src/base/text.h\"|doc-core never includes src/"
  "doc-core-relative-src|doc-core|#include \"../src/shell/app.h\"|doc-core never includes src/"
  "doc-core-own|doc-core|#include \"doc-core/model.h\"|passes"
  "sqlite-outside-store|shell|#include <sqlite3.h>|only store includes"
  "sqlite-in-store|store|#include <sqlite3.h>|passes"
  "gtk-outside-platform|views|#include <gtk/gtk.h>|only platform includes"
  "glib-outside-platform|shell|#include <glib.h>|only platform includes"
  "webkit-outside-platform|shell|#include <webkit2/webkit2.h>|only platform includes"
  "gtk-in-platform|platform|#include <gtk/gtk.h>|passes"
  "cairo-outside-render|md|#include <cairo.h>|only render includes"
  "zlib-outside-doc-core|store|#include <zlib.h>|only doc-core includes"
  "shared-libraries|views|#include <unicode/uchar.h>|passes"
  # A test folder (tests/<layer>, the end-to-end tests the shell's) has its layer's rules, and may
  # also include tests/support, the test folders of the layers below, the fakes of the platform's
  # services, and the outside libraries of its layer and those below.
  "test-reaches-up|tests/render|#include \"shell/app.h\"|tests/render may include only"
  "test-folder-above|tests/md|#include \"tests/shell/fixture.h\"|tests/md may include only"
  "test-folder-below|tests/views|#include \"tests/md/fixture.h\"|passes"
  "test-support|tests/base|#include \"tests/support/doubles.h\"|passes"
  "test-platform-fake|tests/views|#include \"platform/fake_clipboard.h\"|passes"
  "test-platform-inside|tests/views|#include \"platform/gtk_window.h\"|tests/views may include only"
  "test-sqlite-above-store|tests/views|#include <sqlite3.h>|passes"
  "test-gtk-below-platform|tests/views|#include <gtk/gtk.h>|only platform includes"
  "test-e2e-is-shell|tests/e2e|#include \"shell/app.h\"|passes")

set(found "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  if(name STREQUAL CASE)
    set(found "${parts}")
  endif()
endforeach()
if(NOT found)
  message(FATAL_ERROR "no layer case named ${CASE}")
endif()
list(GET found 1 layer)
list(GET found 2 include)
list(GET found 3 expect)

file(REMOVE_RECURSE "${WORK}")
# Headers the includes can find, so each is checked as the header it names.
foreach(h src/shell/app.h src/overlay/overlay.h src/base/text.h src/views/other.h doc-core/model.h
          src/platform/fake_clipboard.h src/platform/gtk_window.h tests/shell/fixture.h tests/md/fixture.h
          tests/support/doubles.h)
  file(WRITE "${WORK}/${h}" "#pragma once\n")
endforeach()
if(layer MATCHES "^tests/(.*)$")
  set(top "${CMAKE_MATCH_1}")
  set(dir "${WORK}/${layer}")
  set(check "vornic_check_tests(${top} \"${dir}\" \"${WORK}\")\nadd_custom_target(check ALL DEPENDS vornic_tests-${top}_layers)")
else()
  if(layer STREQUAL "doc-core")
    set(dir "${WORK}/doc-core")
  else()
    set(dir "${WORK}/src/${layer}")
  endif()
  set(check "vornic_check_layer(${layer} \"${dir}\" \"${WORK}\")\nadd_custom_target(check ALL DEPENDS vornic_${layer}_layers)")
endif()
file(WRITE "${dir}/case.cpp" "${include}\n")
file(WRITE "${WORK}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(layer_case NONE)
set(VORNIC_ROOT \"${VORNIC_ROOT}\")
include(\"${VORNIC_ROOT}/cmake/layers.cmake\")
${check}
")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${WORK}" -B "${WORK}/build" -G "${GENERATOR}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the scratch tree did not configure:\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}/build"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(expect STREQUAL "passes")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${include} in ${layer} should build:\n${out}${err}")
  endif()
else()
  if(rc EQUAL 0)
    message(FATAL_ERROR "${include} in ${layer} built, but it breaks a rule")
  endif()
  string(FIND "${out}${err}" "${expect}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${include} in ${layer} failed without naming the rule \"${expect}\":\n${out}${err}")
  endif()
endif()
