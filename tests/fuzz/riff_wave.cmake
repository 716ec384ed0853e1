vlm_fuzz_target(riff_wave SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/riff_wave.cpp DEPS vlm_sound)
