# The engine core on the headless platform: clock, lifecycle and log, window procedure,
# main loop.
panoplay_add_test(engine_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine/clock_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/engine/lifecycle_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/engine/main_loop_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/engine/window_test.cpp
  LIBS panoplay_engine panoplay_media)

panoplay_add_test(script_check_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine/script_check_test.cpp)
add_dependencies(script_check_test panotool)

# The warp manager, the zone passes and the input step on the headless engine.
panoplay_add_test(engine_warps_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine/warp_manager_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/engine/zones_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/engine/input_steps_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/engine/open_by_name_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/engine/anim_blocks_test.cpp
  LIBS panoplay_engine panoplay_media)

# Sprites, cursor pictures, the lens flare, the fade and their commands on the headless engine.
panoplay_add_test(engine_sprites_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine/sprites_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/engine/cursors_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/engine/fade_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/engine/sprite_commands_test.cpp
  LIBS panoplay_engine panoplay_media)

# Sounds, positional sounds and music played by script commands on the headless engine, heard
# in the headless sound device's output.
panoplay_add_test(engine_sound_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine/engine_sound_test.cpp
  LIBS panoplay_engine panoplay_media)

# PLAY_MOVIE on the headless engine and the movie's streamed sound.
panoplay_add_test(engine_movie_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine/movie_playback_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/movie/movie_fixtures.cpp
          ${CMAKE_CURRENT_LIST_DIR}/media/natural_picture.cpp
  LIBS panoplay_engine panoplay_media panoplay_movie panoplay_platform_audio)

# PLAY_MOVIE with the OpenGL renderer on an offscreen EGL context. No leak check: see
# render_opengl.cmake.
panoplay_add_test(movie_opengl_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine/movie_opengl_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/movie/movie_fixtures.cpp
          ${CMAKE_CURRENT_LIST_DIR}/media/natural_picture.cpp
  LIBS panoplay_engine panoplay_media panoplay_movie panoplay_platform_sdl
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
