# Compiled by the check with the build's own commands (compile_commands.json), each probe alone.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The check that the layers hold (test LayersRefuseAnUpwardInclude, tools/check-layers.py): for
# every layer two kinds of probe, small sources compiled as that layer's code is, not part of any
# build of their own.
# - One that includes every header of the layer (but the other system's): it compiles, so each
#   header finds what it needs in the layers below.
# - One for every layer that is not below it, including a header of that layer: each must stop
#   the compiler on that include.
# The probes are made at configure time from the layers' links, so a new layer or link is checked
# without a change here.

function(talveros_layers_below target out)
  set(below "")
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  foreach(link IN LISTS links)
    if(link IN_LIST TALVEROS_LAYER_TARGETS)
      talveros_layers_below(${link} deeper)
      list(APPEND below ${link} ${deeper})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES below)
  set(${out} ${below} PARENT_SCOPE)
endfunction()

function(talveros_layer_headers layer out)
  if(layer STREQUAL "sim")  # the simulator's headers are included by their bare names
    file(GLOB headers RELATIVE ${CMAKE_SOURCE_DIR}/sim ${CMAKE_SOURCE_DIR}/sim/*.h)
  else()
    file(GLOB headers RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/${layer}/*.h)
  endif()
  list(FILTER headers EXCLUDE REGEX "_${TALVEROS_OTHER_PLATFORM}\\.h$")
  list(SORT headers)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

set(probe_dir ${CMAKE_BINARY_DIR}/layer_probes)
set(TALVEROS_LAYER_PROBES_OK "")
set(TALVEROS_LAYER_PROBES_REFUSED "")
# fenk-sim's core is probed as a layer too: it shares the wire's layers with the program, and no
# more.
foreach(target IN LISTS TALVEROS_LAYER_TARGETS ITEMS fenk_sim_core)
  if(target STREQUAL "fenk_sim_core")
    set(layer sim)
  else()
    string(REGEX REPLACE "^talveros_" "" layer ${target})
  endif()
  talveros_layers_below(${target} below)

  talveros_layer_headers(${layer} own)
  set(text "// Every header of the layer ${layer}, with only the layers below it to see.\n")
  foreach(header IN LISTS own)
    string(APPEND text "#include \"${header}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${probe_dir}/${layer}_headers.cc CONTENT "${text}")
  add_library(layer_probe_${layer}_headers OBJECT EXCLUDE_FROM_ALL ${probe_dir}/${layer}_headers.cc)
  target_link_libraries(layer_probe_${layer}_headers PRIVATE ${target})
  list(APPEND TALVEROS_LAYER_PROBES_OK ${layer}_headers.cc)

  foreach(other IN LISTS TALVEROS_LAYER_TARGETS)
    if(other STREQUAL target OR other IN_LIST below)
      continue()
    endif()
    string(REGEX REPLACE "^talveros_" "" other_layer ${other})
    talveros_layer_headers(${other_layer} theirs)
    if(NOT theirs)
      continue()
    endif()
    list(GET theirs 0 header)
    set(name layer_probe_${layer}_sees_${other_layer})
    file(CONFIGURE OUTPUT ${probe_dir}/${layer}_sees_${other_layer}.cc
         CONTENT "// The layer ${layer} is not above ${other_layer}: this include must fail.\n#include \"${header}\"\n")
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${probe_dir}/${layer}_sees_${other_layer}.cc)
    target_link_libraries(${name} PRIVATE ${target})
    list(APPEND TALVEROS_LAYER_PROBES_REFUSED "${layer}_sees_${other_layer}.cc=${header}")
  endforeach()
endforeach()

if(TALVEROS_LAYERS_ENFORCED)
  add_test(NAME LayersRefuseAnUpwardInclude
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check-layers.py ${CMAKE_BINARY_DIR}
                   --ok ${TALVEROS_LAYER_PROBES_OK} --refused ${TALVEROS_LAYER_PROBES_REFUSED})
  set_tests_properties(LayersRefuseAnUpwardInclude PROPERTIES TIMEOUT 300)
endif()
