# The seam as a wall: each probe is built as a gfx/ source is (tests/CMakeLists.txt makes a target
# seam_NAME of each). The first must compile; every other must fail, and for the reason given.
#   cmake -DBUILD_DIR=DIR -P check.cmake
set(probes
  "gfx_sees_the_seam|"
  "gfx_includes_machine|machine\\.h.*(No such file|not found)"
  "gfx_includes_vga|vga\\.h.*(No such file|not found)"
  "gfx_includes_start_program|start_program\\.h.*(No such file|not found)"
  "gfx_includes_pc_run|pc_run\\.h.*(No such file|not found)"
  "gfx_includes_conio|conio\\.h.*(No such file|not found)"
  "gfx_maps_pages|map_plain")
set(failures 0)
foreach(entry ${probes})
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} probe)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${entry}" ${after} -1 reason)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target seam_${probe}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(reason STREQUAL "")
    if(NOT status EQUAL 0)
      message(SEND_ERROR "${probe}: does not compile as a gfx/ source:\n${output}")
      math(EXPR failures "${failures} + 1")
    else()
      message(STATUS "${probe}: compiles, as it should")
    endif()
  elseif(status EQUAL 0)
    message(SEND_ERROR "${probe}: compiles as a gfx/ source; the seam lets it through")
    math(EXPR failures "${failures} + 1")
  elseif(NOT output MATCHES "${reason}")
    message(SEND_ERROR "${probe}: fails, but not for the reason '${reason}':\n${output}")
    math(EXPR failures "${failures} + 1")
  else()
    message(STATUS "${probe}: refused, as it should be")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} probe(s) of the seam went wrong")
endif()
