vlm_fuzz_target(savedata SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/savedata.cpp DEPS vlm_playerdata)
