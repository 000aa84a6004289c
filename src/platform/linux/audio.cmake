# The Linux audio backends (espeak-ng speech; PulseAudio sessions, master volume, sound files
# and the microphone), built when MAVU_WITH_PULSEAUDIO is on and the libraries are found.
# Included from src/CMakeLists.txt.

if(MAVU_WITH_PULSEAUDIO)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(MAVU_AUDIO QUIET IMPORTED_TARGET GLOBAL libpulse libpulse-simple sndfile espeak-ng)
    # The backends themselves read only our own WAV files, without libsndfile: it and the six
    # codec libraries it brings would be loaded at every start. The tests and the tool that
    # writes the alarm sounds use it.
    pkg_check_modules(MAVU_AUDIO_BACKEND QUIET IMPORTED_TARGET GLOBAL libpulse libpulse-simple
      espeak-ng)
  endif()
endif()

if(MAVU_AUDIO_FOUND)
  add_library(mavu_platform_linux_audio STATIC
    ${CMAKE_CURRENT_LIST_DIR}/pulse_connection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pulse_playback.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio_sessions_pulse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/master_endpoint_pulse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/speech_espeak.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_player_pulse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/microphone_pulse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio.cpp)
  target_link_libraries(mavu_platform_linux_audio
    PUBLIC mavu_platform mavu_platform_listening PkgConfig::MAVU_AUDIO_BACKEND)

  # The alarm sounds: their generator, and the shipped files where the backend looks for them
  # (share/mavu/sounds beside the folder of the executable, in the build tree and installed).
  add_library(mavu_alarm_sounds STATIC ${PROJECT_SOURCE_DIR}/tools/alarm_sounds.cpp)
  target_include_directories(mavu_alarm_sounds PUBLIC ${PROJECT_SOURCE_DIR}/tools)
  add_executable(make_alarm_sounds ${PROJECT_SOURCE_DIR}/tools/make_alarm_sounds.cpp)
  target_link_libraries(make_alarm_sounds PRIVATE mavu_alarm_sounds PkgConfig::MAVU_AUDIO)
  add_custom_target(alarm_sounds
    COMMAND make_alarm_sounds ${PROJECT_SOURCE_DIR}/resources/sounds
    COMMENT "Writing the alarm sounds into resources/sounds")

  file(GLOB mavu_sound_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/sounds/*.wav)
  foreach(sound ${mavu_sound_files})
    get_filename_component(sound_name ${sound} NAME)
    configure_file(${sound} ${PROJECT_BINARY_DIR}/share/mavu/sounds/${sound_name} COPYONLY)
  endforeach()
  install(FILES ${mavu_sound_files} DESTINATION share/mavu/sounds)
endif()
