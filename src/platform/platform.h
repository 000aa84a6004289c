#pragma once
// The set of services one backend provides. The assistant reaches the operating system and the
// outside world only through these.

#include "platform/audio_sessions.h"
#include "platform/battery.h"
#include "platform/brightness.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/logger.h"
#include "platform/master_endpoint.h"
#include "platform/notifier.h"
#include "platform/online_services.h"
#include "platform/processes.h"
#include "platform/random.h"
#include "platform/recogniser.h"
#include "platform/rule_report.h"
#include "platform/sound_player.h"
#include "platform/speech_engine.h"
#include "platform/status_display.h"

namespace mavu::platform {

/// Non-owning view of one backend's services; every pointer is set except the optional ones.
struct Platform {
    Clock* clock = nullptr;
    Random* random = nullptr;
    Logger* log = nullptr;
    StatusDisplay* display = nullptr;
    Recogniser* recogniser = nullptr;
    SpeechEngine* speech = nullptr;
    AudioSessions* sessions = nullptr;
    MasterEndpoint* endpoint = nullptr;
    Input* input = nullptr;
    Notifier* notifier = nullptr;
    Browser* browser = nullptr;
    Processes* processes = nullptr;
    SoundPlayer* sound = nullptr;
    Battery* battery = nullptr;
    Brightness* brightness = nullptr;
    Geolocation* geolocation = nullptr;
    Encyclopedia* encyclopedia = nullptr;
    Translator* translator = nullptr;
    SpeedTest* speed_test = nullptr;
    HttpProbe* http = nullptr;
    FileSystem* files = nullptr;
    ShortcutWriter* shortcuts = nullptr;
    WindowSearch* windows = nullptr;
    /// Optional: where the rule lists report the rules that act.
    RuleReport* rules = nullptr;
};

}  // namespace mavu::platform
