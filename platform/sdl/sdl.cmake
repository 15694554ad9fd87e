# The SDL2 platform: windows and messages, the 16-bit display, OpenGL contexts, the clock.
add_library(panoplay_platform_sdl STATIC
  ${CMAKE_CURRENT_LIST_DIR}/frame_pacer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pixel_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_gl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_offscreen_gl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_platform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_errors.cpp)
find_package(X11 REQUIRED)
target_link_libraries(panoplay_platform_sdl
  PUBLIC panoplay_options panoplay_platform_queue panoplay_platform_audio panoplay_platform_headless
         PkgConfig::SDL2
  PRIVATE OpenGL::GL X11::X11)
target_link_libraries(panoplay_platform INTERFACE panoplay_platform_sdl)
