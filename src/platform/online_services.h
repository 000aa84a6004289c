#pragma once
// Outside services reached over the network. Each call blocks and throws a std::exception
// with the service's error text on failure.

#include <map>
#include <stdexcept>
#include <string>

namespace mavu::platform {

/// Fields of the IP-geolocation record: ip, hostname, street, postal, housenumber, country,
/// city, state, lat, lng. Missing fields are absent.
using GeoRecord = std::map<std::string, std::string>;

class Geolocation {
  public:
    virtual ~Geolocation() = default;
    virtual GeoRecord lookup() = 0;
};

struct Article {
    std::string summary;
    std::string first_sentence;
};

class Encyclopedia {
  public:
    virtual ~Encyclopedia() = default;
    virtual Article lookup(const std::string& query) = 0;
};

class Translator {
  public:
    virtual ~Translator() = default;
    /// Translates the phrase into the language with the given code ("es", "ru", ...).
    virtual std::string translate(const std::string& code, const std::string& phrase) = 0;
};

class SpeedTest {
  public:
    virtual ~SpeedTest() = default;
    /// Bits per second.
    virtual double download() = 0;
    virtual double upload() = 0;
};

/// No answer came: the connection could not be made (name look-up, refused, time-out while
/// connecting) or the answer did not arrive within the time-out.
class NoAnswer : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class HttpProbe {
  public:
    virtual ~HttpProbe() = default;
    /// One GET request whose answer is discarded; returns the HTTP status, whatever it is.
    /// Throws NoAnswer when no answer came within the time-out, any other std::exception for
    /// other failures of the client.
    virtual int get(const std::string& address, double timeout_seconds) = 0;
};

}  // namespace mavu::platform
