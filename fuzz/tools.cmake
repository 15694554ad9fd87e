# Fuzz targets of what panotool reads from authors: the text form of zone files.
panoplay_add_fuzzer(fuzz_zone_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/tools/fuzz_zone_text.cpp
                    LIBS panotool_zone_text)
