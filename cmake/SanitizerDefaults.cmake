# brix_sanitizer_defaults_below(<dir>)
#
# In the AddressSanitizer build, gives every program defined in <dir> and below the run-time defaults
# it needs however it is started (by ctest, by a test that starts the program, or by hand):
# - the leak suppressions of tests/support/lsan-qt.supp, compiled in, so that what Qt keeps to the end
#   of the process on purpose is not reported and everything else still is;
# - intercept_tls_get_addr=0. The runtime's hook on __tls_get_addr guesses the size of each library's
#   dynamic thread-local block from a header that glibc stopped writing in 2.25: when a block that
#   glibc took from malloc happens to start 16 bytes into a page, the guess reads two words of the heap
#   as its start and size, and the leak check at the end of the process dies scanning that range
#   ("Tracer caught signal 11"). Any library loaded at run time that has thread-local storage can hit it
#   (Qt's image plugins load libjpeg, the GL drivers, the platform plugins). Without the hook those
#   blocks are still scanned: the leak check counts what the dynamic linker allocates as reachable.
# - a dlclose of its own (exported, so the libraries loaded at run time call it) that keeps Mesa's GL
#   drivers loaded to the end of the process. Mesa unloads its driver with the last X connection, before
#   the leak check at exit; the blocks the driver's globals held would then be reported as leaked with
#   no module left to name (an "<unknown module>" frame). Kept loaded, its globals still reach them.
# Options set in the environment (ASAN_OPTIONS, LSAN_OPTIONS) still come on top.
include(${CMAKE_CURRENT_LIST_DIR}/TargetsBelow.cmake)

function(brix_sanitizer_defaults_below dir)
  set(source "${PROJECT_BINARY_DIR}/sanitizer_defaults.cpp")
  set(suppressions "${PROJECT_SOURCE_DIR}/tests/support/lsan-qt.supp")
  file(READ "${suppressions}" BRIX_LSAN_SUPPRESSIONS)
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${suppressions}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/sanitizer_defaults.cpp.in" "${source}" @ONLY)
  brix_targets_below("${dir}" "^EXECUTABLE$" programs)
  foreach(program IN LISTS programs)
    target_sources(${program} PRIVATE "${source}")
    target_link_options(${program} PRIVATE "LINKER:--export-dynamic-symbol=dlclose")
  endforeach()
endfunction()
