# cmake -DROOT=<folder> -DFLOORS=<name>,<name>,... -P CheckIncludeFloors.cmake
#
# Checks that the folders of ROOT stand on each other in one direction: a file of a folder includes
# (#include "...") only headers of its own folder and of the folders before it in FLOORS, which lists
# every folder of ROOT from the bottom up. Headers are found by file name, as the build's include
# folders find them, so a file name may live in one folder only. Fails listing every wrong include.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT OR NOT FLOORS)
  message(FATAL_ERROR "Usage: cmake -DROOT=<folder> -DFLOORS=<name>,<name>,... -P ${CMAKE_SCRIPT_MODE_FILE}")
endif()
string(REPLACE "," ";" floors "${FLOORS}")
set(faults)

file(GLOB entries LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${ROOT}/${entry}" AND NOT entry IN_LIST floors)
    list(APPEND faults "${entry}/ is on no floor: add it to the floor list")
  endif()
endforeach()

# Which floor each header's file name lives on.
set(index 0)
foreach(floor IN LISTS floors)
  if(NOT IS_DIRECTORY "${ROOT}/${floor}")
    list(APPEND faults "${floor}/ is on the floor list but does not exist")
  endif()
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${floor}/*.h" "${ROOT}/${floor}/*.cpp")
  set(files_${floor} ${files})
  foreach(file IN LISTS files)
    get_filename_component(name "${file}" NAME)
    if(DEFINED floor_of_${name})
      list(APPEND faults "${name} lives in ${floor_of_${name}}/ and in ${floor}/")
    endif()
    set(floor_of_${name} ${floor})
    set(level_of_${name} ${index})
  endforeach()
  set(level_${floor} ${index})
  math(EXPR index "${index} + 1")
endforeach()

foreach(floor IN LISTS floors)
  foreach(file IN LISTS files_${floor})
    file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
      get_filename_component(name "${header}" NAME)
      if(DEFINED level_of_${name} AND level_of_${name} GREATER level_${floor})
        list(APPEND faults "${file} includes \"${header}\" of ${floor_of_${name}}/, a floor above ${floor}/")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the floor order (${FLOORS}):\n  ${text}")
endif()
