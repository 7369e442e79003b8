# cmake -DPROJECT=<dir> -DBINARY=<dir> -DMAP=<layers.txt> -DCHECK=<LayerCheck.cmake> -P RunProject.cmake
# Configures a small project and runs the layer check on the graph it wrote, printing what the
# check says.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROJECT} -B ${BINARY} RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "cannot configure ${PROJECT}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DMAP=${MAP} -DGRAPH=${BINARY}/layers/links.dot
                        -DTARGETS=${BINARY}/layers/targets.txt -P ${CHECK}
                RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
