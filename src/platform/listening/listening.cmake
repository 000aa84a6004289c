# The listening code every system shares: the voice-activity detector that cuts phrases out of
# a microphone's audio, the command model's corpus and ARPA writer, the file forms
# voice training reads and writes, the online recogniser (a
# microphone and the transcription client) and, where pocketsphinx is found, the offline
# decoder. A system's backend adds only its microphone. Included from src/CMakeLists.txt.

add_library(mavu_platform_listening STATIC
  ${CMAKE_CURRENT_LIST_DIR}/voice_activity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/phrase_capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arpa_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resample.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_bytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wav_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mixture_weights.cpp
  ${CMAKE_CURRENT_LIST_DIR}/played_audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/echo_canceller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/noise_cleaning.cpp)
target_link_libraries(mavu_platform_listening PUBLIC mavu_platform)

# The assistant's own sound out of the microphone, and noise out of phrases before decoding:
# webrtc-audio-processing's echo canceller and noise suppressor where it is found; without it
# the microphone only holds phrases back while the assistant plays.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(MAVU_WEBRTC_APM QUIET webrtc-audio-processing)
endif()
if(MAVU_WEBRTC_APM_FOUND)
  target_sources(mavu_platform_listening PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/echo_canceller_webrtc.cpp)
  # Its headers are not warning-clean: included as a system's.
  target_include_directories(mavu_platform_listening SYSTEM PRIVATE
    ${MAVU_WEBRTC_APM_INCLUDE_DIRS})
  target_compile_options(mavu_platform_listening PRIVATE ${MAVU_WEBRTC_APM_CFLAGS_OTHER})
  target_link_libraries(mavu_platform_listening PRIVATE ${MAVU_WEBRTC_APM_LINK_LIBRARIES})
else()
  target_sources(mavu_platform_listening PRIVATE ${CMAKE_CURRENT_LIST_DIR}/echo_canceller_none.cpp)
endif()
# The online recogniser needs the transcription client (over libcurl today).
if(TARGET mavu_platform_net)
  target_sources(mavu_platform_listening PRIVATE ${CMAKE_CURRENT_LIST_DIR}/recogniser_online.cpp)
  target_link_libraries(mavu_platform_listening PUBLIC mavu_platform_net)
endif()
# Starting another program (espeak-ng for the command model's pronunciations) is the system's
# own: each system's file implements program_output.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_sources(mavu_platform_listening PRIVATE
    ${PROJECT_SOURCE_DIR}/src/platform/linux/program_output_posix.cpp)
endif()

# Offline speech-to-text: pocketsphinx with its general English model, biased toward the
# commands by a language model built from the rule texts, and adapted to the user's voice.
# Plain variables, not an imported target: Debian's pocketsphinx.pc names an include folder
# that does not exist, which an imported target refuses.
if(PKG_CONFIG_FOUND)
  pkg_check_modules(MAVU_SPHINX QUIET pocketsphinx sphinxbase)
endif()
if(MAVU_SPHINX_FOUND)
  pkg_get_variable(MAVU_SPHINX_MODEL_DIR pocketsphinx modeldir)
  add_library(mavu_platform_listening_sphinx STATIC
    ${CMAKE_CURRENT_LIST_DIR}/command_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recogniser_sphinx.cpp
    ${CMAKE_CURRENT_LIST_DIR}/voice_training.cpp)
  set(mavu_sphinx_includes)
  foreach(dir ${MAVU_SPHINX_INCLUDE_DIRS})
    if(EXISTS ${dir})
      list(APPEND mavu_sphinx_includes ${dir})
    endif()
  endforeach()
  target_include_directories(mavu_platform_listening_sphinx SYSTEM PRIVATE ${mavu_sphinx_includes})
  # sphinxbase.pc also names its audio capture library, which the microphone backends do not
  # use: leaving it out keeps it (and its sound libraries) out of the program's memory.
  set(mavu_sphinx_libraries ${MAVU_SPHINX_LINK_LIBRARIES})
  list(FILTER mavu_sphinx_libraries EXCLUDE REGEX "sphinxad")
  target_link_libraries(mavu_platform_listening_sphinx
    PUBLIC mavu_platform_listening mavu_base
    PRIVATE mavu_platform_os ${mavu_sphinx_libraries})
  target_compile_definitions(mavu_platform_listening_sphinx
    PRIVATE MAVU_SPHINX_MODEL_DIR="${MAVU_SPHINX_MODEL_DIR}")
endif()
