# Decoding a 640 x 480 movie with its sound, from memory and through the reader thread.
panoplay_add_benchmark(movie_decode_bench
  SOURCES movie/movie_decode_bench.cpp ${CMAKE_SOURCE_DIR}/tests/media/natural_picture.cpp
  LIBS panoplay_movie)
