# The layering check finds each kind of fault in a small tree made of them
# (upward includes, an app shell included, folder and feature loops), names
# the file and the include, and fails; includes that point down pass.
#
#   cmake -DCHECK=<check_layering.cmake> -DFIXTURE=<tree> -P check_layering_selftest.cmake

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${FIXTURE} -P "${CHECK}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(problems "")
if(result EQUAL 0)
  list(APPEND problems "the check passed a tree with upward includes")
endif()
foreach(expected
    "core/up.h includes \"shared/widgets/flow_layout.h\": core includes nothing above it"
    "shared/widgets/up.cpp includes \"features/alerts/models/alert.h\": shared code includes no feature"
    "features/alerts/uses_app.cpp includes \"app/window_root.h\": nothing below app includes app"
    "features/users/shell.cpp includes \"features/console/models/page_index.h\": feature 'users' includes the app shell 'console'"
    "features/console/console_shell.h includes \"features/bdrrm/bdrrm_app.h\": feature 'console' includes the app shell 'bdrrm'"
    "features/citizen/relative.cpp includes \"../bdrrm/bdrrm_app.h\": feature 'citizen' includes the app shell 'bdrrm'"
    "folder loop between features/alerts/models, features/alerts/widgets:"
    "feature loop between alerts, stations:"
    "features/stations/widgets/station_alerts.cpp includes \"features/alerts/data/alert_service.h\""
    "8 layering fault(s)")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    list(APPEND problems "missing: ${expected}")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The layering check misjudged the fixture tree:\n  ${text}\nIts output was:\n${output}")
endif()
