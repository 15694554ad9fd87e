# panotool image-convert: the frame a sprite or cursor picture becomes.
target_link_libraries(panotool PRIVATE panoplay_render_pictures panoplay_data panotool_imageio)
