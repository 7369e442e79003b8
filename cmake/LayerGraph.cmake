# qv_write_layer_graph_when_read(<dir>): once the top CMakeLists.txt has been read, writes the
# link graph of every target of the sources into <dir>, for cmake/LayerCheck.cmake:
#   links.dot    one edge `"a" -> "b"` per library that target a names in its link libraries or
#                link interface, and per target b that a depends on by add_dependencies. The
#                edges are written through file(GENERATE), so CMake evaluates every generator
#                expression of a link for the build's configuration, as it does when it links:
#                a link written as `$<...:lib>` is an edge to lib when it links lib.
#   targets.txt  "<target> <folder> <type>" for each target, the folder relative to the top.

include(${CMAKE_CURRENT_LIST_DIR}/TargetsBelow.cmake)

# What `target` names as links, each entry as CMake stores it (generator expressions kept).
# The link-only wrappers are valid only while linking, so they become `$<1:...>`, which
# evaluates to what they wrap; a feature's list of libraries becomes the list.
function(_qv_layer_links target out)
  get_target_property(type ${target} TYPE)
  set(properties INTERFACE_LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND properties LINK_LIBRARIES)
  endif()
  set(entries)
  foreach(property IN LISTS properties)
    get_target_property(values ${target} ${property})
    if(values)
      list(APPEND entries ${values})
    endif()
  endforeach()
  set(links)
  foreach(entry IN LISTS entries)
    string(REPLACE "$<LINK_ONLY:" "$<1:" entry "${entry}")
    while(entry MATCHES "\\$<LINK_(LIBRARY|GROUP):[^,<>]*,([^<>]*)>")
      string(REPLACE "," "$<SEMICOLON>" inner "${CMAKE_MATCH_2}")
      string(REPLACE "${CMAKE_MATCH_0}" "${inner}" entry "${entry}")
    endwhile()
    list(APPEND links "${entry}")
  endforeach()
  set(${out} "${links}" PARENT_SCOPE)
endfunction()

function(_qv_write_layer_graph dir)
  _qv_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(folders "")
  set(dot "digraph \"qv\" {\n")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    # The precompiled headers' carriers (cmake/qv.cmake) hold no code of the project.
    if(type STREQUAL "UTILITY" OR target MATCHES "^qv_pch_")
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${source_dir})
    if(folder STREQUAL "")
      set(folder ".")
    endif()
    string(APPEND folders "${target} ${folder} ${type}\n")
    _qv_layer_links(${target} links)
    if(links)
      # One edge per evaluated entry: the entries joined by the edge's text once evaluated.
      set(between "\"\n    \"${target}\" -$<ANGLE-R> \"")
      string(APPEND dot "    \"${target}\" -> \"$<JOIN:${links},${between}>\"\n")
    endif()
  endforeach()
  string(APPEND dot "}\n")
  file(GENERATE OUTPUT ${dir}/links.dot CONTENT "${dot}")
  file(WRITE ${dir}/targets.txt "${folders}")
endfunction()

function(qv_write_layer_graph_when_read dir)
  # The folder's name goes into the deferred call as text: a deferred call's arguments are
  # expanded when it runs, where this function's variables are gone.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _qv_write_layer_graph [[${dir}]])")
endfunction()
