# The layer check. When the top CMakeLists.txt has been read, the link graph of every target of
# the sources is written in the build tree (cmake/LayerGraph.cmake): layers/links.dot, one edge
# per library named in a target's link libraries or link interface and per target added by
# add_dependencies, each generator expression evaluated by CMake itself when it generates the
# build, and layers/targets.txt, the folder and kind of each target. The test qv_layers checks
# that graph and the sources' includes against cmake/layers.txt (cmake/LayerCheck.cmake); the
# same script takes a graph that `cmake --graphviz` wrote. qv_layers_catches_* show that the
# check fails where it should.

include(${CMAKE_CURRENT_LIST_DIR}/LayerGraph.cmake)
set(QV_LAYER_DIR ${CMAKE_BINARY_DIR}/layers)
qv_write_layer_graph_when_read(${QV_LAYER_DIR})

add_test(NAME qv_layers
  COMMAND ${CMAKE_COMMAND} -DMAP=${CMAKE_SOURCE_DIR}/cmake/layers.txt -DGRAPH=${QV_LAYER_DIR}/links.dot
          -DTARGETS=${QV_LAYER_DIR}/targets.txt -DSOURCES=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/LayerCheck.cmake)

# Small graphs with one fault each, which the check must name, and the same graph without it,
# which it must pass.
function(_qv_layer_fixture name graph targets)
  cmake_parse_arguments(ARG "" "SOURCES;PASS;FAIL" "" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/cmake/tests/layers)
  set(sources)
  if(ARG_SOURCES)
    set(sources -DSOURCES=${dir}/${ARG_SOURCES})
  endif()
  add_test(NAME qv_layers_${name}
    COMMAND ${CMAKE_COMMAND} -DMAP=${dir}/layers.txt -DGRAPH=${dir}/${graph} -DTARGETS=${dir}/${targets} ${sources}
            -P ${CMAKE_SOURCE_DIR}/cmake/LayerCheck.cmake)
  if(ARG_PASS)
    set_tests_properties(qv_layers_${name} PROPERTIES PASS_REGULAR_EXPRESSION "${ARG_PASS}")
  endif()
  if(ARG_FAIL)
    set_tests_properties(qv_layers_${name} PROPERTIES FAIL_REGULAR_EXPRESSION "${ARG_FAIL}")
  endif()
endfunction()
_qv_layer_fixture(passes_clean clean.dot targets.txt)
_qv_layer_fixture(catches_upward upward.dot targets.txt PASS "upward link: low_b \\(low\\) -> high_a \\(high\\)")
_qv_layer_fixture(catches_cycle cycle.dot targets.txt
  PASS "cycle: (low_a -> low_c -> low_b -> low_a|low_c -> low_b -> low_a -> low_c|low_b -> low_a -> low_c -> low_b)")
_qv_layer_fixture(catches_unplaced clean.dot targets-unplaced.txt PASS "no layer for folder elsewhere \\(target stray\\)")
_qv_layer_fixture(catches_side side.dot targets.txt
  PASS "library linking the side layer: high_a \\(high\\) -> helper \\(aside\\)")
# A header of a higher layer included from below is named, however the include is written
# (spaces after '#', angle brackets, a path from the including file's folder); the interface
# the map places lower is not.
_qv_layer_fixture(catches_include clean.dot targets.txt SOURCES src
  PASS "upward include: lo/angled.h \\(low\\) -> hi/b.h \\(high\\).*upward include: lo/bad.h \\(low\\) -> hi/b.h \\(high\\).*upward include: lo/beside.h \\(low\\) -> hi/b.h \\(high\\).*upward include: lo/spaced.h \\(low\\) -> hi/b.h \\(high\\)"
  FAIL "iface")
# A library whose code includes a header of a folder that links it closes a cycle as a link would.
_qv_layer_fixture(catches_include_cycle cycle-include.dot targets-cycle.txt SOURCES src-cycle
  PASS "cycle: (low_a -> low_d -> low_a|low_d -> low_a -> low_d)")
# A link or include into a program's own folder from a shared one is named; the program's own
# targets (one placed by a `target` line) and files may use it.
_qv_layer_fixture(catches_other_owner owners.dot targets-owners.txt
  PASS "link to another owner's folder: high_a \\(shared\\) -> mine_a \\(mine\\)" FAIL "own_tests|mine_a \\(mine\\) ->")
_qv_layer_fixture(catches_other_owner_include clean.dot targets.txt SOURCES src
  PASS "include of another owner's header: lo/program.h \\(shared\\) -> own/m.h \\(mine\\)" FAIL "own/n.h")
# A link written as a generator expression is read as CMake evaluates it: the one that links a
# higher layer is named, the one that evaluates to nothing and the link-only one are not.
add_test(NAME qv_layers_catches_expression_link
  COMMAND ${CMAKE_COMMAND} -DPROJECT=${CMAKE_SOURCE_DIR}/cmake/tests/layers/genex
          -DBINARY=${CMAKE_BINARY_DIR}/layers/genex -DMAP=${CMAKE_SOURCE_DIR}/cmake/tests/layers/genex/layers.txt
          -DCHECK=${CMAKE_SOURCE_DIR}/cmake/LayerCheck.cmake -P ${CMAKE_SOURCE_DIR}/cmake/tests/layers/RunProject.cmake)
set_tests_properties(qv_layers_catches_expression_link PROPERTIES
  PASS_REGULAR_EXPRESSION "upward link: low_b \\(low\\) -> high_a \\(high\\)" FAIL_REGULAR_EXPRESSION "high_b|low_c \\(low\\) ->")
