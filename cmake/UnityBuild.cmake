include(${CMAKE_CURRENT_LIST_DIR}/TargetsBelow.cmake)

# brix_unity_batches(<target> <dir> <name> <batch size> <members> <generated>)
#
# Writes <dir>/<name>_<n>.cpp, each including up to <batch size> of <members> by a path relative to
# <dir>, adds them to <target> and leaves the members out of its compilation. With <generated> ON the
# members are written by the build, and each batch depends on its own.
function(brix_unity_batches target dir name batch members generated)
  set(count 0)
  set(last -1)
  foreach(path IN LISTS members)
    math(EXPR index "${count} / ${batch}")
    file(RELATIVE_PATH relative "${dir}" "${path}")
    string(APPEND text_${index} "#include \"${relative}\"\n")
    list(APPEND members_${index} "${path}")
    set(last ${index})
    math(EXPR count "${count} + 1")
  endforeach()
  set(batches)
  foreach(index RANGE ${last})
    set(batch_file "${dir}/${name}_${index}.cpp")
    file(GENERATE OUTPUT "${batch_file}" CONTENT "${text_${index}}")
    if(generated)
      set_source_files_properties("${batch_file}" TARGET_DIRECTORY ${target}
        PROPERTIES OBJECT_DEPENDS "${members_${index}}" SKIP_AUTOGEN ON)
    endif()
    list(APPEND batches "${batch_file}")
  endforeach()
  set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
endfunction()

# brix_unity_sources(<target> <batch size>)
#
# Compiles the C++ sources of <target> that lie in the checkout in batches: each batch is one source
# written into the build folder that includes its members by a path relative to itself, so that the
# headers they share (GoogleTest, GoogleMock, Qt) are read once per batch instead of once per file.
# Relative paths keep the batch files the same in every checkout, so the compiler cache serves a clone
# in another folder (CMake's own unity build writes absolute paths). Sources that include their own
# moc output stay apart, as do generated sources.
function(brix_unity_sources target batch)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(members)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    if(IS_ABSOLUTE "${source}")
      set(path "${source}")
    else()
      set(path "${source_dir}/${source}")
    endif()
    cmake_path(NORMAL_PATH path)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE in_checkout)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE in_build)
    if(NOT in_checkout OR in_build OR NOT EXISTS "${path}")
      continue()
    endif()
    file(STRINGS "${path}" moc_includes REGEX "#include \"[^\"]*\\.moc\"")
    if(moc_includes)
      continue()
    endif()
    list(APPEND members "${path}")
  endforeach()
  if(NOT members)
    return()
  endif()

  get_target_property(binary_dir ${target} BINARY_DIR)
  brix_unity_batches(${target} "${binary_dir}/unity" ${target} ${batch} "${members}" OFF)
endfunction()

# Applies brix_unity_sources to every executable and library defined in <dir> and below.
function(brix_unity_sources_below dir batch)
  brix_targets_below("${dir}" "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$" targets)
  foreach(target IN LISTS targets)
    brix_unity_sources(${target} ${batch})
  endforeach()
endfunction()

# brix_unity_qml_cache(<target> <batch size>)
#
# Compiles the C++ that qmlcachegen writes for the QML documents of the module <target> in batches,
# written like those of brix_unity_sources into the module's qmlcache folder. Each generated source
# keeps its code in a namespace of its own document, so a batch compiles as its members would apart;
# Qt's headers, most of the time of each one, are read once per batch. The batches depend on their
# members, which are generated in the build. Call it after the target's qt_add_qml_module.
function(brix_unity_qml_cache target batch)
  get_target_property(sources ${target} SOURCES)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(dir "${binary_dir}/.rcc/qmlcache")
  set(members)
  foreach(source IN LISTS sources)
    if(source MATCHES "^${dir}/.*_(qml|js|mjs)\\.cpp$")
      list(APPEND members "${source}")
    endif()
  endforeach()
  if(NOT members)
    message(FATAL_ERROR "brix_unity_qml_cache: ${target} has no compiled QML documents")
  endif()

  brix_unity_batches(${target} "${dir}/unity" ${target}_qml ${batch} "${members}" ON)
endfunction()
