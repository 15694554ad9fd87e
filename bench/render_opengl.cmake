# The whole-frame benchmark's window variant waits on the X connection of the GL context
# current after a present.
find_package(X11 REQUIRED)
panoplay_add_benchmark(bench_whole_frame
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_opengl/whole_frame_bench.cpp
  LIBS panoplay_render_opengl panoplay_platform_sdl OpenGL::GL OpenGL::GLX X11::X11)
