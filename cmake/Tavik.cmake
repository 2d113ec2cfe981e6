# Helpers shared by every folder's CMakeLists.txt.

# tavik_library(name [DEPS lib...] [SYSTEM_LIBS lib...])
# Builds a static library from every .cpp below the calling folder.
function(tavik_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_LIBS} Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY TAVIK_LIBS ${name})
endfunction()

# tavik_test(name SOURCES file... DEPS lib... [RESOURCE_LOCK lock...])
# One GoogleTest executable; every test in it is registered with CTest.
# Tests that bind fixed ports pass RESOURCE_LOCK so CTest never runs them in parallel.
function(tavik_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE TAVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(props "")
  if(ARG_RESOURCE_LOCK)
    set(props PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${props})
endfunction()
