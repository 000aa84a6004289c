#pragma once
// Failure kinds that callers tell apart. Every other failure is a std::runtime_error.

#include <stdexcept>
#include <string>

namespace mavu::platform {

/// An operating-system error (the audio device writes these with a bracketed number:
/// "[Errno -9999] Unanticipated host error").
class OsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The microphone is blocked by the system's privacy settings. The listening loop answers with
/// help to turn it on; the text is the device's own.
class MicrophoneBlocked : public OsError {
  public:
    using OsError::OsError;
};

/// The device ran out of memory. The listening loop answers with the out-of-memory message,
/// whichever layer raised it.
class DeviceOutOfMemory : public OsError {
  public:
    using OsError::OsError;
};

/// The speech-to-text service heard the phrase but could not make words of it.
class SpeechNotRecognised : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The speech-to-text request failed (no connection, service error).
class RequestFailed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The peer closed the connection while a request was under way.
class ConnectionReset : public OsError {
  public:
    using OsError::OsError;
};

/// A connection attempt timed out.
class ConnectionTimedOut : public OsError {
  public:
    using OsError::OsError;
};

/// The phrase source has closed for good (end of a script, end of typed input). Deliberately not
/// a std::exception: no error handler of the assistant catches it, it ends the listening thread.
struct ListenerClosed {};

/// A capture was interrupted (Microphone::interrupt): the user stopped what it was for.
struct CaptureInterrupted : std::runtime_error {
    CaptureInterrupted() : std::runtime_error("the recording was stopped") {}
};

/// A task of the simulated clock is being dropped; unwinds that task's thread. Not a
/// std::exception for the same reason as ListenerClosed.
struct TaskCancelled {};

}  // namespace mavu::platform
