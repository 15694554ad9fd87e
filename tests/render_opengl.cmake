# The OpenGL back-end on an offscreen EGL context (Mesa's llvmpipe), against the software one.
# No leak check: Mesa's drivers allocate in code that SDL unloads (with libEGL) before the
# check runs, so their allocations can be neither named nor suppressed; AddressSanitizer's
# other checks stay on. (The environment wins over a sanitizer build's own options.)
panoplay_add_test(render_opengl_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_opengl/gl_renderer_test.cpp
  LIBS panoplay_render_opengl panoplay_platform_sdl
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
# The same comparisons in an SDL window with GLX on a private Xvfb server (label x11).
find_package(X11 REQUIRED)
panoplay_add_test(render_opengl_x11_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_opengl/gl_renderer_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/platform_sdl/x_session.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/platform_sdl/lsan_options.cpp
  LIBS panoplay_render_opengl panoplay_platform_sdl X11::X11 OpenGL::GL OpenGL::GLX
  LABELS x11
  PREFIX x11.)
target_compile_definitions(render_opengl_x11_test PRIVATE GL_TESTS_ON_X11)
