# Sprite and cursor pictures: TGA loading into frames, and drawing what was loaded.
panoplay_add_fuzzer(fuzz_tga
  SOURCES ${CMAKE_SOURCE_DIR}/tests/pictures/tga_fuzzer.cpp
  LIBS panoplay_render_pictures panoplay_data)
