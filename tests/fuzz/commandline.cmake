vlm_fuzz_target(commandline SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/commandline.cpp DEPS vlm_app)
