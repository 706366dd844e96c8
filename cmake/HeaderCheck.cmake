# Every header under engine/ and game/ compiles on its own, so none leans on an include
# of its includer or on an earlier header in some .cpp. Parsing a header alone costs
# about as much as compiling it, so each is parsed once:
# - a header with a built source of its own beside it (Foo.h, Foo.cpp) is shown to
#   stand alone by that source, which includes it before anything else; a step of the
#   build checks that each such source still does, and that the header opens with
#   `#pragma once`;
# - every other header gets a generated source that includes it alone (twice, for its
#   include guard), parsed without optimisation or debug information; nothing links
#   these objects.
# Run as a script (cmake -P), this file is that step over the list written when the
# build is configured.
if(CMAKE_SCRIPT_MODE_FILE)
  file(STRINGS ${HEADER_LIST} headers)
  set(wrong "")
  foreach(header IN LISTS headers)
    string(REGEX REPLACE "\\.h$" ".cpp" source "${header}")
    file(STRINGS ${SOURCE_DIR}/${source} first REGEX "^[ \t]*#" LIMIT_COUNT 1)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${first}")
    if(NOT included STREQUAL header)
      string(APPEND wrong "\n  ${source}: include \"${header}\" before anything else (first now: ${first})")
    endif()
    file(STRINGS ${SOURCE_DIR}/${header} first REGEX "^[ \t]*#" LIMIT_COUNT 1)
    if(NOT first MATCHES "^[ \t]*#[ \t]*pragma[ \t]+once")
      string(APPEND wrong "\n  ${header}: open with #pragma once (first now: ${first})")
    endif()
  endforeach()
  if(wrong)
    message(FATAL_ERROR "A header's own source is its check that it compiles alone:${wrong}")
  endif()
  file(TOUCH ${STAMP})
  return()
endif()

file(GLOB_RECURSE stampede_checked_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/engine/*.h ${PROJECT_SOURCE_DIR}/game/*.h)

# The sources the build compiles, relative to the project: only a built one checks.
set(stampede_built_sources "")
get_property(stampede_built_targets GLOBAL PROPERTY STAMPEDE_LIBS)
foreach(target IN LISTS stampede_built_targets ITEMS stampede)
  get_target_property(target_sources ${target} SOURCES)
  foreach(src IN LISTS target_sources)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    file(RELATIVE_PATH src ${PROJECT_SOURCE_DIR} ${src})
    list(APPEND stampede_built_sources ${src})
  endforeach()
endforeach()

set(stampede_own_source_headers "")
set(stampede_own_source_deps "")
set(stampede_header_check_srcs "")
foreach(header IN LISTS stampede_checked_headers)
  string(REGEX REPLACE "\\.h$" ".cpp" own "${header}")
  if(own IN_LIST stampede_built_sources)
    list(APPEND stampede_own_source_headers ${header})
    list(APPEND stampede_own_source_deps ${PROJECT_SOURCE_DIR}/${header} ${PROJECT_SOURCE_DIR}/${own})
    continue()
  endif()
  set(src "${PROJECT_BINARY_DIR}/header_check/${own}")
  # Written only when the text changes, so a reconfigure rebuilds nothing.
  file(CONFIGURE OUTPUT ${src} CONTENT "#include \"${header}\"\n#include \"${header}\"\n" @ONLY)
  list(APPEND stampede_header_check_srcs ${src})
endforeach()

set(stampede_header_list ${PROJECT_BINARY_DIR}/header_check/own_source_first.txt)
set(stampede_header_stamp ${PROJECT_BINARY_DIR}/header_check/own_source_first.stamp)
list(JOIN stampede_own_source_headers "\n" stampede_header_list_text)
file(CONFIGURE OUTPUT ${stampede_header_list} CONTENT "${stampede_header_list_text}\n" @ONLY)
add_custom_command(OUTPUT ${stampede_header_stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DHEADER_LIST=${stampede_header_list}
          -DSTAMP=${stampede_header_stamp} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${stampede_header_list} ${stampede_own_source_deps} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Checking that each header's own source includes it first"
  VERBATIM)

add_library(stampede_header_check OBJECT ${stampede_header_check_srcs} ${stampede_header_stamp})
target_link_libraries(stampede_header_check PRIVATE engine game)
target_compile_options(stampede_header_check PRIVATE -O0 -g0)
