#pragma once
// A private connection to the session bus for the desktop portals (xdg-desktop-portal): method
// calls, and requests whose answer comes later as an org.freedesktop.portal.Request Response
// signal. libdbus rather than QtDBus: QtDBus hands signals only to a running Qt event loop,
// which `mavu --console` never has and the window starts after the platform is made.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace mavu::linux_backend {

/// An object path argument ("o").
struct ObjectPath {
    std::string path;
};

/// The values of an a{sv} argument or result the portals use: strings (object paths read as
/// strings) and unsigned numbers.
using PortalValue = std::variant<std::string, std::uint32_t>;
using PortalOptions = std::map<std::string, PortalValue>;

/// One argument of a method call.
using PortalArg =
    std::variant<ObjectPath, std::string, std::int32_t, std::uint32_t, double, PortalOptions>;

/// The answer to a portal request: response 0 is success, 1 the user cancelled, 2 the request
/// ended some other way.
struct PortalAnswer {
    std::uint32_t response = 2;
    PortalOptions results;
};

/// Not thread-safe: its owner serialises the calls.
class PortalBus {
  public:
    static constexpr const char* k_service = "org.freedesktop.portal.Desktop";
    static constexpr const char* k_path = "/org/freedesktop/portal/desktop";

    /// Connects to address, or the session bus when empty. Throws std::runtime_error when
    /// there is no bus.
    explicit PortalBus(const std::string& address = "");
    ~PortalBus();
    PortalBus(const PortalBus&) = delete;
    PortalBus& operator=(const PortalBus&) = delete;

    /// Whether name has an owner now.
    bool has_owner(const std::string& name);
    /// The "version" property of a portal interface on the portal object; throws
    /// std::runtime_error (with the bus's reason) when the portal or the interface is missing.
    std::uint32_t version_of(const std::string& interface);

    /// Calls a method of the portal object and waits for its reply (5 s at most); throws
    /// std::runtime_error with the error's text when it fails.
    void call(const std::string& interface, const std::string& method,
              const std::vector<PortalArg>& args);

    /// A request: the last argument is an a{sv} to which a fresh handle_token is added; waits
    /// for its Response for at most the time, checking stop every tenth of a second. Throws
    /// std::runtime_error when the call fails, the time runs out or stop becomes true.
    PortalAnswer request(const std::string& interface, const std::string& method,
                         std::vector<PortalArg> args, std::chrono::milliseconds within,
                         const std::function<bool()>& stop);

    /// Asks the portal to close a session; errors are ignored (the session may be gone).
    void close_session(const std::string& session);

    /// Starts listening for the Closed signal of a session object.
    void watch_session(const std::string& session);
    /// Whether the watched session was closed by the desktop, now or earlier: reads what has
    /// arrived, waiting up to the time for its Closed signal.
    bool session_closed(const std::string& session,
                        std::chrono::milliseconds wait = std::chrono::milliseconds(0));

    /// A token unique to this connection, for handle_token and session_handle_token.
    std::string next_token();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace mavu::linux_backend
