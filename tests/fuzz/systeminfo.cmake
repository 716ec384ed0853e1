vlm_fuzz_target(systeminfo SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/systeminfo.cpp DEPS vlm_system)
