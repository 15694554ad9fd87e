# The diagnostics overlay and the zone editor on the headless engine.
panoplay_add_test(engine_overlay_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine/overlay_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/engine/zone_editor_test.cpp
  LIBS panoplay_engine panoplay_media panotool_imageio)
