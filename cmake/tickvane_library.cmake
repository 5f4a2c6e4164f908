# tickvane_include_root(TARGET DIRS dir...)
# Gives TARGET an include directory of its own in the build tree that holds
# only symbolic links to its folders (src/feed/decode is seen as
# "feed/decode/...", tools/tickvane-feed/market as "market/..."), and exports
# it. A library's dependents then see its headers and those of the layers
# below it, never those of a layer above: an include that points up a layer
# fails to compile.
function(tickvane_include_root target)
  cmake_parse_arguments(ARG "" "" "DIRS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  set(linked)
  foreach(dir IN LISTS ARG_DIRS)
    # A folder inside one already linked (src/tui/widgets) comes with it.
    set(covered FALSE)
    foreach(done IN LISTS linked)
      string(FIND "${dir}/" "${done}/" at)
      if(at EQUAL 0)
        set(covered TRUE)
      endif()
    endforeach()
    if(covered)
      continue()
    endif()
    string(REGEX REPLACE "^(src|tools/[^/]+)/" "" name ${dir})
    get_filename_component(parent ${root}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${root}/${name} SYMBOLIC)
    list(APPEND linked ${dir})
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# tickvane_library(NAME DIRS dir... DEPS target...)
# A static library of every .cpp in DIRS (folders under src/ or tools/NAME/),
# exposing the headers of DIRS and, through DEPS, those of the layers below.
function(tickvane_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "${name}: no sources in ${ARG_DIRS}")
  endif()
  add_library(${name} STATIC ${sources})
  tickvane_include_root(${name} DIRS ${ARG_DIRS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tickvane_test_options(TARGET)
# The options of the tests' own code, the same for the programs and for their
# precompiled header, which a different option would make unusable.
function(tickvane_test_options target)
  if(TICKVANE_SANITIZE OR TICKVANE_TSAN)
    # The tests' own code runs once per test: optimising it under the
    # sanitizers costs more build time than it could save; the code under
    # test keeps its options.
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(TICKVANE_SANITIZE)
    # UndefinedBehaviorSanitizer's checks in the expansion of every assertion
    # take about 40 % of a test file's compile time; the programs and
    # libraries under test keep them, and AddressSanitizer stays everywhere.
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  target_link_libraries(${target} PRIVATE GTest::gtest)
endfunction()

# tickvane_test(NAME DIR dir [WHOLE] [COST seconds] [ALONE test...] DEPS target...)
# One GoogleTest program of every .cpp in DIR, registered with CTest suite by
# suite: each suite's tests run in one process, the suites side by side.
# Starting a sanitized program and checking it for leaks at its end costs
# about 0.1 CPU-s, more than many a test. WHOLE registers the program as one
# CTest test instead, for programs whose tests each take a few milliseconds.
# ALONE names tests (Suite.Test) that get a CTest test of their own, left out
# of their suite's, for properties of their own (tests/timed_tests.cmake).
# COST, about how long its slowest suite takes, lets a parallel run start those
# first on a fresh tree, which has no timings of its own yet.
function(tickvane_test name)
  cmake_parse_arguments(ARG "WHOLE" "DIR;COST" "DEPS;ALONE" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${name}: no test sources in tests/${ARG_DIR}")
  endif()
  add_executable(${name} ${sources})
  tickvane_test_options(${name})
  # GoogleTest's header, compiled once for all the test programs (see tests/).
  target_precompile_headers(${name} REUSE_FROM tv_test_pch)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    TICKVANE_BINARY="${CMAKE_BINARY_DIR}/tickvane"
    TICKVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(ARG_WHOLE)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 COST ${ARG_COST})
  else()
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT "set(program [==[$<TARGET_FILE:${name}>]==])
set(list_file [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==])
set(cost ${ARG_COST})
set(alone [==[${ARG_ALONE}]==])
set(settings_file [==[${include_file}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  endif()
endfunction()

# tickvane_quick_tool(target...)
# In the sanitizer builds, the companion tool's commands and server are
# compiled without optimisation: there they serve and read the tests' feeds
# over loopback, and optimising them costs more build time than the tests win
# back. The market and the JSON writer (which make a flood of 5 MB a second)
# and the client's own code, whose responsiveness the tests time, keep the
# tree's optimisation (-Og under AddressSanitizer, -O1 under ThreadSanitizer).
function(tickvane_quick_tool)
  if(TICKVANE_SANITIZE OR TICKVANE_TSAN)
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE -O0)
    endforeach()
  endif()
endfunction()

# tickvane_quick_asio_build(source)
# In the sanitizer builds, the file that compiles Asio's and Beast's own
# non-template parts is compiled without optimisation and without
# UndefinedBehaviorSanitizer: it is those libraries' code, not this project's,
# it only moves bytes, and both cost build time in every tree. AddressSanitizer
# stays, so that a misuse of a socket from this project's code is still caught
# inside them. The client's connection code keeps the tree's optimisation, as
# the flood test times key presses through it (docs/testing.md).
function(tickvane_quick_asio_build source)
  if(TICKVANE_SANITIZE OR TICKVANE_TSAN)
    set(options -O0)
    if(TICKVANE_SANITIZE)
      list(APPEND options -fno-sanitize=undefined)
    endif()
    set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "${options}")
  endif()
endfunction()
