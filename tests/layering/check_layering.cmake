# Fails when an include points up the layers (app -> features -> shared -> core):
# core includes shared, a feature or app; shared includes a feature or app; a
# feature includes app or another feature's folder. Each offending file and
# include is named.
#
#   cmake -DSOURCE_DIR=<folder holding core/, shared/, features/, app/> -P check_layering.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "Pass the source folder: cmake -DSOURCE_DIR=<src> -P check_layering.cmake")
endif()

# The consoles are built from these smaller features: the admin console hosts
# the alert centre, the branding settings and the operations centre windows,
# the responder app the alert centre, the operations centre windows carry
# the branding, and the operations centre polls the alert centre's service.
# Each entry is "user>used"; anything else one feature takes from another
# belongs in shared or core.
set(ALLOWED_FEATURE_USES
  "admin>alerts"
  "admin>application_branding"
  "admin>operations_center"
  "bdrrm>alerts"
  "operations_center>alerts"
  "operations_center>application_branding")

# Includes that break the rule today and are being moved; "file>include".
set(KNOWN_EXCEPTIONS)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.cpp")
list(SORT sources)

set(violations "")
foreach(file IN LISTS sources)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  set(feature "")
  if(layer STREQUAL "features")
    string(REGEX REPLACE "^features/([^/]+)/.*$" "\\1" feature "${file}")
  elseif(NOT layer MATCHES "^(core|shared)$")
    continue() # app and main may include anything
  endif()

  get_filename_component(folder "${SOURCE_DIR}/${file}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" include "${line}")
    # An include found beside the file (also "../x.h") counts by where it lands.
    set(target "${include}")
    if(EXISTS "${folder}/${include}")
      get_filename_component(resolved "${folder}/${include}" ABSOLUTE)
      file(RELATIVE_PATH target "${SOURCE_DIR}" "${resolved}")
    endif()

    set(reason "")
    if(target MATCHES "^app/")
      set(reason "nothing below app includes app")
    elseif(layer STREQUAL "core" AND target MATCHES "^(shared|features)/")
      set(reason "core knows no shared code and no feature")
    elseif(layer STREQUAL "shared" AND target MATCHES "^features/")
      set(reason "shared code knows no feature")
    elseif(layer STREQUAL "features" AND target MATCHES "^features/([^/]+)/")
      set(used "${CMAKE_MATCH_1}")
      if(NOT used STREQUAL feature AND NOT "${feature}>${used}" IN_LIST ALLOWED_FEATURE_USES)
        set(reason "feature '${feature}' borrows from feature '${used}': move the piece into shared or core")
      endif()
    endif()

    if(reason AND NOT "${file}>${target}" IN_LIST KNOWN_EXCEPTIONS)
      list(APPEND violations "${file} includes \"${include}\": ${reason}")
    endif()
  endforeach()
endforeach()

list(LENGTH violations count)
if(count GREATER 0)
  foreach(violation IN LISTS violations)
    message("  ${violation}")
  endforeach()
  message(FATAL_ERROR "${count} include(s) in ${SOURCE_DIR} point up the layers (app -> features -> shared -> core).")
endif()
message(STATUS "Every include in ${SOURCE_DIR} points down the layers.")
