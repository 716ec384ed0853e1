find_package(ZLIB REQUIRED)
vlm_fuzz_target(png SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/png.cpp DEPS vlm_ui_controls ZLIB::ZLIB)
