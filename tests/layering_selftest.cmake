# The include check itself: on a scratch copy of the tree it must pass as is,
# and fail once a wrong-way include is planted. Run by CTest:
#   cmake -DSOURCE_DIR=<tree> -DSCRATCH_DIR=<folder> -DCHECK=<layering_check.cmake> -P layering_selftest.cmake
file(REMOVE_RECURSE ${SCRATCH_DIR})
foreach(room platform core display audio world frontend editors app tools bench)
  file(COPY ${SOURCE_DIR}/${room} DESTINATION ${SCRATCH_DIR})
endforeach()

function(run_check result)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SCRATCH_DIR} -P ${CHECK}
                  RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
  set(${result} ${code} PARENT_SCOPE)
endfunction()

run_check(code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the unchanged copy fails the include check")
endif()

# Each case: a file of one room and the include that must be refused there.
set(cases
  "core/planted.h|world/world.h"
  "display/planted.cpp|audio/xm_player.h"
  "audio/planted.cpp|display/display.h"
  "world/planted.cpp|frontend/hud.h"
  "frontend/planted.cpp|editors/editor_state.h"
  "editors/planted.cpp|app/game.h"
  "tools/planted.cpp|app/game_services.h"
  "bench/planted.cpp|app/game.h"
  "platform/planted.cpp|core/strings.h"
  "world/sub/planted.h|display/display.h"
  "frontend/planted.h|<SDL.h>")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 header)
  if(header MATCHES "^<")
    file(WRITE ${SCRATCH_DIR}/${file} "#include ${header}\n")
  else()
    file(WRITE ${SCRATCH_DIR}/${file} "#include \"${header}\"\n")
  endif()
  run_check(code)
  file(REMOVE ${SCRATCH_DIR}/${file})
  if(code EQUAL 0)
    message(FATAL_ERROR "the include check let ${file} include ${header}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH_DIR})
message(STATUS "The include check refuses every planted include")
