# Fails when the source tree's includes break its layering:
#   - nothing below app includes app;
#   - core includes nothing above it (no shared code, no feature);
#   - shared code includes no feature;
#   - a feature includes no app shell (the console, the responder app and the
#     citizen app compose features; nothing composes them);
#   - no loops: no two folders, and no two features, include each other,
#     directly or through others.
# Each offending include is named with its file; a loop is named with its
# folders and one include for each step.
#
#   cmake -DSOURCE_DIR=<folder holding core/, shared/, features/, app/> -P check_layering.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "Pass the source folder: cmake -DSOURCE_DIR=<src> -P check_layering.cmake")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(APP_SHELLS console bdrrm citizen)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.cpp")
list(SORT sources)

set(violations "")
set(folders "")
set(features "")

# Records the edge kind:from -> to with one example include, once.
macro(add_edge kind from to example)
  string(MAKE_C_IDENTIFIER "${kind}_${from}" from_id)
  string(MAKE_C_IDENTIFIER "${kind}_${from}_${to}" edge_id)
  if(NOT DEFINED edge_${edge_id})
    set(edge_${edge_id} "${example}")
    list(APPEND out_${from_id} "${to}")
    list(APPEND ${kind}s "${from}" "${to}")
  endif()
endmacro()

foreach(file IN LISTS sources)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  if(NOT file MATCHES "/")
    set(layer "app") # main.cpp
  endif()
  get_filename_component(folder_abs "${SOURCE_DIR}/${file}" DIRECTORY)
  file(RELATIVE_PATH folder "${SOURCE_DIR}" "${folder_abs}")
  set(feature "")
  if(file MATCHES "^features/([^/]+)/")
    set(feature "${CMAKE_MATCH_1}")
  endif()

  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" include "${line}")
    # An include found beside the file (also "../x.h") counts by where it lands.
    set(target "${include}")
    if(EXISTS "${folder_abs}/${include}")
      get_filename_component(resolved "${folder_abs}/${include}" ABSOLUTE)
      file(RELATIVE_PATH target "${SOURCE_DIR}" "${resolved}")
    endif()
    if(NOT target MATCHES "^(app|core|shared|features)/")
      continue() # the platform's and the libraries' headers
    endif()

    set(used_feature "")
    if(target MATCHES "^features/([^/]+)/")
      set(used_feature "${CMAKE_MATCH_1}")
    endif()

    set(reason "")
    if(target MATCHES "^app/" AND NOT layer STREQUAL "app")
      set(reason "nothing below app includes app")
    elseif(layer STREQUAL "core" AND target MATCHES "^(shared|features)/")
      set(reason "core includes nothing above it")
    elseif(layer STREQUAL "shared" AND target MATCHES "^features/")
      set(reason "shared code includes no feature")
    elseif(feature AND used_feature AND NOT used_feature STREQUAL feature AND used_feature IN_LIST APP_SHELLS)
      set(reason "feature '${feature}' includes the app shell '${used_feature}'")
    endif()
    if(reason)
      list(APPEND violations "${file} includes \"${include}\": ${reason}")
    endif()

    get_filename_component(target_folder "${target}" DIRECTORY)
    if(NOT target_folder STREQUAL folder)
      add_edge(folder "${folder}" "${target_folder}" "${file} includes \"${include}\"")
    endif()
    if(feature AND used_feature AND NOT used_feature STREQUAL feature)
      add_edge(feature "${feature}" "${used_feature}" "${file} includes \"${include}\"")
    endif()
  endforeach()
endforeach()

# Loops: two nodes that reach each other lie on one loop. Each loop is named
# once, by its nodes in order, with one include for each edge inside it.
function(find_loops kind nodes result)
  list(REMOVE_DUPLICATES nodes)
  list(SORT nodes)
  foreach(node IN LISTS nodes)
    string(MAKE_C_IDENTIFIER "${kind}_${node}" id)
    set(seen "")
    set(queue ${out_${id}})
    while(queue)
      list(POP_FRONT queue next)
      if(NOT next IN_LIST seen)
        list(APPEND seen "${next}")
        string(MAKE_C_IDENTIFIER "${kind}_${next}" next_id)
        list(APPEND queue ${out_${next_id}})
      endif()
    endwhile()
    set(reach_${id} "${seen}")
  endforeach()
  set(done "")
  set(loops "")
  foreach(node IN LISTS nodes)
    string(MAKE_C_IDENTIFIER "${kind}_${node}" id)
    if(node IN_LIST done OR NOT node IN_LIST reach_${id})
      continue()
    endif()
    set(members "")
    foreach(other IN LISTS nodes)
      string(MAKE_C_IDENTIFIER "${kind}_${other}" other_id)
      if(other IN_LIST reach_${id} AND node IN_LIST reach_${other_id})
        list(APPEND members "${other}")
      endif()
    endforeach()
    list(APPEND done ${members})
    list(JOIN members ", " names)
    set(text "${kind} loop between ${names}:")
    foreach(from IN LISTS members)
      string(MAKE_C_IDENTIFIER "${kind}_${from}" from_id)
      foreach(to IN LISTS out_${from_id})
        if(to IN_LIST members)
          string(MAKE_C_IDENTIFIER "${kind}_${from}_${to}" edge_id)
          string(APPEND text "\n      ${edge_${edge_id}}")
        endif()
      endforeach()
    endforeach()
    list(APPEND loops "${text}")
  endforeach()
  set(${result} "${loops}" PARENT_SCOPE)
endfunction()

find_loops(folder "${folders}" folder_loops)
find_loops(feature "${features}" feature_loops)
list(APPEND violations ${folder_loops} ${feature_loops})

list(LENGTH violations count)
if(count GREATER 0)
  foreach(violation IN LISTS violations)
    message("  ${violation}")
  endforeach()
  message(FATAL_ERROR "${count} layering fault(s) in ${SOURCE_DIR}: includes point down (app -> features -> shared -> core), never into an app shell, and never in a loop.")
endif()
message(STATUS "Every include in ${SOURCE_DIR} points down the layers, and no folder or feature loops.")
