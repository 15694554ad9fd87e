# The warp decoder against libjpeg-turbo on the same picture.
panoplay_add_benchmark(media_warp_decode_bench
  SOURCES media/warp_decode_bench.cpp ${CMAKE_SOURCE_DIR}/tests/media/natural_picture.cpp
  LIBS panoplay_media JPEG::JPEG)
