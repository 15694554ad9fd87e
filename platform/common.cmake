# The services that both platform implementations share: files and paths, profile
# strings, files replaced whole (saved games), the registry stand-in and the browser,
# threads and events.
add_library(panoplay_platform_common STATIC
  ${CMAKE_CURRENT_LIST_DIR}/disc_drives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disc_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threads.cpp)
target_link_libraries(panoplay_platform_common PUBLIC panoplay_options Threads::Threads PRIVATE PkgConfig::INIH PkgConfig::ISO9660)
target_link_libraries(panoplay_platform INTERFACE panoplay_platform_common)
