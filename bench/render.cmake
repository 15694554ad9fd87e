panoplay_add_benchmark(bench_render
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render/render_scene_bench.cpp
  LIBS panoplay_render_software)
panoplay_add_benchmark(bench_down_filter
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render/down_filter_bench.cpp
  LIBS panoplay_render_software)
