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

# ---------------------------------------------------------------- build speed
# Applied once every folder is added (qv_speed_up_build in the root CMakeLists), so no library's
# own CMakeLists has to say anything. Both are off, in CI too, until they pay (measured in
# docs/architecture.md, section Tests); off, a file missing an include still fails.
#
# Precompiled headers: the standard, Qt and GoogleTest headers that most files include, compiled
# once per kind of target and reused by all of that kind. Kinds differ in what they may include
# (Qt, GoogleTest) and in the position-independence flag Qt imposes (-fPIC on libraries, -fPIE on
# programs), which a reused header must share.
#
# Unity builds: each library and test program compiled in batches of QV_UNITY_BATCH files. Two
# files of a batch share one translation unit, so names in their anonymous namespaces meet: a
# clash shows as a "redefinition" error in a unity_*.cxx file naming both sources.
option(QV_PCH "Precompile the common standard, Qt and GoogleTest headers" OFF)
option(QV_UNITY "Compile libraries and test programs in batches of a few files" OFF)
set(QV_UNITY_BATCH 6 CACHE STRING "Files per unity batch")
if(QV_PCH)
  # A header the compiler cannot use is said, not silently parsed again.
  add_compile_options(-Winvalid-pch)
  # ccache caches a file built with a precompiled header only with this sloppiness.
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endif()

set(_qv_pch_std <string> <vector> <string_view> <algorithm> <cstdint> <filesystem> <array> <span>
  <cstring> <optional> <functional> <memory> <random> <map>)
set(_qv_pch_qt <QtWidgets/QWidget> <QtWidgets/QApplication> <QtWidgets/QPushButton>
  <QtWidgets/QComboBox> <QtWidgets/QLabel> <QtWidgets/QLineEdit>)
set(_qv_pch_test <gtest/gtest.h> <gmock/gmock.h>)

include(${CMAKE_CURRENT_LIST_DIR}/TargetsBelow.cmake)

