# Tests of the Linux audio backends. Included from tests/CMakeLists.txt.
#
# The component tests run against a real PulseAudio daemon that scripts/with_pulseaudio.sh
# starts for each test executable and stops afterwards; they are labelled `audio`. Where
# PipeWire is installed they run a second time on a private PipeWire with pipewire-pulse
# (scripts/with_pipewire.sh), the sound server of today's desktops: same sinks, same checks.
find_program(MAVU_PIPEWIRE_PULSE pipewire-pulse)
find_program(MAVU_WIREPLUMBER wireplumber)

if(TARGET mavu_platform_linux_audio)
  set(audio_dir ${CMAKE_CURRENT_LIST_DIR})

  mavu_test(audio_tables_test unit
    SOURCES ${audio_dir}/audio_tables_test.cpp
    LIBS mavu_platform_linux_audio mavu_alarm_sounds PkgConfig::MAVU_AUDIO)
  target_compile_definitions(audio_tables_test PRIVATE
    MAVU_SOURCE_SOUNDS="${PROJECT_SOURCE_DIR}/resources/sounds"
    MAVU_BUILD_SOUNDS="${PROJECT_BINARY_DIR}/share/mavu/sounds")

  add_executable(pulse_tone_player ${audio_dir}/pulse_tone_player.cpp)
  target_link_libraries(pulse_tone_player PRIVATE PkgConfig::MAVU_AUDIO)

  add_library(mavu_pulse_test_support STATIC ${audio_dir}/pulse_test_support.cpp)
  # The tests read and write their sound files with libsndfile, which the backends do without.
  target_link_libraries(mavu_pulse_test_support PUBLIC mavu_platform_linux_audio
    PkgConfig::MAVU_AUDIO)
  target_include_directories(mavu_pulse_test_support PUBLIC ${audio_dir})
  target_compile_definitions(mavu_pulse_test_support PRIVATE
    MAVU_TONE_PLAYER="$<TARGET_FILE:pulse_tone_player>"
    MAVU_PULSE_DAEMON="${PROJECT_SOURCE_DIR}/scripts/pulse_daemon.sh")
  add_dependencies(mavu_pulse_test_support pulse_tone_player)

  foreach(name audio_pulse_test audio_playback_test microphone_pulse_test)
    add_executable(${name} ${audio_dir}/${name}.cpp)
    target_link_libraries(${name} PRIVATE mavu_pulse_test_support mavu_winv mavu_core
      GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
      MAVU_SOURCE_SOUNDS="${PROJECT_SOURCE_DIR}/resources/sounds")
    add_test(NAME audio.${name}
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/with_pulseaudio.sh $<TARGET_FILE:${name}>)
    set_tests_properties(audio.${name} PROPERTIES LABELS audio TIMEOUT 180)
  endforeach()

  # Phrases spoken by espeak-ng, for the offline recogniser's tests (platform/listening) and
  # its benchmark.
  if(TARGET mavu_platform_listening_sphinx)
    add_library(mavu_spoken_corpus STATIC ${audio_dir}/spoken_corpus.cpp)
    target_include_directories(mavu_spoken_corpus PUBLIC ${audio_dir})
    target_link_libraries(mavu_spoken_corpus PUBLIC PkgConfig::MAVU_AUDIO mavu_platform_listening)
  endif()

  # Spoken replies across a restart of the sound server: the test runs a daemon of its own.
  add_executable(pulse_restart_test ${audio_dir}/pulse_restart_test.cpp)
  target_link_libraries(pulse_restart_test PRIVATE mavu_pulse_test_support mavu_core
    GTest::gtest GTest::gtest_main)
  add_test(NAME audio.pulse_restart_test COMMAND pulse_restart_test)
  set_tests_properties(audio.pulse_restart_test PROPERTIES LABELS audio TIMEOUT 180)

  # One spoken reply through the core's speech output on the real backends.
  add_executable(spoken_reply_test ${audio_dir}/spoken_reply_test.cpp)
  target_link_libraries(spoken_reply_test PRIVATE mavu_pulse_test_support mavu_core
    GTest::gtest GTest::gtest_main)
  add_test(NAME audio.spoken_reply_test
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with_pulseaudio.sh $<TARGET_FILE:spoken_reply_test>)
  set_tests_properties(audio.spoken_reply_test PROPERTIES LABELS audio TIMEOUT 180)

  # The same on PipeWire.
  if(MAVU_PIPEWIRE_PULSE AND MAVU_WIREPLUMBER)
    foreach(name audio_pulse_test audio_playback_test microphone_pulse_test spoken_reply_test)
      add_test(NAME audio_pipewire.${name}
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/with_pipewire.sh $<TARGET_FILE:${name}>)
      # One private PipeWire at a time: several starting together were slow enough for a
      # stream's volume to be read before it took the level just set.
      set_tests_properties(audio_pipewire.${name} PROPERTIES LABELS audio TIMEOUT 180
        RESOURCE_LOCK pipewire)
    endforeach()
    # The restart test restarts a PipeWire of its own: pipewire, wireplumber and pipewire-pulse.
    add_test(NAME audio_pipewire.pulse_restart_test COMMAND pulse_restart_test)
    # Labelled known_fault too: a client that connects to a freshly restarted PipeWire (the
    # program's remade connection, or the test's own player) may see no default sink for
    # seconds (README, PipeWire), so scripts/test.sh runs it on its own and lets it try up to
    # three times.
    set_tests_properties(audio_pipewire.pulse_restart_test PROPERTIES
      LABELS "audio;known_fault" TIMEOUT 180 RESOURCE_LOCK pipewire
      ENVIRONMENT MAVU_SOUND_DAEMON=${PROJECT_SOURCE_DIR}/scripts/pipewire_daemon.sh)
  endif()
endif()
