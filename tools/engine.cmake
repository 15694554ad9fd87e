# The engine's panotool commands: script-check.
target_link_libraries(panotool PRIVATE panoplay_engine)
