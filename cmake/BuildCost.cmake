# What keeps a build cheap: the fastest linker found and (for the test build) the program's
# libraries linked once as shared libraries.

option(TW_SHARED_LIBS "Build the program's libraries as shared libraries (test build)" OFF)

if(TW_SHARED_LIBS)
  set(TW_LIBRARY_TYPE SHARED)
  # A changed library does not relink the executables that load it.
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
  # A method declared but defined nowhere fails the link, not the first test that calls it.
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:LINKER:--no-undefined>")
else()
  set(TW_LIBRARY_TYPE STATIC)
endif()

# mold, else lld, else the compiler's default linker.
set(TW_LINKER "" CACHE STRING "Linker for -fuse-ld (empty: mold, lld or the default)")
if(NOT TW_LINKER)
  foreach(_ld IN ITEMS mold lld)
    find_program(_tw_ld_${_ld} NAMES ${_ld} ld.${_ld})
    if(_tw_ld_${_ld})
      set(TW_LINKER ${_ld})
      break()
    endif()
  endforeach()
endif()
if(TW_LINKER)
  add_link_options(-fuse-ld=${TW_LINKER})
  message(STATUS "Linker: ${TW_LINKER}")
endif()

# Unity builds: each batch of a target's sources compiles as one translation unit, so that Qt,
# GoogleTest and the standard headers are parsed once per batch instead of once per file.
option(TW_UNITY_BUILD "Compile targets in batches of source files (test build)" OFF)

# tw_unity(<target> <batch size> [DIRECTORY <dir>]): the target's .cpp files compile in batches of
# <batch size>, except files marked SKIP_UNITY_BUILD_INCLUSION and files that include their own
# .moc. A batch file includes its sources by relative path, so that ccache hits across checkouts
# in other folders. DIRECTORY: the source folder of a target defined in another folder.
function(tw_unity target size)
  cmake_parse_arguments(U "" "DIRECTORY" "" ${ARGN})
  if(NOT TW_UNITY_BUILD)
    return()
  endif()
  if(NOT U_DIRECTORY)
    set(U_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  get_target_property(srcs ${target} SOURCES)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(members)
  set(content)
  set(n 0)
  list(APPEND srcs "<end>")
  foreach(src IN LISTS srcs)
    if(src STREQUAL "<end>")
      set(flush TRUE)
    elseif(src MATCHES "\\.cpp$")
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${U_DIRECTORY} NORMALIZE OUTPUT_VARIABLE abs)
      get_source_file_property(skip ${abs} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      file(STRINGS ${abs} own_moc REGEX "^#include \"[^\"]*\\.moc\"")
      if(skip OR own_moc)
        continue()
      endif()
      file(RELATIVE_PATH rel ${dir} ${abs})
      list(APPEND members ${abs})
      string(APPEND content "#include \"${rel}\"\n")
      list(LENGTH members len)
      if(len EQUAL size)
        set(flush TRUE)
      else()
        set(flush FALSE)
      endif()
    else()
      continue()
    endif()
    if(flush AND members)
      set(batch ${dir}/unity_${n}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
      # A batch includes whole source files, whose file-local types GCC would take for a
      # header's.
      set_source_files_properties(${batch} TARGET_DIRECTORY ${target}
                                  PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
      set_source_files_properties(${members} TARGET_DIRECTORY ${target}
                                  PROPERTIES HEADER_FILE_ONLY ON)
      target_sources(${target} PRIVATE ${batch})
      math(EXPR n "${n} + 1")
      set(members)
      set(content)
    endif()
  endforeach()
endfunction()
