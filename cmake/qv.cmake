# qv_add_tests(<name> SOURCES ... LIBS ... [LABELS ...])
# One test executable per library; each GoogleTest case becomes a ctest test, run with the
# offscreen platform in a temporary machine root that the testing fixture makes.
function(qv_add_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qv_testing GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}")
endfunction()

# qv_add_benchmark(<name> SOURCES ... LIBS ...): built with the project, run by hand.
function(qv_add_benchmark name)
  if(NOT QV_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
