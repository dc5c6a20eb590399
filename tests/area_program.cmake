# Writes the one compilation unit of an area's test program (cmake -P):
#   -DOUTPUT=<file.cpp> -DROOT=<tests folder> -DSOURCES=<tst_a.cpp|tst_b.cpp|...>
# Each test source is included inside a namespace of its own, so the helpers
# and fixtures two tests both name stay apart. A test source therefore
# specialises nothing of another namespace (no Q_DECLARE_METATYPE, no
# QTest::toString specialisation): Qt 6 knows a type without the first, and an
# overload beside the test's own type replaces the second.
# Whatever a source includes is included once beforehand, outside every
# namespace, so its own includes find the headers already read and add nothing
# inside its namespace. The headers are parsed once for the whole area: that
# is the point of sharing a program. Paths are written from the tests folder,
# found on the include path, so the unit reads the same wherever the checkout
# lies.
string(REPLACE "|" ";" SOURCES "${SOURCES}")
set(includes "")
set(units "")
foreach(src IN LISTS SOURCES)
  get_filename_component(dir ${src} DIRECTORY)
  get_filename_component(name ${src} NAME_WE)
  file(STRINGS ${src} lines REGEX "^#include [<\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include ([<\"][^>\"]+[>\"]).*$" "\\1" include "${line}")
    if(include MATCHES "\\.moc\"$")
      continue()
    endif()
    if(include MATCHES "^\"(.*)\"$")
      set(local "${dir}/${CMAKE_MATCH_1}")
      if(EXISTS "${local}")
        file(RELATIVE_PATH local ${ROOT} "${local}")
        set(include "\"${local}\"")
      endif()
    endif()
    list(FIND includes "${include}" known)
    if(known EQUAL -1)
      list(APPEND includes "${include}")
    endif()
  endforeach()
  file(RELATIVE_PATH src ${ROOT} ${src})
  string(APPEND units "\n#define TOVRAN_TEST_NAME \"${name}\"\nnamespace ${name} {\n#include \"${src}\"\n}\n#undef TOVRAN_TEST_NAME\n")
endforeach()
set(text "// Generated from the area's test sources; edit those instead.\n")
foreach(include IN LISTS includes)
  string(APPEND text "#include ${include}\n")
endforeach()
string(APPEND text "#include \"support/test_registry.h\"\n${units}")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
