# The game shell: the level table, start-up and the level sequence on the headless
# platform, the replay format, the panoplay program itself, and one start-up on the SDL
# platform under X (label x11).
panoplay_add_test(shell_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell/game_commands_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/shell/game_shell_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/shell/level_table_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/shell/player_settings_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/shell/program_options_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/shell/replay_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/shell/save_slots_test.cpp
  LIBS panoplay_shell panoplay_media)

panoplay_add_test(panoplay_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell/program_test.cpp
  LIBS panoplay_media)
add_dependencies(panoplay_program_test panoplay)

find_package(X11 REQUIRED)
panoplay_add_test(shell_sdl_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell/sdl_startup_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/x_session.cpp
  LIBS X11::X11 OpenGL::GL OpenGL::GLX
  LABELS x11)
add_dependencies(shell_sdl_test panoplay)

# The program played under X with xdotool: the mouse turns the view, a click switches warps.
panoplay_add_test(shell_play_x11_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell/play_x11_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/program_under_x.cpp
          ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/x_session.cpp
  LIBS X11::X11 OpenGL::GL OpenGL::GLX
  LABELS x11)
add_dependencies(shell_play_x11_test panoplay panotool)

# panotool save-info.
panoplay_add_test(save_info_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell/save_info_test.cpp
  LIBS panoplay_shell)
add_dependencies(save_info_test panotool)

# The program on a desktop: the settings file and Print Screen captures (label x11).
panoplay_add_test(shell_desktop_x11_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell/desktop_x11_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/x_session.cpp
  LIBS panotool_imageio panoplay_media X11::X11 OpenGL::GL OpenGL::GLX
  LABELS x11)
add_dependencies(shell_desktop_x11_test panoplay)

# The light overlay with each renderer (OpenGL on an offscreen EGL context) and what reads
# the OpenGL frame back. No leak check: see render_opengl.cmake.
panoplay_add_test(shell_opengl_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell/light_opengl_test.cpp
  LIBS panoplay_shell panoplay_media panoplay_platform_sdl panotool_imageio
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
