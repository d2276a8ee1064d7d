# Fails when a folder of the program includes a header of a folder above it, or when the model
# library includes a toolkit or OpenGL header. The folders, lowest first: each may include its
# own headers and those of the folders before it. Inside gui/ the 3-D view's drawing is lowest,
# then the base windows (the files of gui/ itself), the 3-D view's window, the windows of the
# model's objects (the crystal's opens its view), and the files that assemble the program.
#   cmake -DSOURCE_DIR=<top of the sources> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.20)
set(layers core optim crystal molecule diffraction xml gui/view3d gui gui/canvas gui/objects
    gui/program app)
set(model_layers core optim crystal molecule diffraction xml)

# The layer of a file or header path: its folder, or the nearest folder above it that is a layer.
function(layer_of path result)
  get_filename_component(folder ${path} DIRECTORY)
  while(folder AND NOT folder IN_LIST layers)
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
  set(${result} "${folder}" PARENT_SCOPE)
endfunction()

set(faults "")
set(sources "")
foreach(layer ${layers})
  if(NOT layer MATCHES "/")
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} "${SOURCE_DIR}/${layer}/*.h"
         "${SOURCE_DIR}/${layer}/*.cpp")
    list(APPEND sources ${found})
  endif()
endforeach()
foreach(name ${sources})
  layer_of(${name} layer)
  list(FIND layers ${layer} index)
  math(EXPR index "${index} + 1")
  list(SUBLIST layers 0 ${index} below)
  file(STRINGS ${SOURCE_DIR}/${name} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${includes})
    if(line MATCHES "#[ \t]*include[ \t]*\"([a-z0-9_/]+/)[^/\"]+\"")
      layer_of(${CMAKE_MATCH_1}header included)
      if(included AND NOT included IN_LIST below)
        string(APPEND faults "${name}: ${line} (${layer}/ is below ${included}/)\n")
      endif()
    endif()
    if(layer IN_LIST model_layers AND line MATCHES "#[ \t]*include[ \t]*<(wx|GL)/")
      string(APPEND faults "${name}: ${line} (the model library has no toolkit or OpenGL)\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the layering:\n${faults}")
endif()
message(STATUS "Includes follow the layering: ${layers}")
