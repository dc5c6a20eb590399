# The layering check finds each kind of upward include in a small tree made of
# them, names the file and the include, and fails; includes that point down
# or stay inside one feature pass.
#
#   cmake -DCHECK=<check_layering.cmake> -DFIXTURE=<tree> -P check_layering_selftest.cmake

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${FIXTURE} -P "${CHECK}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(problems "")
if(result EQUAL 0)
  list(APPEND problems "the check passed a tree with upward includes")
endif()
foreach(expected
    "core/up.h includes \"shared/widgets/flow_layout.h\": core knows no shared code"
    "shared/widgets/up.cpp includes \"features/admin/x.h\": shared code knows no feature"
    "features/bdrrm/borrow.cpp includes \"features/admin/desktop/widgets/account/flow_layout.h\": feature 'bdrrm' borrows from feature 'admin'"
    "features/citizen/mobile/relative.cpp includes \"../../admin/panel.h\": feature 'citizen' borrows from feature 'admin'"
    "features/admin/uses_app.cpp includes \"app/window_root.h\": nothing below app includes app"
    "5 include(s)")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    list(APPEND problems "missing: ${expected}")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The layering check misjudged the fixture tree:\n  ${text}\nIts output was:\n${output}")
endif()
