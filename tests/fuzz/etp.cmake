vlm_fuzz_target(etp SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/etp.cpp DEPS vlm_playerdata)
