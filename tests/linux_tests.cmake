# Tests that run on Linux only: those that need POSIX themselves (fork-based fuzzing, the
# shell-script tests of the program), the Linux backends', the network clients', the desktop's
# and the installation's. Included from tests/CMakeLists.txt.

# The scenario runner itself: a sanitizer report fails a scenario even with status 0.
add_test(NAME scenario_runner COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/runner/run_scenario_test.sh)
set_tests_properties(scenario_runner PROPERTIES LABELS unit TIMEOUT 30)


# Fuzzing: targets with libFuzzer's entry point, run by a deterministic random driver (or by
# libFuzzer itself with MAVU_LIBFUZZER=ON under clang), and the whole assistant through the
# simulation. The short runs here are the CI's; README gives the long ones.
set(fuzz_corpus ${CMAKE_CURRENT_SOURCE_DIR}/scenarios)
# SHORT_RUNS adds a run of a few seconds to the unit tests, so that the sanitizer stage (which
# builds and runs those) runs the target too.
function(mavu_fuzz_target name)
  cmake_parse_arguments(F "" "RUNS;SHORT_RUNS" "LIBS;CORPUS" ${ARGN})
  add_executable(fuzz_${name} fuzz/${name}_target.cpp)
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  if(MAVU_LIBFUZZER)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME fuzz.${name} COMMAND fuzz_${name} -runs=${F_RUNS} -seed=1 -max_len=20000)
    set(short_command fuzz_${name} -runs=${F_SHORT_RUNS} -seed=2 -max_len=20000)
  else()
    target_sources(fuzz_${name} PRIVATE fuzz/random_driver.cpp)
    add_test(NAME fuzz.${name} COMMAND fuzz_${name} --runs ${F_RUNS} --seed 1 ${F_CORPUS})
    set(short_command fuzz_${name} --runs ${F_SHORT_RUNS} --seed 2 ${F_CORPUS})
  endif()
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 120)
  if(F_SHORT_RUNS)
    add_test(NAME fuzz_short.${name} COMMAND ${short_command})
    set_tests_properties(fuzz_short.${name} PROPERTIES LABELS unit TIMEOUT 60)
    set_property(GLOBAL APPEND PROPERTY MAVU_TESTS_unit fuzz_${name})
  endif()
endfunction()
mavu_fuzz_target(calculator LIBS mavu_calc_math RUNS 20000
  CORPUS ${fuzz_corpus}/calc_expressions.sim ${fuzz_corpus}/calc_follow_ups.sim)
mavu_fuzz_target(unitconv LIBS mavu_unitconv RUNS 3000 CORPUS ${fuzz_corpus}/unit_conversion.sim)
mavu_fuzz_target(script LIBS mavu_platform_sim RUNS 20000 CORPUS ${scenario_scripts})
# The parsers of outside services' replies and the settings reader.
set(reply_corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus)
if(MAVU_WITH_CURL)
  mavu_fuzz_target(geolocation_reply LIBS mavu_platform_net RUNS 100000 SHORT_RUNS 5000
    CORPUS ${reply_corpus}/geolocation_replies.jsonl)
  mavu_fuzz_target(translation_reply LIBS mavu_platform_net RUNS 100000 SHORT_RUNS 5000
    CORPUS ${reply_corpus}/translation_replies.jsonl)
  mavu_fuzz_target(wikipedia_reply LIBS mavu_platform_net RUNS 100000 SHORT_RUNS 5000
    CORPUS ${reply_corpus}/wikipedia_replies.jsonl)
  mavu_fuzz_target(transcription_reply LIBS mavu_platform_net RUNS 100000 SHORT_RUNS 5000
    CORPUS ${reply_corpus}/transcription_replies.jsonl)
  mavu_fuzz_target(speedtest_reply LIBS mavu_platform_net RUNS 100000 SHORT_RUNS 5000)
  # In a folder of its own: it plants a false module beside itself.
  mavu_test(http_module_test net SOURCES platform/linux/http_module_test.cpp
    LIBS mavu_platform_net)
  set_target_properties(http_module_test PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/http_module/bin)
  # The offline recogniser's and the audio backends' modules, planted false in the same way.
  if(TARGET mavu_sphinx OR TARGET mavu_audio)
    target_link_libraries(http_module_test PRIVATE mavu_platform_linux)
  endif()
  if(TARGET mavu_sphinx)
    target_compile_definitions(http_module_test PRIVATE MAVU_WITH_SPHINX_MODULE)
  endif()
  if(TARGET mavu_audio)
    target_compile_definitions(http_module_test PRIVATE MAVU_WITH_AUDIO_MODULE)
  endif()
