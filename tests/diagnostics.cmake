# The diagnostic drawing and text of the renderer.
panoplay_add_test(diagnostics_drawing_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/diagnostics/drawing_test.cpp
  LIBS panoplay_render_software)
