# Refuses an include that goes up the layers: run as a step of building each layer's library.
#   cmake -DLAYER=name -DALLOWED="own;lower;..." -DSOURCES="a.cpp;b.h;..." -DSTAMP=file -P check_layer.cmake
# An include "X/..." of a project header is allowed only when X is the layer itself or a layer
# below it; includes of system headers (<...>) are not looked at.
cmake_minimum_required(VERSION 3.25)
set(refused "")
foreach(source IN LISTS SOURCES)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]*)/.*$" "\\1" top "${line}")
    if(top STREQUAL line)
      continue()  # a header beside the file, no layer named
    endif()
    if(NOT top IN_LIST ALLOWED)
      string(APPEND refused "\n  ${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "layer ${LAYER} may include only ${ALLOWED}; refused:${refused}")
endif()
file(WRITE "${STAMP}" "")
