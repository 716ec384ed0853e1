vlm_fuzz_target(xml SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/xml.cpp DEPS vlm_config)
