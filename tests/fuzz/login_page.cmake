vlm_fuzz_target(login_page SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/login_page.cpp DEPS vlm_web)
