# brix_build_paths(<target> <PRIVATE|PUBLIC> <MACRO> <path> [<MACRO> <path>]...)
#
# Gives the sources of <target> (and with PUBLIC those of its users) each MACRO as a C string that
# names a file or folder of this checkout or of its build; a path may hold generator expressions
# ($<TARGET_FILE:...>). The strings are defined in one source file written for the target and declared
# by a header forced into its sources, so no other object carries the checkout's folder: the compiler
# cache then serves a clone in another folder from a build of the same sources.
function(brix_build_paths target scope)
  set(pairs ${ARGN})
  list(LENGTH pairs count)
  math(EXPR odd "${count} % 2")
  if(count EQUAL 0 OR odd)
    message(FATAL_ERROR "brix_build_paths(${target}): give pairs of a macro name and a path")
  endif()
  set(name ${target}_build_paths)
  set(header "// Written by CMake: the build paths of ${target}.\n#pragma once\n")
  set(source "#include \"${name}.h\"\n")
  while(pairs)
    list(POP_FRONT pairs macro path)
    string(APPEND header "extern const char brix_build_path_${macro}[];\n#define ${macro} (brix_build_path_${macro})\n")
    string(APPEND source "extern const char brix_build_path_${macro}[] = \"${path}\";\n")
  endwhile()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/build_paths)
  file(GENERATE OUTPUT ${dir}/${name}.h CONTENT "${header}")
  file(GENERATE OUTPUT ${dir}/${name}.cpp CONTENT "${source}")
  target_sources(${target} PRIVATE ${dir}/${name}.cpp)
  # One shell word, so that a second forced header (a library's PUBLIC one) is not merged away.
  target_compile_options(${target} ${scope} "SHELL:-include ${dir}/${name}.h")
endfunction()
