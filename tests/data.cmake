# The data layer: streams, chunks, the scrambler, package files and the package handler;
# and the package commands of panotool, run as a user runs them.
panoplay_add_test(data_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/data/chunk_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data/package_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data/scrambler_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data/stream_test.cpp
  LIBS panoplay_data)
panoplay_add_test(data_panotool_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/data/panotool_test.cpp
  LIBS panoplay_data)
add_dependencies(data_panotool_test panotool)
