# panoplay_render_pictures: picture frames, layers and their composition, screen effects and
# the software back-end's layer drawing, as functions over RendererBase's records.
# RoundHalfAway comes from panoplay_render, which in turn builds its slots on this library
# (a cycle of static libraries, which the linker resolves).
add_library(panoplay_render_pictures STATIC
  ${CMAKE_CURRENT_LIST_DIR}/image_frames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tga_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/effects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/software/draw_layer.cpp)
target_link_libraries(panoplay_render_pictures PUBLIC panoplay_options panoplay_render)
# The blend loops are written for the vectoriser, which runs at -O3.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/software/draw_layer.cpp
  TARGET_DIRECTORY panoplay_render_pictures PROPERTIES COMPILE_OPTIONS -O3)
