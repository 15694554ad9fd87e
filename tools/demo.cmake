# panotool demo: the demo game's generator (scenes, pictures, script, zones, package).
add_library(panotool_demo STATIC
  ${CMAKE_CURRENT_LIST_DIR}/demo/canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/world.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/materials.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/study.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/hall.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/garden.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/zones.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/sounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/animations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/intro.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo/game.cpp)
target_link_libraries(panotool_demo PUBLIC panoplay_options PRIVATE Threads::Threads panoplay_media panoplay_movie panoplay_data
                      panotool_imageio)
target_link_libraries(panotool PRIVATE panotool_demo)
