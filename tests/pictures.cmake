# Picture frames, TGA pictures of every kind tools write, layers, screen effects and the software layer drawing; image-convert.
set(PICTURES_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/pictures)
panoplay_add_test(pictures_test
  SOURCES ${PICTURES_TEST_DIR}/tga_fixtures.cpp
          ${PICTURES_TEST_DIR}/image_frames_test.cpp
          ${PICTURES_TEST_DIR}/tga_kinds_test.cpp
          ${PICTURES_TEST_DIR}/draw_layer_test.cpp
          ${PICTURES_TEST_DIR}/layers_test.cpp
          ${PICTURES_TEST_DIR}/effects_test.cpp
  LIBS panoplay_render_pictures panoplay_data)
panoplay_add_test(pictures_image_convert_test
  SOURCES ${PICTURES_TEST_DIR}/tga_fixtures.cpp
          ${PICTURES_TEST_DIR}/image_convert_test.cpp
  LIBS panotool_imageio)
add_dependencies(pictures_image_convert_test panotool)
panoplay_add_test(pictures_software_test
  SOURCES ${PICTURES_TEST_DIR}/software_compose_test.cpp
  LIBS panoplay_render_software)
