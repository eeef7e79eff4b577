# Fails when a source folder includes a room above it. Run by CTest:
#   cmake -DSOURCE_DIR=<tree> -P layering_check.cmake
# From the bottom:
#   platform/ < core/ < display/ and audio/ (side by side) < world/ < frontend/ < editors/ < app/
# tools/ and bench/ may include anything below app/; nothing outside app/ and
# tests/ includes app/. Every SDL header stays in platform/. There are no
# exceptions: a file that needs a higher room belongs in that room.

# The rooms each folder may include (its own is always allowed).
set(ALLOWED_platform "")
set(ALLOWED_core platform)
set(ALLOWED_display platform core)
set(ALLOWED_audio platform core)
set(ALLOWED_world platform core)
set(ALLOWED_frontend platform core display audio world)
set(ALLOWED_editors platform core display audio world frontend)
set(ALLOWED_app platform core display audio world frontend editors)
set(ALLOWED_tools platform core display audio world frontend editors)
set(ALLOWED_bench platform core display audio world frontend editors)
set(ROOMS platform core display audio world frontend editors app tools bench)

set(violations "")
set(checked 0)
foreach(room IN LISTS ROOMS)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${room}/*.h ${SOURCE_DIR}/${room}/*.cpp)
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*[<\"]SDL" AND NOT room STREQUAL "platform")
        string(APPEND violations "  ${file}: SDL outside platform/: ${line}\n")
      endif()
      if(NOT line MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/")
        continue()
      endif()
      set(target ${CMAKE_MATCH_1})
      list(FIND ROOMS ${target} ours)
      if(ours EQUAL -1 OR target STREQUAL room)
        continue()
      endif()
      list(FIND ALLOWED_${room} ${target} allowed)
      if(allowed EQUAL -1)
        string(APPEND violations "  ${file}: ${room}/ must not include ${target}/: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "No source files found under ${SOURCE_DIR}")
endif()
if(violations)
  message(FATAL_ERROR "Include rules broken:\n${violations}")
endif()
message(STATUS "Include rules hold in ${checked} files")
