// The Windows recognisers: no microphone is part of the Windows build yet, so each kind says
// so and the shell falls back to typed phrases.

#include "platform/native_recogniser.h"

namespace mavu::platform {
namespace {

constexpr const char* k_no_microphone = "this build has no microphone on Windows yet";
constexpr const char* k_no_decoder = "this build has no offline recogniser (pocketsphinx)";

}  // namespace

std::unique_ptr<Recogniser> make_native_recogniser(RecogniserKind kind,
                                                   const NativeRecogniserOptions&) {
    switch (kind) {
        case RecogniserKind::Offline:
        case RecogniserKind::Online:
            throw NotInThisBuild(k_no_microphone);
    }
    throw std::invalid_argument("no such recogniser kind");
}

std::string build_native_command_model(const std::vector<std::string>&) {
    throw NotInThisBuild(k_no_decoder);
}

}  // namespace mavu::platform
