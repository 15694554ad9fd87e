# The message queue with Win32 meaning that both platform implementations use.
add_library(panoplay_platform_queue STATIC ${CMAKE_CURRENT_LIST_DIR}/message_queue.cpp)
target_link_libraries(panoplay_platform_queue PUBLIC panoplay_options)
target_link_libraries(panoplay_platform INTERFACE panoplay_platform_queue)
