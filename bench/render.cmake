panoplay_add_benchmark(bench_render
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render/render_scene_bench.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/render/null_platform.cpp
  LIBS panoplay_render_software)
