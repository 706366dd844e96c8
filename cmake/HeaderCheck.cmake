# Every header under engine/ and game/ compiles on its own: one generated source per
# header includes that header alone (twice, for its include guard), and the object
# library of them builds with everything else. A header that leans on an include of
# its includer, or on an earlier header in some .cpp, breaks the build here.
# Nothing links these objects; they are parsed without optimisation or debug
# information to keep the check cheap.
file(GLOB_RECURSE stampede_checked_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/engine/*.h ${PROJECT_SOURCE_DIR}/game/*.h)
set(stampede_header_check_srcs "")
foreach(header IN LISTS stampede_checked_headers)
  string(REGEX REPLACE "\\.h$" ".cpp" src "${PROJECT_BINARY_DIR}/header_check/${header}")
  # Written only when the text changes, so a reconfigure rebuilds nothing.
  file(CONFIGURE OUTPUT ${src} CONTENT "#include \"${header}\"\n#include \"${header}\"\n" @ONLY)
  list(APPEND stampede_header_check_srcs ${src})
endforeach()
add_library(stampede_header_check OBJECT ${stampede_header_check_srcs})
target_link_libraries(stampede_header_check PRIVATE engine game)
target_compile_options(stampede_header_check PRIVATE -O0 -g0)
