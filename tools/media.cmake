# The media commands of panotool and the picture file library every command shares.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/imageio ${CMAKE_CURRENT_BINARY_DIR}/imageio)
# warp-decode widens 5-6-5 pixels with the renderer's conversion.
target_link_libraries(panotool PRIVATE panotool_imageio panoplay_media panoplay_render)
# warp-decode and render share the exit status of a damaged picture.
target_sources(panotool PRIVATE ${CMAKE_CURRENT_LIST_DIR}/warp_report.cpp)
