# Fuzz targets of what the game shell reads: level files and game.ini, and replay files.
panoplay_add_fuzzer(fuzz_level_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell/fuzz_level_file.cpp
                    LIBS panoplay_shell)
panoplay_add_fuzzer(fuzz_replay SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell/fuzz_replay.cpp
                    LIBS panoplay_shell)
# Save files: LOAD_SLOT's reading, and CheckState and RestoreState on what it read.
panoplay_add_fuzzer(fuzz_save_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell/fuzz_save_file.cpp
                    LIBS panoplay_shell)
