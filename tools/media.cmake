# The media commands of panotool and the picture file library every command shares.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/imageio ${CMAKE_CURRENT_BINARY_DIR}/imageio)
target_link_libraries(panotool PRIVATE panotool_imageio panoplay_media)
