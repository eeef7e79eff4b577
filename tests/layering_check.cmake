# Fails when a source folder includes a folder it must not. Run by CTest:
#   cmake -DSOURCE_DIR=<tree> -P layering_check.cmake
# From the bottom: platform/ (nothing of ours outside it), core/ basics,
# display/ and audio/ (beside each other), world/, then frontend/ and editors/;
# only the wiring files of core/ reach every room.

set(WIRING_FILES
  core/app_main.cpp core/application.cpp core/application.h core/game.cpp core/game.h
  core/game_menu_commands.cpp core/game_services.cpp core/game_services.h core/main.cpp)
set(OUR_FOLDERS platform core display audio world frontend editors tools)

# Folders each room must not include.
set(FORBIDDEN_core display audio world frontend editors tools)
set(FORBIDDEN_display world audio frontend editors tools)
set(FORBIDDEN_audio display world frontend editors tools)
set(FORBIDDEN_world display audio frontend editors tools)
set(FORBIDDEN_frontend tools)
set(FORBIDDEN_editors tools)
# platform/ includes only itself and the standard library.
set(FORBIDDEN_platform core display audio world frontend editors tools)

set(violations "")
foreach(room platform core display audio world frontend editors)
  file(GLOB files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${room}/*.h ${SOURCE_DIR}/${room}/*.cpp
       ${SOURCE_DIR}/${room}/*/*.h ${SOURCE_DIR}/${room}/*/*.cpp)
  foreach(file IN LISTS files)
    list(FIND WIRING_FILES ${file} wiring)
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*[<\"]SDL" AND NOT room STREQUAL "platform")
        string(APPEND violations "  ${file}: SDL outside platform/: ${line}\n")
      endif()
      if(NOT line MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/")
        continue()
      endif()
      set(target ${CMAKE_MATCH_1})
      # Only the wiring files use the wiring headers.
      if(wiring EQUAL -1 AND line MATCHES "\"core/(game|application|game_services)\\.h\"")
        string(APPEND violations "  ${file}: only the wiring files include ${line}\n")
      endif()
      list(FIND OUR_FOLDERS ${target} ours)
      if(ours EQUAL -1 OR target STREQUAL room)
        continue()
      endif()
      if(wiring GREATER -1)
        continue()
      endif()
      list(FIND FORBIDDEN_${room} ${target} forbidden)
      if(forbidden GREATER -1)
        string(APPEND violations "  ${file}: ${room}/ must not include ${target}/: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Include rules broken:\n${violations}")
endif()
message(STATUS "Include rules hold")
