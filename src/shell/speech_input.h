#pragma once
// Where the desktop assistant's phrases come from: the microphone with the offline recogniser
// (the default), the microphone with an online transcription service, or lines typed on
// standard input. A recogniser that cannot start is reported once and typed lines take over.

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "core/settings.h"
#include "platform/logger.h"
#include "platform/recogniser.h"

namespace mavu {

/// The names the --recogniser option and the setting accept.
inline constexpr const char* k_recognisers[] = {"offline", "online", "typed"};

/// The recogniser of the given kind. When it cannot start (no model, no microphone, a kind
/// this build lacks), says why on err and in the log, once, and returns typed lines from in.
std::unique_ptr<platform::Recogniser> make_recogniser(const Settings& settings, std::istream& in,
                                                      std::ostream& err, platform::Logger& log);

/// Builds the offline recogniser's command model from the rule lists into its cache folder,
/// whether or not it is current. Returns 0, or 1 with the reason on err.
int build_language_model(std::ostream& out, std::ostream& err);

/// Trains the offline recogniser from the recordings of the prompts in the folder. Returns 0,
/// or 1 with the reason on err (the previous profile stays).
int train_voice_from_folder(const std::string& folder, std::ostream& out, std::ostream& err);

}  // namespace mavu
