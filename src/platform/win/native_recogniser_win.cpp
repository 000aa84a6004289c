// The Windows recognisers. The shared recognisers of platform/listening wait for a Windows
// microphone (WASAPI capture) and for a way to start espeak-ng (program_output) before this
// file can build them; until then a Windows build says what it lacks, in the words the Linux
// build uses, and the shell falls back to typed phrases.

#include "platform/native_recogniser.h"

namespace mavu::platform {

std::unique_ptr<Recogniser> make_native_recogniser(RecogniserKind, const NativeRecogniserOptions&) {
    throw NotInThisBuild("this build has no microphone (WASAPI)");
}

std::string build_native_command_model(const std::vector<std::string>&) {
    throw NotInThisBuild("this build has no offline recogniser (pocketsphinx)");
}

}  // namespace mavu::platform
