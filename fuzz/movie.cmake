# Fuzz targets of the movie container and of each movie decoder.
foreach(target fuzz_movie fuzz_movie_intra fuzz_movie_predicted fuzz_movie_sound)
  panoplay_add_fuzzer(${target} SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie/${target}.cpp
                      LIBS panoplay_movie)
endforeach()
