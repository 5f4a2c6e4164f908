# Read by CTest before it runs the tests (see tickvane_test): registers one
# CTest test per GoogleTest suite of a test program, each running that suite's
# tests in one process, and one test of their own for the tests named to run
# alone. The program is asked for its list whenever it, or the settings, are
# newer than the list written last time. Set before this is included:
#   program  the test program      list_file      where the CTest list is written
#   cost     each test's COST      alone          full names of tests that run apart
#                                  settings_file  the file that set these
if(NOT EXISTS "${program}")
  # Not built: a test that fails and says so, as CTest does for a missing program.
  get_filename_component(name "${program}" NAME)
  add_test("${name}_NOT_BUILT" "${name}_NOT_BUILT")
  return()
endif()
if(NOT EXISTS "${list_file}" OR "${program}" IS_NEWER_THAN "${list_file}" OR
   "${settings_file}" IS_NEWER_THAN "${list_file}" OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND "${program}" --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests failed (${status}):\n${listing}")
  endif()
  # The listing names each suite on a line of its own ("Suite."), its tests
  # indented below it.
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(content)
  foreach(suite IN LISTS suites)
    set(apart)
    foreach(test IN LISTS alone)
      if(test MATCHES "^${suite}\\.")
        list(APPEND apart "${test}")
        string(APPEND content "add_test([==[${test}]==] [==[${program}]==] [==[--gtest_filter=${test}]==] --gtest_brief=1)\n"
          "set_tests_properties([==[${test}]==] PROPERTIES TIMEOUT 300 COST ${cost})\n")
      endif()
    endforeach()
    set(filter "${suite}.*")
    if(apart)
      list(JOIN apart ":" skipped)
      string(APPEND filter "-${skipped}")
    endif()
    string(APPEND content "add_test([==[${suite}]==] [==[${program}]==] [==[--gtest_filter=${filter}]==] --gtest_brief=1)\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT 300 COST ${cost})\n")
  endforeach()
  file(WRITE "${list_file}" "${content}")
endif()
include("${list_file}")
