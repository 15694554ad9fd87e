# panotool render: frames of the software renderer.
target_link_libraries(panotool PRIVATE panoplay_render_software panoplay_media panoplay_data
                      panotool_imageio)
