# What keeps a build cheap: the fastest linker found and (for the test build) the program's
# libraries linked once as shared libraries.

option(TW_SHARED_LIBS "Build the program's libraries as shared libraries (test build)" OFF)

if(TW_SHARED_LIBS)
  set(TW_LIBRARY_TYPE SHARED)
  # A changed library does not relink the executables that load it.
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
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
