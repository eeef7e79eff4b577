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
# The level editor saves into these files, so a level is only laid out where
# it is missing or still the one laid out before; one changed since is kept.
# "shipped-levels.txt" holds the SHA-256 of each level as it was laid out.
set(manifest ${WORK_DIR}/shipped-levels.txt)
if(EXISTS ${manifest})
  file(STRINGS ${manifest} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9a-f]+) (.+)$")
      set(shipped_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
    endif()
  endforeach()
endif()
file(GLOB levels ${STAGE_DIR}/data/*.lev)
list(SORT levels)
file(MAKE_DIRECTORY ${WORK_DIR}/data)
set(records "")
foreach(level IN LISTS levels)
  get_filename_component(name ${level} NAME)
  set(target ${WORK_DIR}/data/${name})
  file(SHA256 ${level} new)
  set(before "${shipped_${name}}")
  set(record ${new})
  set(have "")
  if(EXISTS ${target})
    file(SHA256 ${target} have)
  endif()
  if(NOT have STREQUAL "" AND NOT have STREQUAL new AND NOT have STREQUAL before)
    message("${target} was changed since it was laid out: kept. "
            "Remove it and lay out again for the shipped level.")
    set(record "${before}")
  else()
    file(COPY ${level} DESTINATION ${WORK_DIR}/data)
  endif()
  if(NOT record STREQUAL "")
    string(APPEND records "${record} ${name}\n")
  endif()
endforeach()
file(WRITE ${manifest}.new "${records}")
file(RENAME ${manifest}.new ${manifest})