endif()
mavu_fuzz_target(settings LIBS mavu_core RUNS 100000 SHORT_RUNS 5000
  CORPUS ${reply_corpus}/settings.txt)
add_executable(mavu_fuzz_sim fuzz/mavu_fuzz_sim.cpp)
target_link_libraries(mavu_fuzz_sim PRIVATE mavu_shell)
target_compile_definitions(mavu_fuzz_sim PRIVATE MAVU_SCENARIOS_DIR="${fuzz_corpus}")
add_test(NAME fuzz.simulation
  COMMAND mavu_fuzz_sim --utterances 1500 --seed 1 --timeout 60
          --keep ${CMAKE_CURRENT_BINARY_DIR}/fuzz-failures)
set_tests_properties(fuzz.simulation PROPERTIES LABELS fuzz TIMEOUT 180)

add_test(NAME scenario.log_per_start
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/shell/log_per_start.sh $<TARGET_FILE:mavu>)
set_tests_properties(scenario.log_per_start PROPERTIES LABELS scenario TIMEOUT 30)
add_test(NAME shell.print_settings
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/shell/print_settings_test.sh $<TARGET_FILE:mavu>)
set_tests_properties(shell.print_settings PROPERTIES LABELS unit TIMEOUT 30)
add_test(NAME shell.train_voice
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/shell/train_voice_cli_test.sh $<TARGET_FILE:mavu>)
set_tests_properties(shell.train_voice PROPERTIES LABELS unit TIMEOUT 30)

# The shell's tests that need the desktop backends.
if(MAVU_WITH_DESKTOP)
  mavu_test(speech_input_test unit SOURCES shell/speech_input_test.cpp LIBS mavu_shell)
  mavu_test(recogniser_in_the_making_test unit SOURCES shell/recogniser_in_the_making_test.cpp
    LIBS mavu_shell)
  mavu_test(train_voice_test unit SOURCES shell/train_voice_test.cpp LIBS mavu_shell)
  target_include_directories(train_voice_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/listening)
  if(TARGET mavu_platform_listening_sphinx)
    target_compile_definitions(speech_input_test PRIVATE MAVU_TEST_WITH_SPHINX)
  endif()
  # The console's terminal lines (console.cpp is built with the desktop backends).
  mavu_test(terminal_test unit SOURCES shell/terminal_test.cpp LIBS mavu_shell)
endif()

if(MAVU_WITH_QT)
  # The real program on an X server with a tray host; the screenshot stays in the build folder.
  add_test(NAME desktop.tray_and_window
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/desktop_test.sh $<TARGET_FILE:mavu>
            ${PROJECT_SOURCE_DIR}/resources/pictures ${CMAKE_CURRENT_BINARY_DIR}/artifacts)
  set_tests_properties(desktop.tray_and_window PROPERTIES LABELS desktop TIMEOUT 120)
  # The same without a tray host: the window is the way in and out.
  add_test(NAME desktop.no_tray
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/no_tray_test.sh $<TARGET_FILE:mavu>
            ${PROJECT_SOURCE_DIR}/resources/pictures)
  set_tests_properties(desktop.no_tray PROPERTIES LABELS desktop TIMEOUT 120)
endif()
if(MAVU_WITH_DESKTOP)
  # The real desktop mode: Quit, end of the typed input and signals.
  add_test(NAME desktop.real_desktop
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/real_desktop_test.sh $<TARGET_FILE:mavu>
            ${PROJECT_SOURCE_DIR}/resources/pictures $<TARGET_FILE:x11_keylogger>)
  set_tests_properties(desktop.real_desktop PROPERTIES LABELS desktop TIMEOUT 120)
endif()

# The Linux audio backends, where they are built.
include(platform/linux/audio_tests.cmake)

# Installing like a desktop program, and the Debian package from the same install rules.
add_test(NAME install.desktop_program
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/install_test.sh ${PROJECT_BINARY_DIR})
set_tests_properties(install.desktop_program PROPERTIES LABELS install TIMEOUT 120)
