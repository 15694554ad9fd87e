# The game shell's panotool commands: save-info.
target_link_libraries(panotool PRIVATE panoplay_shell)
