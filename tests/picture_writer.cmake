# The engine's picture writer (bitmap and TGA files).
panoplay_add_test(picture_writer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/diagnostics/picture_writer_test.cpp
  LIBS panoplay_media)
