# The message queue, and the SDL platform driven for real under Xvfb (label x11).
panoplay_add_test(platform_queue_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/message_queue_test.cpp
  LIBS panoplay_platform_queue)
