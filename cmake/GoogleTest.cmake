# GoogleTest from the Debian sources (cross-compiled), or an installed GTest on
# Windows: for the tests, and for the benchmark that uses their helpers.
include_guard(GLOBAL)
set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
if(EXISTS ${GTEST_SOURCE_DIR}/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Not our code: its warnings stay warnings in a test build.
  foreach(gtest_target gtest gtest_main)
    target_compile_options(${gtest_target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-error>)
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
