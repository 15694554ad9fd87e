# The platform services both implementations share.
panoplay_add_test(platform_common_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/platform_common/disc_image_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_common/files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_common/paths_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_common/profile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_common/save_files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_common/system_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_common/threads_test.cpp
  LIBS panoplay_platform_common)
