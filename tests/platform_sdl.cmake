# The message queue and the SDL platform's pure parts (with the display on SDL's dummy
# driver); the SDL platform driven for real on a private Xvfb server (label x11).
find_package(X11 REQUIRED)

panoplay_add_test(platform_queue_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/message_queue_test.cpp
  LIBS panoplay_platform_queue)

panoplay_add_test(platform_sdl_parts_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/sdl_parts_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/lsan_options.cpp
  LIBS panoplay_platform_sdl)

panoplay_add_test(platform_sdl_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/sdl_window_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/x_session.cpp
          ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/lsan_options.cpp
  LIBS panoplay_platform_sdl X11::X11 OpenGL::GL OpenGL::GLX
  LABELS x11)

# The window tests once more under openbox: full screen and back, keys, pointer and closing
# as a window manager passes them on. The tests that place the window at exact screen
# positions and read the screen there, or take the focus away, assume no manager.
add_test(NAME platform_sdl_test_under_openbox COMMAND platform_sdl_test
  --gtest_filter=-*PresentedFrame*:*BlackBars*:*OpenGlContext*:*Muted*:*WindowRectangles*:*WarpingMovesThePointer*)
set_tests_properties(platform_sdl_test_under_openbox PROPERTIES
  ENVIRONMENT PANOPLAY_TEST_WINDOW_MANAGER=openbox LABELS x11 TIMEOUT 600)
