# Linux: the Qt window and tray, the desktop backends (X11, D-Bus, sysfs, logind), PulseAudio
# and espeak-ng, and the network clients over libcurl. Each is an option; a build without one
# says so where it would have been used.
option(MAVU_WITH_QT "The Qt window, splash screen and tray icon" ON)
option(MAVU_WITH_CURL "The clients of outside services over libcurl" ON)
option(MAVU_WITH_DESKTOP "Linux desktop backends (X11 input and windows, D-Bus notifications, sysfs) and --console" ON)
option(MAVU_WITH_PULSEAUDIO "Build the Linux audio backends where PulseAudio, espeak-ng and libsndfile are found" ON)
if(MAVU_WITH_DESKTOP AND NOT (MAVU_WITH_QT AND MAVU_WITH_CURL))
  message(FATAL_ERROR "MAVU_WITH_DESKTOP needs MAVU_WITH_QT (D-Bus) and MAVU_WITH_CURL")
endif()

find_package(CLI11 CONFIG REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(Boost 1.74 REQUIRED)
if(MAVU_WITH_QT)
  find_package(Qt5 REQUIRED COMPONENTS Widgets)
endif()
if(MAVU_WITH_CURL)
  find_package(CURL REQUIRED)
endif()
if(MAVU_WITH_DESKTOP)
  find_package(X11 REQUIRED COMPONENTS Xtst)
  find_package(Qt5 REQUIRED COMPONENTS Core DBus)
endif()
