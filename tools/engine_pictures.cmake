# The engine's own picture files (.bmp, .tga), written by render, warp-decode, image-convert.
target_sources(panotool PRIVATE ${CMAKE_CURRENT_LIST_DIR}/engine_pictures.cpp)
target_link_libraries(panotool PRIVATE panoplay_media panoplay_render panotool_imageio)
