# The package commands of panotool (pkg-create, pkg-list, pkg-extract).
target_link_libraries(panotool PRIVATE panoplay_data)
