# The readers of package directories and package files on any bytes.
panoplay_add_fuzzer(fuzz_pkh
  SOURCES ${CMAKE_SOURCE_DIR}/tests/data/fuzz_pkh.cpp
  LIBS panoplay_data)
panoplay_add_fuzzer(fuzz_package
  SOURCES ${CMAKE_SOURCE_DIR}/tests/data/fuzz_package.cpp
  LIBS panoplay_data)
