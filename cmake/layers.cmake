# The layer check. When the top CMakeLists.txt has been read, the link graph of every target of
# the sources is written in the build tree as CMake's --graphviz writes it (layers/links.dot:
# one node per target, one edge per library named in its link libraries or link interface and
# per target added by add_dependencies) with the folder and kind of each target beside it
# (layers/targets.txt). The test qv_layers checks
# that graph against cmake/layers.txt (cmake/LayerCheck.cmake); the same script takes a graph
# that `cmake --graphviz` wrote. qv_layers_catches_* show that the check fails where it should.

set(QV_LAYER_DIR ${CMAKE_BINARY_DIR}/layers)

function(_qv_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _qv_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The libraries a target names, and the targets it depends on by add_dependencies (as --graphviz
# shows them): $<LINK_ONLY:x> counts as x, other generator expressions are left out.
function(_qv_linked_names target out)
  set(names)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
    get_target_property(libs ${target} ${property})
    if(NOT libs)
      continue()
    endif()
    foreach(lib IN LISTS libs)
      if(lib MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
        set(lib ${CMAKE_MATCH_1})
      endif()
      if(NOT lib MATCHES "[$<>]")
        list(APPEND names ${lib})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(_qv_write_layer_graph)
  _qv_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(kept)
  set(folders "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    # The precompiled headers' carriers (cmake/qv.cmake) hold no code of the project.
    if(type STREQUAL "UTILITY" OR target MATCHES "^qv_pch_")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
    if(folder STREQUAL "")
      set(folder ".")
    endif()
    list(APPEND kept ${target})
    string(APPEND folders "${target} ${folder} ${type}\n")
  endforeach()
  set(dot "digraph \"qv\" {\n")
  set(index 0)
  foreach(target IN LISTS kept)
    set(node_${target} node${index})
    string(APPEND dot "    \"node${index}\" [ label = \"${target}\" ];\n")
    math(EXPR index "${index} + 1")
  endforeach()
  foreach(target IN LISTS kept)
    _qv_linked_names(${target} names)
    foreach(name IN LISTS names)
      if(DEFINED node_${name})
        string(APPEND dot "    \"${node_${target}}\" -> \"${node_${name}}\"  // ${target} -> ${name}\n")
      endif()
    endforeach()
  endforeach()
  string(APPEND dot "}\n")
  file(WRITE ${QV_LAYER_DIR}/links.dot "${dot}")
  file(WRITE ${QV_LAYER_DIR}/targets.txt "${folders}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _qv_write_layer_graph)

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
# A header of a higher layer included from below is named; the interface the map places lower is not.
_qv_layer_fixture(catches_include clean.dot targets.txt SOURCES src
  PASS "upward include: lo/bad.h \\(low\\) -> hi/b.h \\(high\\)" FAIL "iface")
