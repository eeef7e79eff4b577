# Laying out a working directory again, as ./play.sh does on every start,
# after its levels were played and edited there: the level the editor
# changed is kept, an untouched one follows the data set, a missing one
# comes back, and removing the edited one brings the shipped level back.
# Run by CTest:
#   cmake -DDATA_EXE=<skarnwar-data> -DSOURCE_DIR=<tree> -DSCRATCH_DIR=<folder> -P lay_out_work_dir_test.cmake
file(REMOVE_RECURSE ${SCRATCH_DIR})
# The data sources copied, so that the test can change a shipped level.
file(COPY ${SOURCE_DIR}/data DESTINATION ${SCRATCH_DIR}/source)
set(stage ${SCRATCH_DIR}/stage)
set(work ${SCRATCH_DIR}/work)

function(lay_out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DDATA_EXE=${DATA_EXE} -DSOURCE_DIR=${SCRATCH_DIR}/source
                          -DSTAGE_DIR=${stage} -DWORK_DIR=${work}
                          -P ${SOURCE_DIR}/cmake/LayOutWorkDir.cmake
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "laying out failed:\n${out}${err}")
  endif()
  set(said "${err}" PARENT_SCOPE)
endfunction()

function(expect_file name expected what)
  file(SHA256 ${work}/data/${name} have)
  file(SHA256 ${expected} want)
  if(NOT have STREQUAL want)
    message(SEND_ERROR "data/${name}: ${what}")
  endif()
endfunction()

lay_out()
foreach(name level1.lev level2.lev level3.lev)
  expect_file(${name} ${stage}/data/${name} "the first layout gives the shipped level")
endforeach()

# Played and edited: the level editor saved level1 with one more unit, level3
# was removed, and the data set's level2 changed since.
file(APPEND ${work}/data/level1.lev "<UNIT file=ammoclip.uni tileposx=64.000000 tileposy=64.000000>\r\n")
file(COPY ${work}/data/level1.lev DESTINATION ${SCRATCH_DIR}/edited)
file(REMOVE ${work}/data/level3.lev)
set(level2_source ${SCRATCH_DIR}/source/data/world/levels/level2.txt)
file(READ ${level2_source} text)
string(REGEX REPLACE "\nname \"" "\nname \"Lower " changed "${text}")
if(changed STREQUAL text)
  message(FATAL_ERROR "fixture: level2.txt has no name line")
endif()
file(WRITE ${level2_source} "${changed}")

lay_out()
expect_file(level1.lev ${SCRATCH_DIR}/edited/level1.lev "the edited level is kept")
if(NOT said MATCHES "level1.lev was changed")
  message(SEND_ERROR "the layout does not say that it kept the edited level1.lev:\n${said}")
endif()
expect_file(level2.lev ${stage}/data/level2.lev "an untouched level follows the data set")
file(READ ${work}/data/level2.lev level2)
if(NOT level2 MATCHES "Lower ")
  message(SEND_ERROR "data/level2.lev is not the changed data set's")
endif()
expect_file(level3.lev ${stage}/data/level3.lev "a missing level comes back")

# The shipped level back: the edited file removed, the layout run again.
file(REMOVE ${work}/data/level1.lev)
lay_out()
expect_file(level1.lev ${stage}/data/level1.lev "the shipped level comes back once the edited one is removed")
