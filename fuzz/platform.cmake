# Disc images: any bytes opened as an ISO 9660 image, its names and files read.
panoplay_add_fuzzer(fuzz_disc_image
  SOURCES ${CMAKE_SOURCE_DIR}/tests/platform_common/fuzz_disc_image.cpp
  LIBS panoplay_platform_common)
