#include "platform/unavailable.h"

#include <stdexcept>

#include "platform/errors.h"

namespace mavu::platform {

// For example, "speech" and "no engine" give "speech is not available: no engine".
std::string unavailable_text(const std::string& service, const std::string& reason) {
    return service + " is not available: " + reason;
}

// Declared noreturn, as are the other fail helpers, which is why methods that must return a value
// can end with a call to it. A helper that could return would leave them without a result.
void UnavailableInput::fail() const {
    throw std::runtime_error(m_text);
}

void UnavailableSpeech::speak(const std::string&) {
    throw std::runtime_error(m_text);
}

// The message is built per call, because it names the session that was asked for.
void NoAudioSessions::set_volume(const AudioSession& session, double) {
    throw std::runtime_error(
        unavailable_text("the audio session " + session.name, "there are no audio sessions"));
}

double UnavailableEndpoint::level_db() {
    throw std::runtime_error(m_text);
}

void UnavailableEndpoint::set_level_db(double) {
    throw std::runtime_error(m_text);
}

void UnavailableSound::play(const std::string&) {
    throw std::runtime_error(m_text);
}

// Both recogniser calls throw OsError and not a bare runtime_error, since the listening loop
// reports that type. Changing the type here changes how the loop reacts.
Phrase UnavailableRecogniser::listen() {
    throw OsError(m_text);
}

std::string UnavailableRecogniser::recognise(const Phrase&, const std::string&) {
    throw OsError(m_text);
}

// One object serves several interfaces, so the caller passes the name that tells them apart in the
// message.
void UnavailableOnline::fail(const char* service) const {
    throw std::runtime_error(unavailable_text(service, m_reason));
}

GeoRecord UnavailableOnline::lookup() {
    fail("the geolocation service");
}

Article UnavailableOnline::lookup(const std::string&) {
    fail("the encyclopedia");
}

std::string UnavailableOnline::translate(const std::string&, const std::string&) {
    fail("the translation service");
}

double UnavailableOnline::download() {
    fail("the speed test");
}

// Shares its name with download, so the message does not tell which direction was asked for.
double UnavailableOnline::upload() {
    fail("the speed test");
}

int UnavailableOnline::get(const std::string&, double) {
    fail("the HTTP client");
}

void UnavailableNotifier::show(const std::string&, const std::string&, const std::string&, int) {
    throw std::runtime_error(m_text);
}

void UnavailableBrowser::open(const std::string&) {
    throw std::runtime_error(m_text);
}

int UnavailableProcesses::run(Via, const std::string&, Wait) {
    throw std::runtime_error(m_text);
}

std::optional<BatteryState> UnavailableBattery::read() {
    throw std::runtime_error(m_text);
}

int UnavailableBrightness::current() {
    throw std::runtime_error(m_text);
}

void UnavailableBrightness::fade_to(int) {
    throw std::runtime_error(m_text);
}

void UnavailableFiles::fail(const char* service) const {
    throw std::runtime_error(unavailable_text(service, m_reason));
}

std::optional<std::string> UnavailableFiles::environment(const std::string&) {
    fail("the environment");
}

std::string UnavailableFiles::working_directory() {
    fail("the working directory");
}

// Returns a reference, but since fail never comes back no profile object has to exist.
const DiscoveryProfile& UnavailableFiles::discovery_profile() {
    fail("the file system");
}

// Throws before the visitor is called even once, so a caller cannot mistake this for an empty
// directory.
void UnavailableFiles::walk(const std::string&, const std::function<void(const WalkEntry&)>&) {
    fail("the file system");
}

// Named apart from the file system, so a failed shortcut can be told from a failed scan in the
// message.
void UnavailableFiles::write(const std::string&, const std::string&) {
    fail("shortcut files");
}

}  // namespace mavu::platform
