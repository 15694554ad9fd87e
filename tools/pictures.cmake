# panotool image-convert, and the picture library it shows the work of. The library's piece
# lives with the renderer; it is included here until the renderer's own list includes it.
if(NOT TARGET panoplay_render_pictures)
  include(${CMAKE_SOURCE_DIR}/render/pictures.cmake)
endif()
target_link_libraries(panotool PRIVATE panoplay_render_pictures panoplay_render panoplay_data
                      panotool_imageio)
