# Layer composition in the software back-end, next to the scene it is composed over.
panoplay_add_benchmark(bench_pictures
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pictures/compose_bench.cpp
  LIBS panoplay_render_software)
