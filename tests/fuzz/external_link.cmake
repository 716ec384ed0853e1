vlm_fuzz_target(external_link SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/external_link.cpp DEPS vlm_web)
