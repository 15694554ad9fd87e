# The script language: tokenizers, declarations, interpreter and the engine command table.
panoplay_add_test(script_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/script/declarations_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script/engine_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script/flow_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script/interpreter_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script/tokenizer_test.cpp
  LIBS panoplay_script)
