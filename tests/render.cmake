panoplay_add_test(render_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render/camera_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/render/cube_render_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/render/span_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/render/compose_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/render/display_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/render/down_filter_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/render/pixel_convert_test.cpp
  LIBS panoplay_render_software)
# panotool render, run as a user runs it.
panoplay_add_test(render_panotool_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render/panotool_render_test.cpp
  LIBS panoplay_options)
add_dependencies(render_panotool_test panotool)
# The band workers alone, in a program of their own so that it also runs under
# ThreadSanitizer (which cannot start programs whose machine copies are chosen at load time).
panoplay_add_test(band_workers_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render/band_workers_test.cpp
  LIBS panoplay_render_software)
