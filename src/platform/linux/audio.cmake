# The Linux audio backends (espeak-ng speech; PulseAudio sessions, master volume and sound
# files), built when MAVU_WITH_PULSEAUDIO is on and the libraries are found. Included from
# src/CMakeLists.txt.

if(MAVU_WITH_PULSEAUDIO)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(MAVU_AUDIO QUIET IMPORTED_TARGET GLOBAL libpulse libpulse-simple sndfile espeak-ng)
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
    ${CMAKE_CURRENT_LIST_DIR}/voice_activity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/microphone_pulse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/audio.cpp)
  target_link_libraries(mavu_platform_linux_audio PUBLIC mavu_platform PkgConfig::MAVU_AUDIO)

  # Offline speech-to-text: pocketsphinx with its general English model, biased toward the
  # commands by a language model built from the rule texts.
  # Plain variables, not an imported target: Debian's pocketsphinx.pc names an include folder
  # that does not exist, which an imported target refuses.
  pkg_check_modules(MAVU_SPHINX QUIET pocketsphinx sphinxbase)
  if(MAVU_SPHINX_FOUND)
    pkg_get_variable(MAVU_SPHINX_MODEL_DIR pocketsphinx modeldir)
    add_library(mavu_platform_linux_sphinx STATIC
      ${CMAKE_CURRENT_LIST_DIR}/arpa_model.cpp
      ${CMAKE_CURRENT_LIST_DIR}/command_model.cpp
      ${CMAKE_CURRENT_LIST_DIR}/recogniser_sphinx.cpp)
    set(mavu_sphinx_includes)
    foreach(dir ${MAVU_SPHINX_INCLUDE_DIRS})
      if(EXISTS ${dir})
        list(APPEND mavu_sphinx_includes ${dir})
      endif()
    endforeach()
    target_include_directories(mavu_platform_linux_sphinx SYSTEM PRIVATE ${mavu_sphinx_includes})
    # sphinxbase.pc also names its audio capture library, which the microphone backend does not
    # use: leaving it out keeps it (and its sound libraries) out of the program's memory.
    set(mavu_sphinx_libraries ${MAVU_SPHINX_LINK_LIBRARIES})
    list(FILTER mavu_sphinx_libraries EXCLUDE REGEX "sphinxad")
    target_link_libraries(mavu_platform_linux_sphinx
      PUBLIC mavu_platform_linux_audio mavu_base
      PRIVATE mavu_platform_os ${mavu_sphinx_libraries})
    target_compile_definitions(mavu_platform_linux_sphinx
      PRIVATE MAVU_SPHINX_MODEL_DIR="${MAVU_SPHINX_MODEL_DIR}")
  endif()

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
