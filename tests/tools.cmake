# panotool's authoring commands as authors run them: zone files to and from text.
panoplay_add_test(panotool_zones_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tools/zones_text_test.cpp
  LIBS panoplay_engine panotool_demo)
add_dependencies(panotool_zones_test panotool)
