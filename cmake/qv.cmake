# qv_add_tests(<name> SOURCES ... LIBS ... [LABELS ...])
# One test executable per library; each GoogleTest case becomes a ctest test, run with the
# offscreen platform in a temporary machine root that the testing fixture makes. A message box
# that a test did not script fails it (testing/MessageScript.h).
function(qv_add_tests name)
  _qv_add_test_executable(${name} qv_testing_main ${ARGN})
endfunction()

# qv_add_ui_tests(<name> SOURCES ... LIBS ... [LABELS ...])
# As qv_add_tests, for tests of forms and controls: the test main makes the application object,
# and every dialog a test does not script fails it (testing/ScriptedDialogs.h).
function(qv_add_ui_tests name)
  _qv_add_test_executable(${name} qv_testing_ui_main ${ARGN})
endfunction()

function(_qv_add_test_executable name main)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qv_testing ${main} GTest::gmock)
  # The library's damaged files on disk (testing/DamagedFiles.h).
  target_compile_definitions(${name} PRIVATE QV_TEST_CORPUS="${CMAKE_CURRENT_SOURCE_DIR}/tests/corpus")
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
