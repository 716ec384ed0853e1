# vlm_demo_sounds(<target> <folder>): a custom target that writes the demo sounds of the test
# installation into <folder>: Bin/etc0000.bin (music with an endless sampler loop) and
# Bin/etc0001.bin (the jingle), scrambled, plus for the sound checks check/loop2.bin (a one-second
# music whose loop is played three times) and check/noloop.bin (no sampler chunk).
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(VLM_MAKE_SOUNDS ${CMAKE_CURRENT_LIST_DIR}/make_sounds.py)
function(vlm_demo_sounds target folder)
  set(outputs ${folder}/Bin/etc0000.bin ${folder}/Bin/etc0001.bin ${folder}/check/loop2.bin
              ${folder}/check/noloop.bin)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND Python3::Interpreter ${VLM_MAKE_SOUNDS} install ${folder}
    COMMAND Python3::Interpreter ${VLM_MAKE_SOUNDS} wave ${folder}/check/loop2.bin --seconds 1
            --loop 4410 22050 2
    COMMAND Python3::Interpreter ${VLM_MAKE_SOUNDS} wave ${folder}/check/noloop.bin --seconds 0.5 --no-smpl
    DEPENDS ${VLM_MAKE_SOUNDS} ${PROJECT_SOURCE_DIR}/src/config/Scramble.h
    COMMENT "demo sounds in ${folder}")
  add_custom_target(${target} DEPENDS ${outputs})
endfunction()
