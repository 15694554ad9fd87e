# The headless platform: virtual clock, injected input, captured frames and sound.
add_library(panoplay_platform_headless STATIC ${CMAKE_CURRENT_LIST_DIR}/headless_platform.cpp)
target_link_libraries(panoplay_platform_headless
  PUBLIC panoplay_options panoplay_platform_common panoplay_platform_queue panoplay_platform_audio)
target_link_libraries(panoplay_platform INTERFACE panoplay_platform_headless)
