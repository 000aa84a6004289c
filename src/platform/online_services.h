#pragma once
// Outside services reached over the network. Each call blocks and throws a std::exception
// with the service's error text on failure.

#include <map>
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

class HttpProbe {
  public:
    virtual ~HttpProbe() = default;
    /// One GET request; returns the HTTP status. Throws on no answer within the time-out.
    virtual int get(const std::string& address, double timeout_seconds) = 0;
};

}  // namespace mavu::platform
