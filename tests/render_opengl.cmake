# The OpenGL back-end on an offscreen EGL context (Mesa's llvmpipe), against the software one.
panoplay_add_test(render_opengl_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_opengl/gl_renderer_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/platform_sdl/lsan_options.cpp
  LIBS panoplay_render_opengl panoplay_platform_sdl)
