# The software back-end's diagnostic drawing: text, camera lines, the editor's marker.
target_sources(panoplay_render_software PRIVATE ${CMAKE_CURRENT_LIST_DIR}/diagnostic_drawing.cpp)
