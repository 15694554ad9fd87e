# The headless platform.
panoplay_add_test(headless_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/headless/headless_test.cpp
  LIBS panoplay_platform_headless)
