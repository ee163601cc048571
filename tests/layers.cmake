# Checks the layering of the source folders: each folder includes headers of
# its own and of the folders before it in LAYERS, never of a folder after it,
# so the libraries' dependencies point one way. Run by CTest as
#   cmake -DSOURCE_DIR=... -P tests/layers.cmake
cmake_minimum_required(VERSION 3.25)
set(LAYERS vbscript support socket model rules controls net game strategy windows)

set(failures "")
list(LENGTH LAYERS count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET LAYERS ${i} folder)
  list(SUBLIST LAYERS ${i} -1 above)
  list(REMOVE_AT above 0)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source ${sources})
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[A-Za-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([A-Za-z_]+)/.*$" "\\1" target "${line}")
      if(target IN_LIST above)
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${source}")
        string(APPEND failures "  ${rel}: ${folder}/ includes ${target}/, a folder above it\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Layering broken:\n${failures}")
endif()
list(JOIN LAYERS " < " order)
message(STATUS "Layering holds: ${order}")
