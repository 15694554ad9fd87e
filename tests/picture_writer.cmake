# The engine's picture writer (bitmap and TGA files).
panoplay_add_test(picture_writer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/diagnostics/picture_writer_test.cpp
  LIBS panoplay_media)
# The panotool commands that write the engine's picture files.
panoplay_add_test(picture_tools_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/diagnostics/picture_tools_test.cpp
  LIBS panoplay_media)
add_dependencies(picture_tools_test panotool)
