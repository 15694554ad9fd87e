# The movie player: the chunk cursor, the video and sound codings, the player with its
# reader thread (also under ThreadSanitizer in ./run-tests).
panoplay_add_test(movie_codec_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/movie/chunk_cursor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movie/sound_decoding_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movie/video_decoding_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media/natural_picture.cpp
  LIBS panoplay_movie)
panoplay_add_test(movie_player_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/movie/movie_player_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movie/movie_fixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media/natural_picture.cpp
  LIBS panoplay_movie)
panoplay_add_test(movie_tools_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/movie/movie_tools_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media/natural_picture.cpp
  LIBS panoplay_movie panotool_imageio)
add_dependencies(movie_tools_test panotool)
# A movie with its sound played by the real program under X, heard through SDL's disk
# audio driver.
panoplay_add_test(movie_x11_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie/movie_x11_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/program_under_x.cpp
          ${CMAKE_CURRENT_LIST_DIR}/platform_sdl/x_session.cpp
  LIBS X11::X11 OpenGL::GL OpenGL::GLX
  LABELS x11)
add_dependencies(movie_x11_test panoplay panotool)
