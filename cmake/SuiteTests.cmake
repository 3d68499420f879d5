# Run at build time (cmake -P) after a test executable links: lists its tests and writes the ctest
# file CTEST_FILE. Each GoogleTest test suite runs as one ctest test in one process (a process
# start costs about a second under the sanitizers); with TW_TEST_EACH set in ctest's environment
# every test is its own ctest test.
# In: EXE, WORKDIR, PROPERTIES (a list for set_tests_properties), CTEST_FILE.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${EXE}" --gtest_list_tests WORKING_DIRECTORY "${WORKDIR}"
                TIMEOUT 120 OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${rc}):\n${out}")
endif()

function(tw_quote var)
  set(q)
  foreach(a IN LISTS ARGN)
    string(APPEND q " [==[${a}]==]")
  endforeach()
  set(${var} "${q}" PARENT_SCOPE)
endfunction()

tw_quote(props ${PROPERTIES})
string(REPLACE ";" "\\;" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
set(each "")
set(grouped "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "^DISABLED_")
      tw_quote(cmd "${EXE}" "--gtest_filter=${suite}.*")
      string(APPEND grouped "add_test([==[${suite}]==]${cmd})\n"
             "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]${props})\n")
    endif()
  elseif(line MATCHES "^  ([^ ]+)" AND suite)
    set(name "${suite}.${CMAKE_MATCH_1}")
    if(name MATCHES "(^|\\.)DISABLED_")
      continue()
    endif()
    tw_quote(cmd "${EXE}" "--gtest_filter=${name}")
    string(CONCAT add "add_test([==[${name}]==]${cmd})\n"
            "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
            " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]${props})\n")
    string(APPEND each "${add}")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "if(DEFINED ENV{TW_TEST_EACH})\n${each}else()\n${grouped}endif()\n")