# Whether `target` links Qt or GoogleTest, directly or through this project's libraries.
function(_qv_links target qt_out test_out)
  set(seen)
  set(queue ${target})
  set(qt OFF)
  set(test OFF)
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t MATCHES "^Qt6::")
      set(qt ON)
      continue()
    endif()
    if(t MATCHES "^GTest::")
      set(test ON)
      continue()
    endif()
    get_target_property(imported ${t} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    set(deps)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(deps ${t} LINK_LIBRARIES)
    endif()
    get_target_property(ideps ${t} INTERFACE_LINK_LIBRARIES)
    foreach(d IN LISTS deps ideps)
      if(d AND NOT d MATCHES "-NOTFOUND$" AND NOT d MATCHES "^\\$<")
        list(APPEND queue ${d})
      endif()
    endforeach()
  endwhile()
  set(${qt_out} ${qt} PARENT_SCOPE)
  set(${test_out} ${test} PARENT_SCOPE)
endfunction()

# The target whose precompiled headers the targets of one kind reuse: an empty library or
# program with the kind's links, so its flags are theirs.
function(_qv_pch_donor kind type qt test out)
  set(name qv_pch_${kind})
  if(NOT TARGET ${name})
    set(source ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
    if(type STREQUAL "EXECUTABLE")
      file(WRITE ${source}.in "int main() { return 0; }\n")
      configure_file(${source}.in ${source} COPYONLY)
      add_executable(${name} EXCLUDE_FROM_ALL ${source})
    else()
      file(WRITE ${source}.in "// Carries the precompiled headers of its kind.\n")
      configure_file(${source}.in ${source} COPYONLY)
      add_library(${name} STATIC EXCLUDE_FROM_ALL ${source})
    endif()
    set(headers ${_qv_pch_std})
    if(qt)
      target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Gui Qt6::PrintSupport)
      list(APPEND headers ${_qv_pch_qt})
    endif()
    if(test)
      target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest)
      list(APPEND headers ${_qv_pch_test})
    endif()
    target_precompile_headers(${name} PRIVATE ${headers})
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Sources compiled alone in a unity build: each keeps a name in its anonymous namespace that
# another file of its library also keeps (a unity batch would see both definitions).
set(_qv_unity_alone
  aggregation/core/messages/tests/AggFormulaErrorTest.cpp
  aggregation/core/rowcol/tests/AggRowColTreesTest.cpp
  aggregation/single/tests/SingleFormulaRunTest.cpp
  analysis/estimation/EnterpriseMatching.cpp
  analysis/estimation/TaskPasses.cpp
  codelib/CodeLibraryMerge.cpp
  codelib/definition/TFHB_DMDYFormats.cpp
  controls/lists/tests/TKvlDataGridTest.cpp
  controls/small/tests/TMultiBaseEditTest.cpp
  core/blocks/ParameterSource.cpp
  core/clipfiles/tests/ParaClipFileTest.cpp
  core/defpages/FH_KJ.cpp
  core/defpages/FH_ZBT.cpp
  core/defpages/HeaderPageCommands.cpp
  core/defpages/tests/FH_ZBTTest.cpp
  core/evaluator/BdsQz.cpp
  core/evaluator/tests/BoundFormulaTest.cpp
  core/evaluator/tests/CompilerRoundTripTest.cpp
  core/evaluator/tests/PeriodDatabaseTest.cpp
  core/formula/FormulaParser.cpp
  core/layout/ValueFile.cpp
  core/messages/tests/FormulaErrorTextTest.cpp
  core/pickers/TPICK_DB.cpp
  core/prompt/TGET_HLYSGS.cpp
  core/prompt/tests/TGET_HLYSGSTest.cpp
  core/sources/TGSLY.cpp
  core/taskmgr/TRWGL.cpp
  core/taskmgr/TXZLYRW.cpp
  core/taskmgr/TXZRW.cpp
  core/taskmgr/TZSJI.cpp
  core/taskmgr/TaskFieldsForm.cpp
  core/taskops/TaskFolderMove.cpp
  core/wildcards/FormulaWords.cpp
  exchange/netform/tests/TDialUpNetTest.cpp
  exchange/netsettings/tests/NetworkSettingsFuzzTest.cpp
  exchange/transfer/FileTransfer.cpp
  exchange/transfer/TaskInstall.cpp
  exchange/transferform/TSJKZX.cpp
  platform/files/FileInfo.cpp
  tables/basetables/tests/BaseTableDirectoryTest.cpp
  tables/dbmanage/MergeWork.cpp
  tables/query/tests/TDB_CXTest.cpp
  tables/retrievalform/TJSB_GL.cpp
  tables/unitedit/tests/TFHBBJCommandsTest.cpp
  testing/FormGeometry.cpp
)

function(qv_speed_up_build)
  _qv_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(alone)
  foreach(f IN LISTS _qv_unity_alone)
    list(APPEND alone ${CMAKE_SOURCE_DIR}/${f})
  endforeach()
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR t MATCHES "^qv_pch_")
      continue()
    endif()
    if(QV_UNITY)
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH})
      get_target_property(dir ${t} SOURCE_DIR)
      get_target_property(sources ${t} SOURCES)
      foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE full)
        if(full IN_LIST alone)
          set_source_files_properties(${full} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endif()
    if(QV_PCH)
      _qv_links(${t} qt test)
      if(type STREQUAL "EXECUTABLE")
        set(kind program)
      else()
        set(kind library)
      endif()
      if(qt)
        string(PREPEND kind qt_)
      endif()
      if(test)
        string(APPEND kind _tests)
      endif()
      _qv_pch_donor(${kind} ${type} ${qt} ${test} donor)
      target_precompile_headers(${t} REUSE_FROM ${donor})
      # A donor must be built before the targets that reuse its headers.
      add_dependencies(${t} ${donor})
    endif()
  endforeach()
endfunction()
