/*
 * Every call defined here ends in an exception whose text names the service and the reason.
 * Classes standing for one service build that text once, in their constructor, and throw it
 * unchanged. UnavailableOnline covers several services, so it keeps only the reason and its fail
 * adds the service name on each call.
 */
#include "platform/linux/unavailable.h"

#include <stdexcept>

#include "platform/errors.h"

namespace mavu::linux_backend {

std::string unavailable_text(const std::string& service, const std::string& reason) {
    return service + " is not available: " + reason;
}

void UnavailableInput::fail() const {
    throw std::runtime_error(m_text);
}

void UnavailableSpeech::speak(const std::string&) {
    throw std::runtime_error(m_text);
}

void NoAudioSessions::set_volume(const platform::AudioSession& session, double) {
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

// The recogniser's two calls throw platform::OsError, not the std::runtime_error used elsewhere
// here, because the listening loop reports that type.
platform::Phrase UnavailableRecogniser::listen() {
    throw platform::OsError(m_text);
}

std::string UnavailableRecogniser::recognise(const platform::Phrase&, const std::string&) {
    throw platform::OsError(m_text);
}

void UnavailableOnline::fail(const char* service) const {
    throw std::runtime_error(unavailable_text(service, m_reason));
}

// No return statement is needed in this and the following methods because fail is [[noreturn]]; if
// it could return, control would run off the end of a non-void function.
platform::GeoRecord UnavailableOnline::lookup() {
    fail("the geolocation service");
}

platform::Article UnavailableOnline::lookup(const std::string&) {
    fail("the encyclopedia");
}

std::string UnavailableOnline::translate(const std::string&, const std::string&) {
    fail("the translation service");
}

double UnavailableOnline::download() {
    fail("the speed test");
}

double UnavailableOnline::upload() {
    fail("the speed test");
}

int UnavailableOnline::get(const std::string&, double) {
    fail("the HTTP client");
}

}  // namespace mavu::linux_backend
