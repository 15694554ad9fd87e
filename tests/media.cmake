# Tests of the warp image coding (media/), the picture files and the media commands.
add_library(media_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/media/reference_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/natural_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/test_pictures.cpp)
target_link_libraries(media_test_support PUBLIC panoplay_media panoplay_options)

panoplay_add_test(media_dct_test
  SOURCES media/huffman_test.cpp media/dct_image_test.cpp media/warp_file_test.cpp
  LIBS media_test_support panoplay_data)

# Animation blocks: the square decoder and the frame walk over hand-built files.
panoplay_add_test(media_animation_test SOURCES media/animation_block_test.cpp
  LIBS media_test_support panoplay_data)

panoplay_add_test(media_faces_test SOURCES media/cube_faces_test.cpp LIBS panoplay_media)

panoplay_add_test(media_tools_test
  SOURCES media/imageio_test.cpp media/warp_tools_test.cpp
  LIBS media_test_support panotool_imageio)
add_dependencies(media_tools_test panotool)

# The machine copy the program loader picks, with the build's compiler and with clang.
panoplay_add_test(media_machine_copies_test SOURCES media/machine_copies_test.cpp)
target_compile_definitions(media_machine_copies_test PRIVATE
  PANOPLAY_CXX_COMPILER="${CMAKE_CXX_COMPILER}")

# The decoder built with only its copies for processors without AVX2, and with only its AVX2
# copies, must give the same pixels as the reference.
panoplay_add_test(media_baseline_test
  SOURCES media/dct_image_test.cpp media/animation_block_test.cpp media/reference_decoder.cpp
          media/natural_picture.cpp media/test_pictures.cpp
  LIBS panoplay_media_baseline panoplay_data
  PREFIX baseline.)
panoplay_add_test(media_avx2_test
  SOURCES media/dct_image_test.cpp media/animation_block_test.cpp media/reference_decoder.cpp
          media/natural_picture.cpp media/test_pictures.cpp media/require_avx2.cpp
  LIBS panoplay_media_avx2 panoplay_data
  PREFIX avx2.)
