# Lays out the game's working directory: the data set built from data/,
# packed into data1.qor, the level files loose in data/, a default config.txt
# (kept when it exists) and saves/.
# Called with -DDATA_EXE= -DSOURCE_DIR= -DSTAGE_DIR= -DWORK_DIR=.
file(REMOVE_RECURSE ${STAGE_DIR})
execute_process(COMMAND ${DATA_EXE} build -o ${STAGE_DIR} -s ${SOURCE_DIR}/data
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building the data set failed")
endif()
file(GLOB_RECURSE files RELATIVE ${STAGE_DIR} ${STAGE_DIR}/data/*)
list(SORT files)
file(MAKE_DIRECTORY ${WORK_DIR} ${WORK_DIR}/saves)
execute_process(COMMAND ${DATA_EXE} pack -o ${WORK_DIR}/data1.qor.new -C ${STAGE_DIR} ${files}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "packing the data set failed")
endif()
file(RENAME ${WORK_DIR}/data1.qor.new ${WORK_DIR}/data1.qor)
if(NOT EXISTS ${WORK_DIR}/config.txt AND EXISTS ${STAGE_DIR}/config.txt)
  file(COPY ${STAGE_DIR}/config.txt DESTINATION ${WORK_DIR})
endif()
# The level files also lie loose in data\: the campaign list and the level
# selector list the folder (the packed archive keeps only name hashes). Other
# loose files there (a developer's edited maps) are left alone.
file(GLOB levels ${STAGE_DIR}/data/*.lev)
file(MAKE_DIRECTORY ${WORK_DIR}/data)
file(COPY ${levels} DESTINATION ${WORK_DIR}/data)
