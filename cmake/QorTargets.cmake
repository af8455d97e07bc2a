# Helpers that give every library and test target of the project the same shape.

# qor_add_library(<name> [SHARED|MODULE|OBJECT] SOURCES <files...> [PUBLIC_DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# A layer library: headers are included as "<layer>/<file>.h" from src/.
function(qor_add_library name)
  cmake_parse_arguments(ARG "SHARED;MODULE;OBJECT" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_MODULE)
    add_library(${name} MODULE ${ARG_SOURCES})
  elseif(ARG_OBJECT)
    add_library(${name} OBJECT ${ARG_SOURCES})
  elseif(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE qor_warnings)
  if(ARG_PUBLIC_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# One CTest test per GoogleTest suite in place of one per test (cmake/QorSuiteTests.cmake says why).
# The test command (scripts/test) turns it on; builds for working on a few tests keep one CTest test
# per GoogleTest test, so that `ctest -R Suite.Test` finds it.
option(QOR_TESTS_BY_SUITE "Register one CTest test per GoogleTest suite" OFF)

function(_qor_add_suite_tests name labels alone split)
  set(_ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  string(REPLACE ";" "," _labels "${labels}")
  string(REPLACE ";" "," _alone "${alone}")
  string(REPLACE ";" "," _split "${split}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${name}> -D TEST_TARGET=${name}
            -D CTEST_FILE=${_ctest_file} -D WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
            -D LABELS=${_labels} -D ALONE=${_alone} -D SPLIT=${_split} -D TIMEOUT=300
            -P ${PROJECT_SOURCE_DIR}/cmake/QorSuiteTests.cmake
    VERBATIM)
  # CTest reads the list through a file that exists from configuration on, so that an executable
  # not built yet shows as a failing test rather than as none.
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE "${_include}"
    "if(EXISTS \"${_ctest_file}\")\n  include(\"${_ctest_file}\")\nelse()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()

# qor_add_test(<name> SOURCES <files...> DEPS <targets...> [LABELS <labels...>] [ALONE <tests...>]
#              [SPLIT <suites...>])
# One GoogleTest executable; its tests are discovered by CTest. The tests named by ALONE run with
# no other test at once (RUN_SERIAL). The suites named by SPLIT (tests that each take a minute or
# more) register one CTest test per test even where the build registers one per suite.
function(qor_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS;ALONE;SPLIT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main qor_warnings)
  set(_labels ${ARG_LABELS})
  if(NOT _labels)
    set(_labels unit)
  endif()
  if(QOR_TESTS_BY_SUITE)
    _qor_add_suite_tests(${name} "${_labels}" "${ARG_ALONE}" "${ARG_SPLIT}")
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  # Labels are set by a script of their own: gtest_discover_tests cannot pass a
  # list (more than one label) through its PROPERTIES. It runs after the
  # discovered tests are added and labels every test the executable listed.
  set(_label_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${_label_script}"
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${_labels}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_label_script}")
  if(ARG_ALONE)
    # Tests that measure how quickly the program answers (a window's longest pause) would
    # measure the machine's load beside other tests: they run alone.
    set(_alone_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_alone.cmake")
    file(WRITE "${_alone_script}" "set_tests_properties(${ARG_ALONE} PROPERTIES RUN_SERIAL TRUE)\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_alone_script}")
  endif()
endfunction()
