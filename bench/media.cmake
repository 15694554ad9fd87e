# The warp decoder against libjpeg-turbo on the same picture.
panoplay_add_benchmark(media_warp_decode_bench
  SOURCES media/warp_decode_bench.cpp ${CMAKE_SOURCE_DIR}/tests/media/natural_picture.cpp
  LIBS panoplay_media JPEG::JPEG)
# An animation block frame of 100 squares against the RenderScene that shows it.
panoplay_add_benchmark(media_anim_frame_bench
  SOURCES media/anim_frame_bench.cpp ${CMAKE_SOURCE_DIR}/tests/media/natural_picture.cpp
  LIBS panoplay_media panoplay_render_software panoplay_data)
