# Helpers shared by every folder's CMakeLists.txt.

# Warnings are errors in our CI and developer builds (scripts/setup turns
# PLEXO_WERROR on); a plain `cmake` build of any type only shows them, so a
# newer compiler's false positive cannot stop a user's build.
set(PLEXO_WARNINGS -Wall -Wextra)
# GCC 12 with full optimisation reads `"x" + std::string` (libstdc++'s
# operator+ inlined) as an overlapping memcpy: a known false positive of that
# series (GCC bug 105329) on well-defined code, so -Wrestrict is off there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND PLEXO_WARNINGS -Wno-restrict)
endif()
if(PLEXO_WERROR)
  list(APPEND PLEXO_WARNINGS -Werror)
endif()

# add_subdirectory for every direct child of DIR that has a CMakeLists.txt.
function(plexo_add_subdirs dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${dir}/${child} AND EXISTS ${CMAKE_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt
       AND NOT "${dir}/${child}" STREQUAL "src/platform")
      add_subdirectory(${CMAKE_SOURCE_DIR}/${dir}/${child} ${CMAKE_BINARY_DIR}/${dir}/${child})
    endif()
  endforeach()
endfunction()

# plexo_library(NAME [DEPS targets...] [PRIVATE_DEPS targets...])
# A static library of every .cpp in the calling folder (recursively).
# Includes are written from src/: #include "platform/engine/Node.h".
function(plexo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${PLEXO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
endfunction()

# plexo_test(NAME SOURCES... DEPS targets...)
# A GoogleTest binary; each TEST becomes one CTest entry.
function(plexo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${PLEXO_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "PLEXO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
