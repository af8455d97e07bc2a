# Run after a test executable is linked: lists its GoogleTest suites and writes a CTest file that
# registers one test per suite, each running the executable once with --gtest_filter=<suite>.*.
# A test process of this build starts in about a quarter of a second of processor time (the
# sanitizers' start and exit, Qt, the static initialisers of a large executable); one process per
# suite instead of one per test saves most of that on a machine of two cores.
#
# Variables (-D): TEST_EXECUTABLE, TEST_TARGET (name of ${TEST_TARGET}_TESTS, the list of registered
# names later include files may use), CTEST_FILE (written), WORKING_DIR, LABELS and ALONE (lists with
# "," for ";"; ALONE names single tests "Suite.Test" that run on their own with RUN_SERIAL; SPLIT names
# suites whose tests each run as a CTest test of their own, beside the others), TIMEOUT
# (seconds a test of the suite may take; a suite gets that for each of its first four tests).
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

# Only the names matter: drop what a parameter's printed value may hold that a CMake list cannot.
string(REGEX REPLACE "[][;\\\\\"$]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
string(REPLACE "," ";" labels "${LABELS}")
string(REPLACE "," ";" alone "${ALONE}")
string(REPLACE "," ";" split "${SPLIT}")

set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_")
      set(suite "")
    else()
      list(APPEND suites "${suite}")
      set(count_${suite} 0)
      set(tests_${suite} "")
    endif()
  elseif(suite AND line MATCHES "^  ([^ ]+)")
    set(test "${CMAKE_MATCH_1}")
    if(NOT test MATCHES "^DISABLED_")
      math(EXPR count_${suite} "${count_${suite}} + 1")
      list(APPEND tests_${suite} "${test}")
    endif()
  endif()
endforeach()

function(_qor_quoted text result)
  set(${result} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

set(script "")
set(registered "")
_qor_quoted("${TEST_EXECUTABLE}" executable)
_qor_quoted("${WORKING_DIR}" directory)
foreach(suite IN LISTS suites)
  if(count_${suite} EQUAL 0)
    continue()
  endif()
  # A suite of tests that each wait minutes on the simulated drive's time: run one after another in
  # one process they would be the run's longest chain, while the processor has room beside them.
  if(suite IN_LIST split)
    foreach(test IN LISTS tests_${suite})
      _qor_quoted("${suite}.${test}" name)
      _qor_quoted("--gtest_filter=${suite}.${test}" filter)
      string(APPEND script "add_test(${name} ${executable} ${filter})\n"
        "set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${directory} LABELS \"${labels}\" "
        "TIMEOUT ${TIMEOUT})\n")
      list(APPEND registered "${suite}.${test}")
    endforeach()
    continue()
  endif()
  set(excluded "")
  foreach(test IN LISTS alone)
    if(test MATCHES "^([^.]+)\\." AND CMAKE_MATCH_1 STREQUAL suite)
      list(APPEND excluded "${test}")
      _qor_quoted("${test}" name)
      _qor_quoted("--gtest_filter=${test}" filter)
      string(APPEND script "add_test(${name} ${executable} ${filter})\n"
        "set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${directory} LABELS \"${labels}\" "
        "TIMEOUT ${TIMEOUT} RUN_SERIAL TRUE)\n")
      list(APPEND registered "${test}")
    endif()
  endforeach()
  set(filter "${suite}.*")
  if(excluded)
    string(REPLACE ";" ":" negative "${excluded}")
    string(APPEND filter "-${negative}")
  endif()
  set(batch ${count_${suite}})
  if(batch GREATER 4)
    set(batch 4)
  endif()
  math(EXPR timeout "${TIMEOUT} * ${batch}")
  _qor_quoted("${suite}" name)
  _qor_quoted("--gtest_filter=${filter}" filter)
  string(APPEND script "add_test(${name} ${executable} ${filter})\n"
    "set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${directory} LABELS \"${labels}\" "
    "TIMEOUT ${timeout})\n")
  list(APPEND registered "${suite}")
endforeach()
string(APPEND script "set(${TEST_TARGET}_TESTS \"${registered}\")\n")
file(WRITE "${CTEST_FILE}" "${script}")
