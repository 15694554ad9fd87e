# Fuzz target of the warp image loaders and the DCT decoder.
panoplay_add_fuzzer(fuzz_warp SOURCES ${CMAKE_CURRENT_LIST_DIR}/media/fuzz_warp.cpp
                    LIBS panoplay_media panoplay_data)
# Fuzz target of animation blocks: listing, opening and playing their frames.
panoplay_add_fuzzer(fuzz_animation SOURCES ${CMAKE_CURRENT_LIST_DIR}/media/fuzz_animation.cpp
                    LIBS panoplay_media panoplay_data)
