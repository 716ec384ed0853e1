# Shared build rules: one static library per subsystem folder ("room"), portable sources always,
# *_win.cpp only in the Windows build, *_host.cpp only in the host build.

set(VLM_GEN_DIR ${PROJECT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${VLM_GEN_DIR})
set(VLM_DEPLOY_INI ${PROJECT_SOURCE_DIR}/deploy/${VLM_DEPLOYMENT}.ini)
# A deployment file kept outside the repository (the release machine's) takes the place of
# deploy/<name>.ini.
set(VLM_DEPLOY_FILE "" CACHE FILEPATH "deployment values from this file instead of deploy/<VLM_DEPLOYMENT>.ini")
if(VLM_DEPLOY_FILE)
  set(VLM_DEPLOY_INI ${VLM_DEPLOY_FILE})
endif()
if(NOT EXISTS ${VLM_DEPLOY_INI})
  message(FATAL_ERROR "no deployment file ${VLM_DEPLOY_INI}")
endif()
# A production build refuses the local test values and the placeholders at configure time.
option(VLM_PRODUCTION "a release build: refuse test deployment values, no test commands in vlmtool" OFF)
if(VLM_PRODUCTION)
  include(${PROJECT_SOURCE_DIR}/cmake/GenDeploy.cmake)
  vlm_refuse_test_deployment(${VLM_DEPLOY_INI} ${PROJECT_SOURCE_DIR}/deploy/local.ini)
endif()
add_custom_command(
  OUTPUT ${VLM_GEN_DIR}/vlm_deploy.h
  COMMAND ${CMAKE_COMMAND} -DIN=${VLM_DEPLOY_INI} -DOUT=${VLM_GEN_DIR}/vlm_deploy.h
          -P ${PROJECT_SOURCE_DIR}/cmake/GenDeploy.cmake
  DEPENDS ${VLM_DEPLOY_INI} ${PROJECT_SOURCE_DIR}/cmake/GenDeploy.cmake
  COMMENT "deployment values from ${VLM_DEPLOYMENT}.ini")
add_custom_target(vlm_deploy_header DEPENDS ${VLM_GEN_DIR}/vlm_deploy.h)

add_library(vlm_options INTERFACE)
target_include_directories(vlm_options INTERFACE ${PROJECT_SOURCE_DIR}/src ${VLM_GEN_DIR})
add_dependencies(vlm_options vlm_deploy_header)
if(WIN32)
  target_compile_definitions(vlm_options INTERFACE _WIN32_WINNT=0x0601 WINVER=0x0601 NTDDI_VERSION=0x06010000
                             UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX STRICT)
  target_compile_options(vlm_options INTERFACE -Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)
  target_link_options(vlm_options INTERFACE -static -static-libgcc -static-libstdc++)
else()
  target_compile_options(vlm_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
  if(VLM_FUZZ)
    # Libraries carry the coverage instrumentation; the fuzz programs add libFuzzer's main.
    target_compile_options(vlm_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(vlm_options INTERFACE -fsanitize=address,undefined)
  endif()
  if(VLM_SANITIZE)
    target_compile_options(vlm_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                           -fno-sanitize-recover=undefined)
    target_link_options(vlm_options INTERFACE -fsanitize=address,undefined)
  endif()
endif()

# vlm_room(<name> [SPEED] [DEPS libs...] [WIN_LIBS libs...]) in src/<folder>/CMakeLists.txt.
# The Windows release programs are built for size: fewer code pages to load and to keep resident.
# A room marked SPEED (hashing and ciphers, XML) keeps the compiler's speed optimisation.
function(vlm_room name)
  cmake_parse_arguments(R "SPEED" "" "DEPS;WIN_LIBS;HOST_LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(WIN32)
    list(FILTER srcs EXCLUDE REGEX "_host\\.cpp$")
  else()
    list(FILTER srcs EXCLUDE REGEX "_win\\.cpp$")
  endif()
  if(NOT srcs)
    add_library(vlm_${name} INTERFACE)
    target_link_libraries(vlm_${name} INTERFACE vlm_options ${R_DEPS})
    return()
  endif()
  add_library(vlm_${name} STATIC ${srcs})
  target_link_libraries(vlm_${name} PUBLIC vlm_options ${R_DEPS})
  if(WIN32 AND NOT R_SPEED)
    target_compile_options(vlm_${name} PRIVATE $<$<CONFIG:Release>:-Os>)
  endif()
  if(WIN32)
    target_link_libraries(vlm_${name} PUBLIC ${R_WIN_LIBS})
  else()
    target_link_libraries(vlm_${name} PUBLIC ${R_HOST_LIBS})
  endif()
endfunction()

# vlm_unit_test(<name> DEPS libs...) in tests/unit/<folder>/CMakeLists.txt: every *.cpp there.
function(vlm_unit_test name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(unit_${name} ${srcs})
  target_link_libraries(unit_${name} PRIVATE ${T_DEPS} vlm_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(unit_${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS unit ENVIRONMENT "VLM_SOURCE_DIR=${PROJECT_SOURCE_DIR};VLM_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# vlm_fuzz_target(<name> SOURCE file DEPS libs...): a libFuzzer target in the fuzz build, and in the
# host build a replay program that runs the checked-in corpus through the same entry point.
function(vlm_fuzz_target name)
  cmake_parse_arguments(F "" "SOURCE" "DEPS" ${ARGN})
  if(VLM_FUZZ)
    add_executable(fuzz_${name} ${F_SOURCE})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_${name} PRIVATE ${F_DEPS})
    # A short run from the checked-in corpus (a scratch copy, so new inputs stay in the build tree).
    set(VLM_FUZZ_SECONDS 15 CACHE STRING "seconds each fuzz target runs under ctest")
    add_test(NAME fuzz_${name}
             COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                     sh -c "rm -rf corpus_${name} && mkdir -p corpus_${name} && cp -r ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name}/. corpus_${name}/ 2>/dev/null; $<TARGET_FILE:fuzz_${name}> -max_total_time=${VLM_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10 corpus_${name}"
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 300)
  else()
    add_executable(fuzzreplay_${name} ${F_SOURCE} ${PROJECT_SOURCE_DIR}/tests/fuzz/ReplayMain.cpp)
    target_link_libraries(fuzzreplay_${name} PRIVATE ${F_DEPS})
    add_test(NAME fuzzreplay_${name}
             COMMAND fuzzreplay_${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
    set_tests_properties(fuzzreplay_${name} PROPERTIES LABELS unit)
  endif()
endfunction()
