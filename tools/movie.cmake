# The movie commands of panotool: movie-encode, movie-decode and movie-info.
target_sources(panotool PRIVATE ${CMAKE_CURRENT_LIST_DIR}/movie_tool_support.cpp)
target_link_libraries(panotool PRIVATE panoplay_movie panoplay_sound)
