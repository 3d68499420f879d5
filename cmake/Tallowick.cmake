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
# QCoreApplication); its tests are registered with ctest under the label <area>.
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
  # Paths reach the tests through the environment, not the command line, so that ccache hits
  # across checkouts in other folders.
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 120 PROPERTIES LABELS ${area}
    ENVIRONMENT "TW_TEST_DATA_DIR=${CMAKE_CURRENT_SOURCE_DIR}/data" ${S_PROPERTIES})
endfunction()
