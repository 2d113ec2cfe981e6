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

# tavik_test(name SOURCES file... DEPS lib... [RESOURCE_LOCK lock...] [EACH])
# One GoogleTest executable; every test in it is registered with CTest.
# Tests that bind fixed ports pass RESOURCE_LOCK net: an own network namespace each, or one at a time.
function(tavik_test name)
  cmake_parse_arguments(ARG "EACH" "" "SOURCES;DEPS;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE TAVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(each "")
  if(ARG_EACH)
    set(each EACH)
  endif()
  tavik_add_tests(${name} RESOURCE_LOCK ${ARG_RESOURCE_LOCK} ${each})
endfunction()

option(TAVIK_TEST_EACH "Register every GoogleTest case as a CTest test of its own (one process each)" OFF)
set(TAVIK_TESTS_PER_SHARD 12 CACHE STRING "About how many GoogleTest cases one CTest shard runs")

# Test programs that bind the programs' fixed ports name the lock "net". With
# TAVIK_OWN_NETWORK, where this user may make network namespaces, each such
# process runs in one of its own (cmake/own_network.sh) and needs no lock, so
# CTest runs them side by side; otherwise they take the lock and run one at a
# time. Their X servers take display numbers that every namespace sees
# (tests/support/xvfb.h).
option(TAVIK_OWN_NETWORK "Run the tests that bind fixed ports in network namespaces of their own instead of one at a time" ON)
if(TAVIK_OWN_NETWORK)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/own_network.sh true RESULT_VARIABLE own_network
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT own_network EQUAL 0)
    message(STATUS "No network namespaces for this user: the tests that bind fixed ports run one at a time")
    set(TAVIK_OWN_NETWORK OFF CACHE BOOL "" FORCE)
  endif()
endif()

# tavik_add_tests(target [RESOURCE_LOCK lock...] [ENVIRONMENT var=value...] [TEST_PREFIX prefix] [EACH])
# Registers a GoogleTest program with CTest. Starting a sanitized program costs
# more than most of its tests, so by default the program runs as a few shards
# (GTEST_TOTAL_SHARDS), each a process running about TAVIK_TESTS_PER_SHARD cases;
# TAVIK_TEST_EACH=ON registers every case as a process of its own instead, and
# EACH does so for one program (the X checks: each case starts its own X server
# and program, so a process more costs them nothing).
function(tavik_add_tests name)
  cmake_parse_arguments(ARG "EACH" "TEST_PREFIX" "RESOURCE_LOCK;ENVIRONMENT" ${ARGN})
  if(TARGET tavik_test_pch)
    # The header is built with -pthread, as most programs are through their libraries.
    target_compile_options(${name} PRIVATE -pthread)
    target_precompile_headers(${name} REUSE_FROM tavik_test_pch)
  endif()
  if(TAVIK_OWN_NETWORK AND "net" IN_LIST ARG_RESOURCE_LOCK)
    list(REMOVE_ITEM ARG_RESOURCE_LOCK net)
    # CTest (and the case discovery) start the program through this.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/own_network.sh)
  endif()
  if(TAVIK_TEST_EACH OR ARG_EACH)
    # An X check drives a whole program: on a loaded machine it may take minutes.
    set(props TIMEOUT 600)
    if(ARG_RESOURCE_LOCK)
      list(APPEND props RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
    if(ARG_ENVIRONMENT)
      list(APPEND props ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    set(props PROPERTIES ${props})
    gtest_discover_tests(${name} TEST_PREFIX "${ARG_TEST_PREFIX}" DISCOVERY_TIMEOUT 60 ${props})
    return()
  endif()
  # Count the cases from the sources: a parameterised suite counts once, which
  # only makes its shards a little longer.
  get_target_property(sources ${name} SOURCES)
  set(cases 0)
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
    if(EXISTS ${source})
      file(STRINGS ${source} lines REGEX "^(TEST|TEST_F|TEST_P)\\(")
      list(LENGTH lines n)
      math(EXPR cases "${cases} + ${n}")
    endif()
  endforeach()
  math(EXPR shards "(${cases} + ${TAVIK_TESTS_PER_SHARD} - 1) / ${TAVIK_TESTS_PER_SHARD}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    set(test ${ARG_TEST_PREFIX}${name}.${i})
    add_test(NAME ${test} COMMAND ${name})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT
                         "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i};${ARG_ENVIRONMENT}"
                         # a shard runs many cases: ten minutes before CTest gives up on it
                         TIMEOUT 600)
    if(ARG_RESOURCE_LOCK)
      set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
  endforeach()
endfunction()
