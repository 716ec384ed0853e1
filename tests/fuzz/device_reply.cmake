vlm_fuzz_target(device_reply SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/device_reply.cpp DEPS vlm_net)
