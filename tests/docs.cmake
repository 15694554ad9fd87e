# The documentation for authors: the tutorial's game, built and played from the tutorial's own
# commands and files.
panoplay_add_test(docs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/docs/tutorial_test.cpp)
add_dependencies(docs_test panotool panoplay)
