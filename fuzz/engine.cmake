# Fuzz targets of what the engine reads itself: zone files.
panoplay_add_fuzzer(fuzz_zone SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine/fuzz_zone.cpp
                    LIBS panoplay_engine)
