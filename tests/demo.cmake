# The demo game: its generator's layout and zones, the files `panotool demo` writes, and
# headless plays of them by the panoplay program.
panoplay_add_test(demo_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/demo/demo_layout_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/demo/demo_files_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/demo/demo_play_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/demo/demo_save_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/demo/demo_intro_test.cpp
  LIBS panotool_demo panoplay_media panoplay_data panotool_imageio)
add_dependencies(demo_test panotool panoplay)
