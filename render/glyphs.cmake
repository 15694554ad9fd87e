# The diagnostic text's font, plain data that both display back-ends draw from.
target_sources(panoplay_render PRIVATE ${CMAKE_CURRENT_LIST_DIR}/glyph_table.cpp)
