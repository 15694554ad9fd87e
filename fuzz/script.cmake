# The script language: compiling arbitrary text and running its blocks.
panoplay_add_fuzzer(fuzz_script
  SOURCES ${CMAKE_SOURCE_DIR}/tests/script/script_fuzzer.cpp
  LIBS panoplay_script)
