# The OpenGL back-end (panoplay_render_opengl): GlRenderer over the platform's OpenGL context,
# with GLU for the perspective. It shares the cube model with the software back-end.
add_library(panoplay_render_opengl STATIC
  ${CMAKE_CURRENT_LIST_DIR}/gl_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_layer_textures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_renderer.cpp)
target_link_libraries(panoplay_render_opengl
  PUBLIC panoplay_render panoplay_render_software panoplay_platform
  PRIVATE OpenGL::GL OpenGL::GLU)
