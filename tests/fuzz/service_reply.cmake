vlm_fuzz_target(service_reply SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/service_reply.cpp DEPS vlm_net)
