vlm_fuzz_target(login_attributes SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/login_attributes.cpp DEPS vlm_web)
