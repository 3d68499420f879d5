# Sources of a target are the files of its folders, so adding a file needs no CMake change.
# tw_sources(<var> [TREE dir...] [FLAT dir...]): *.cpp, *.c and *.h of each TREE folder and its
# subfolders, and of each FLAT folder alone.
function(tw_sources var)
  cmake_parse_arguments(S "" "" "TREE;FLAT" ${ARGN})
  set(files)
  foreach(dir IN LISTS S_TREE)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  foreach(dir IN LISTS S_FLAT)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# tw_test_suite(<area> LIBS <targets...> [GUI]): tests/<area>/*.cpp become one GoogleTest
# executable tw_test_<area> with the shared test main (QApplication when GUI, else
# QCoreApplication); its tests are registered with ctest under the label <area>, one ctest test
# per GoogleTest test suite.
function(tw_test_suite area)
  cmake_parse_arguments(S "GUI" "" "LIBS;PROPERTIES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/libfuzzer/")
  if(NOT srcs)
    return()
  endif()
  set(exe tw_test_${area})
  add_executable(${exe} ${srcs})
  if(S_GUI)
    target_link_libraries(${exe} PRIVATE tw_testmain_gui)
  else()
    target_link_libraries(${exe} PRIVATE tw_testmain_core)
  endif()
  target_link_libraries(${exe} PRIVATE ${S_LIBS} GTest::gtest GTest::gmock)
  # Several test files compile as one translation unit: gtest, Qt and the standard headers are
  # parsed once per batch instead of once per file.
  tw_unity(${exe} 6)
  # Paths reach the tests through the environment, not the command line, so that ccache hits
  # across checkouts in other folders.
  tw_add_suite_tests(${exe} PROPERTIES LABELS ${area}
    ENVIRONMENT "TW_TEST_DATA_DIR=${CMAKE_CURRENT_SOURCE_DIR}/data" ${S_PROPERTIES})
endfunction()

# tw_add_suite_tests(<target> [PROPERTIES <properties...>]): registers the executable's tests with
# ctest after each link, one ctest test per GoogleTest test suite (one process). TW_TEST_EACH=1 in
# ctest's environment registers every test on its own, so that ctest -R Suite.Test runs one.
function(tw_add_suite_tests target)
  cmake_parse_arguments(S "" "" "PROPERTIES" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${base}_suites.cmake"
    COMMAND "${CMAKE_COMMAND}" -D "EXE=$<TARGET_FILE:${target}>"
            -D "WORKDIR=${CMAKE_CURRENT_BINARY_DIR}" -D "PROPERTIES=${S_PROPERTIES}"
            -D "CTEST_FILE=${base}_suites.cmake"
            -P "${PROJECT_SOURCE_DIR}/cmake/SuiteTests.cmake"
    VERBATIM)
  file(WRITE "${base}_include.cmake"
    "if(EXISTS \"${base}_suites.cmake\")\n  include(\"${base}_suites.cmake\")\n"
    "else()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
