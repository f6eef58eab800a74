# brix_qml_cache_options(<target>): how a QML module's documents are compiled, set on <target> before
# its qt_add_qml_module.
# - qmlcachegen runs through cmake/qmlcachegen-sorted.in, so that the same document always compiles
#   to the same C++ and the compiler cache serves it.
# - The bindings and functions are compiled to C++ ahead of time, as Qt does by default. The
#   AddressSanitizer build keeps them as byte code: the same documents run under test, without a
#   hundred files of Qt's generated C++ compiled with the sanitizers.
function(brix_qml_cache_options target)
  set(wrapper ${CMAKE_BINARY_DIR}/qmlcachegen-sorted)
  get_target_property(BRIX_QMLCACHEGEN Qt6::qmlcachegen LOCATION)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/qmlcachegen-sorted.in ${wrapper} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set_property(TARGET ${target} PROPERTY QT_QMLCACHEGEN_EXECUTABLE ${wrapper})
  if(BRIX_SANITIZE)
    set_property(TARGET ${target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
  endif()
endfunction()
