vlm_fuzz_target(keyconfig SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/keyconfig.cpp DEPS vlm_config)
