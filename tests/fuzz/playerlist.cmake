vlm_fuzz_target(playerlist SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/playerlist.cpp DEPS vlm_playerdata)
