# The layers of the program: talveros_layer(NAME DEPENDS...) makes the library talveros_NAME of
# the sources in src/NAME/ (not the tests, not the other system's *_posix.cc / *_win32.cc) that
# links the layers it names (talveros_<dep>) or other targets (anything with "::" or not a layer).
#
# Headers are included by folder, "serial/uart.h". A layer does not get src/ as its include
# path: it gets a directory of its own in the build tree, layers/NAME, whose only entry NAME is a
# link to src/NAME. Linking a layer hands on that directory (PUBLIC), so a source sees the folders
# of the layers below it and no other: `#include "frame/main_loop.h"` in src/serial/ stops the
# compiler with "No such file". The check LayersRefuseAnUpwardInclude (cmake/layer_probes.cmake)
# holds the build to that.
#
# Where the file system cannot make the link (Windows without the right to make symbolic links)
# every layer falls back to src/ as its include path: the build works, the check is gone.

set(TALVEROS_LAYER_TARGETS "")
set(TALVEROS_LAYER_NAMES "")
set(TALVEROS_LAYERS_ENFORCED ON)

function(talveros_layer_includes target folder)
  set(link_root ${CMAKE_BINARY_DIR}/layers/${folder})
  # A link left by a build directory of another source tree (moved, or configured anew from
  # elsewhere) is made again.
  if(IS_SYMLINK ${link_root}/${folder})
    file(READ_SYMLINK ${link_root}/${folder} points_to)
    if(NOT points_to STREQUAL "${CMAKE_SOURCE_DIR}/src/${folder}")
      file(REMOVE ${link_root}/${folder})
    endif()
  endif()
  if(NOT EXISTS ${link_root}/${folder})
    file(MAKE_DIRECTORY ${link_root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${link_root}/${folder} RESULT made SYMBOLIC)
    if(NOT made STREQUAL "0")
      set(TALVEROS_LAYERS_ENFORCED OFF PARENT_SCOPE)
      message(STATUS "No symbolic link for the layer ${folder} (${made}): src/ as its include path")
      target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
      return()
    endif()
  endif()
  target_include_directories(${target} PUBLIC ${link_root})
endfunction()

function(talveros_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cc)
  list(FILTER sources EXCLUDE REGEX "_test\\.cc$")
  list(FILTER sources EXCLUDE REGEX "_${TALVEROS_OTHER_PLATFORM}\\.cc$")
  set(target talveros_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)  # headers only
    set(scope INTERFACE)
  endif()
  talveros_layer_includes(${target} ${name})
  set(TALVEROS_LAYERS_ENFORCED ${TALVEROS_LAYERS_ENFORCED} PARENT_SCOPE)
  foreach(dep IN LISTS ARGN)
    if(dep IN_LIST TALVEROS_LAYER_NAMES)
      target_link_libraries(${target} ${scope} talveros_${dep})
    else()
      target_link_libraries(${target} ${scope} ${dep})
    endif()
  endforeach()
  set(TALVEROS_LAYER_NAMES ${TALVEROS_LAYER_NAMES} ${name} PARENT_SCOPE)
  set(TALVEROS_LAYER_TARGETS ${TALVEROS_LAYER_TARGETS} ${target} PARENT_SCOPE)
endfunction()
