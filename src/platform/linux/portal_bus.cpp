/*
 * Makes blocking calls to the desktop portal over a libdbus connection and sorts the signals that
 * answer them later. Arguments are written by append and sent mostly through Impl::send, which
 * also learns the portal's unique name; Impl::take accepts signals from that name alone and files
 * them in answers or closed. request and session_closed pump the connection themselves, so signals
 * are sorted only while one of them runs. A session has to be watched before its Closed signal is
 * noted.
 */
#include "platform/linux/portal_bus.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <stdexcept>

namespace mavu::linux_backend {
namespace {

constexpr int k_call_timeout_ms = 5000;
// The longest single read while a request waits, and so the longest delay before stop is asked
// again.
constexpr int k_poll_ms = 100;
const std::string k_request_interface = "org.freedesktop.portal.Request";
const std::string k_session_interface = "org.freedesktop.portal.Session";

// Frees the error on every way out, exceptions included. libdbus needs the struct initialised
// before it is passed in; text() falls back to the error's name when it has no message.
struct Error {
    DBusError e;
    Error() { dbus_error_init(&e); }
    ~Error() { dbus_error_free(&e); }
    bool set() const { return dbus_error_is_set(&e); }
    std::string text() const { return set() ? std::string(e.message ? e.message : e.name) : ""; }
};

// Owns one reference to a message. Null is accepted, so the result of a failed call can be wrapped
// directly; copying is off because each copy would drop the same reference.
struct Message {
    DBusMessage* m = nullptr;
    explicit Message(DBusMessage* message = nullptr) : m(message) {}
    ~Message() {
        if (m) dbus_message_unref(m);
    }
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
};

void append_options(DBusMessageIter& into, const PortalOptions& options) {
    DBusMessageIter array;
    // The element type is spelled out because an empty map still has to be sent as a{sv}.
    dbus_message_iter_open_container(&into, DBUS_TYPE_ARRAY, "{sv}", &array);
    for (const auto& [key, value] : options) {
        DBusMessageIter entry, variant;
        dbus_message_iter_open_container(&array, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        const char* k = key.c_str();
        // libdbus takes the address of the value, which for a string means the address of a char
        // pointer, hence the local variable.
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &k);
        if (const auto* s = std::get_if<std::string>(&value)) {
            dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
            const char* v = s->c_str();
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &v);
        } else {
            dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "u", &variant);
            const dbus_uint32_t v = std::get<std::uint32_t>(value);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, &v);
        }
        // Containers close in the reverse order of opening: variant, entry, and after the loop the
        // array.
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&array, &entry);
    }
    dbus_message_iter_close_container(&into, &array);
}

// The type held in each variant decides the D-Bus type on the wire, so callers must pick it
// exactly: std::uint32_t(1) is sent as "u", std::int32_t(1) as "i". Order is kept, since D-Bus
// arguments are matched by position.
void append(DBusMessage* message, const std::vector<PortalArg>& args) {
    DBusMessageIter it;
    dbus_message_iter_init_append(message, &it);
    for (const auto& arg : args) {
        if (const auto* o = std::get_if<ObjectPath>(&arg)) {
            const char* v = o->path.c_str();
            dbus_message_iter_append_basic(&it, DBUS_TYPE_OBJECT_PATH, &v);
        } else if (const auto* s = std::get_if<std::string>(&arg)) {
            const char* v = s->c_str();
            dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &v);
        } else if (const auto* i = std::get_if<std::int32_t>(&arg)) {
            const dbus_int32_t v = *i;
            dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &v);
        } else if (const auto* u = std::get_if<std::uint32_t>(&arg)) {
            const dbus_uint32_t v = *u;
            dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &v);
        } else if (const auto* d = std::get_if<double>(&arg)) {
            const double v = *d;
            dbus_message_iter_append_basic(&it, DBUS_TYPE_DOUBLE, &v);
        } else {
            append_options(it, std::get<PortalOptions>(arg));
        }
    }
}

// The strings, object paths and unsigned numbers of an a{sv}; values of other types are left
// out, since no request of ours reads them.
PortalOptions read_options(DBusMessageIter& it) {
    PortalOptions out;
    // Results that are missing or of another type read as an empty map, not as an error.
    if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY) return out;
    DBusMessageIter array;
    dbus_message_iter_recurse(&it, &array);
    // Past the last entry the type is DBUS_TYPE_INVALID, which ends the loop. The step forward is
    // in the loop header, so a skipped entry still advances.
    for (; dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&array)) {
        DBusMessageIter entry, variant;
        dbus_message_iter_recurse(&array, &entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        dbus_message_iter_next(&entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) continue;
        dbus_message_iter_recurse(&entry, &variant);
        const int type = dbus_message_iter_get_arg_type(&variant);
        if (type == DBUS_TYPE_STRING || type == DBUS_TYPE_OBJECT_PATH) {
            const char* v = nullptr;
            dbus_message_iter_get_basic(&variant, &v);
            // The text belongs to the message, so it is copied to outlive it.
            out[key] = std::string(v);
        } else if (type == DBUS_TYPE_UINT32) {
            dbus_uint32_t v = 0;
            dbus_message_iter_get_basic(&variant, &v);
            out[key] = std::uint32_t(v);
        }
    }
    return out;
}

}  // namespace

struct PortalBus::Impl {
    DBusConnection* bus = nullptr;
    // Raised before use, so the first token is "mavu1" and none repeats until the counter wraps.
    unsigned tokens = 0;
    bool listening = false;  // for the Response of every request
    // Session paths. Nothing is removed from closed, so a session once seen closed stays closed.
    std::set<std::string> watched, closed;
    // The portal's unique name, from its replies: signals from anyone else are not its own.
    std::string portal;
    // Responses that arrived while another request was awaited, by request path.
    std::map<std::string, PortalAnswer> answers;

    explicit Impl(const std::string& address) {
        dbus_threads_init_default();
        Error error;
        if (address.empty()) {
            bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error.e);
        } else {
            bus = dbus_connection_open_private(address.c_str(), &error.e);
            // dbus_bus_get_private registers by itself; a connection opened by address must do so
            // here before the bus will carry its messages.
            if (bus && !dbus_bus_register(bus, &error.e)) {
                // A private connection has to be closed before its last reference is dropped.
                dbus_connection_close(bus);
                dbus_connection_unref(bus);
                bus = nullptr;
            }
        }
        // A throw here skips ~Impl, which is why the failed registration above cleans up after
        // itself.
        if (!bus) throw std::runtime_error("no D-Bus session bus (" + error.text() + ")");
        // libdbus would otherwise end the whole process when a connection made by
        // dbus_bus_get_private is lost.
        dbus_connection_set_exit_on_disconnect(bus, FALSE);
    }

    ~Impl() {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }

    // Sends and waits for the reply; throws with the error's text.
    DBusMessage* send(DBusMessage* message) {
        Error error;
        // Signals that arrive during this wait stay in the connection's queue until drain. An
        // error reply gives null and fills error.
        DBusMessage* reply =
            dbus_connection_send_with_reply_and_block(bus, message, k_call_timeout_ms, &error.e);
        if (!reply) throw std::runtime_error(error.text());
        // Calls go to a well-known name, but replies and signals carry the unique one, such as
        // ":1.42". Taking it from each reply follows a portal that was restarted.
        if (const char* sender = dbus_message_get_sender(reply)) portal = sender;
        return reply;
    }

    void add_match(const std::string& rule) {
        Error error;
        // Passing an error makes this wait for the bus to confirm, so the rule is in force on
        // return.
        dbus_bus_add_match(bus, rule.c_str(), &error.e);
        if (error.set())
            throw std::runtime_error("cannot listen for the portal's answers: " + error.text());
    }

    // Sorts one arrived message: a Response is kept by its request path, a Closed noted.
    void take(DBusMessage* m) {
        if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_SIGNAL) return;
        const char* path = dbus_message_get_path(m);
        const char* sender = dbus_message_get_sender(m);
        // Until the first reply the name is empty and signals are dropped. A Response that
        // overtakes that reply is still kept: it is queued, and request drains only after send has
        // set the name.
        if (!path || !sender || portal.empty() || sender != portal) return;
        if (dbus_message_is_signal(m, k_request_interface.c_str(), "Response")) {
            DBusMessageIter it;
            PortalAnswer answer;
            if (dbus_message_iter_init(m, &it) &&
                dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_UINT32) {
                dbus_uint32_t code = 2;
                dbus_message_iter_get_basic(&it, &code);
                answer.response = code;
                dbus_message_iter_next(&it);
                answer.results = read_options(it);
            }
            // A Response without a readable code is filed too, with response 2, so its request
            // ends instead of waiting out its time.
            answers[path] = answer;
        } else if (dbus_message_is_signal(m, k_session_interface.c_str(), "Closed") &&
                   watched.count(path)) {
            closed.insert(path);
        }
    }

    void drain() {
        // A popped message is ours to release.
        while (DBusMessage* m = dbus_connection_pop_message(bus)) {
            take(m);
            dbus_message_unref(m);
        }
    }

    // Reads for up to ms milliseconds; false when the connection is gone.
    bool read(int ms) {
        const bool open = dbus_connection_read_write(bus, ms);
        // Done even when the connection is gone, so that what arrived before the loss is still
        // sorted.
        drain();
        return open;
    }
};

PortalBus::PortalBus(const std::string& address) : m_impl(std::make_unique<Impl>(address)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
PortalBus::~PortalBus() = default;

std::string PortalBus::next_token() {
    return "mavu" + std::to_string(++m_impl->tokens);
}

bool PortalBus::has_owner(const std::string& name) {
    Error error;
    // A failed lookup also returns false; the error is dropped.
    return dbus_bus_name_has_owner(m_impl->bus, name.c_str(), &error.e);
}

std::uint32_t PortalBus::version_of(const std::string& interface) {
    Message call(
        dbus_message_new_method_call(k_service, k_path, "org.freedesktop.DBus.Properties", "Get"));
    append(call.m, {interface, std::string("version")});
    Message reply(m_impl->send(call.m));
    DBusMessageIter it, variant;
    if (!dbus_message_iter_init(reply.m, &it) ||
        dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_VARIANT)
        throw std::runtime_error("the portal's version of " + interface + " is not a number");
    // Properties.Get wraps the value in a variant, so the number is one level down.
    dbus_message_iter_recurse(&it, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_UINT32)
        throw std::runtime_error("the portal's version of " + interface + " is not a number");
    dbus_uint32_t version = 0;
    dbus_message_iter_get_basic(&variant, &version);
    return version;
}

void PortalBus::call(const std::string& interface, const std::string& method,
                     const std::vector<PortalArg>& args) {
    Message call(
        dbus_message_new_method_call(k_service, k_path, interface.c_str(), method.c_str()));
    append(call.m, args);
    // The reply's content is not used; holding it releases it, and a failure has already thrown
    // from send.
    Message reply(m_impl->send(call.m));
}

PortalAnswer PortalBus::request(const std::string& interface, const std::string& method,
                                std::vector<PortalArg> args, std::chrono::milliseconds within,
                                const std::function<bool()>& stop) {
    auto& i = *m_impl;
    // The answer may come before the call's own reply: listen first, on every request path.
    if (!i.listening)
        i.add_match("type='signal',interface='" + k_request_interface + "',member='Response'");
    // Set only after add_match returned: if that throws, the next request tries again.
    i.listening = true;
    // Throws std::bad_variant_access when the last argument is not a PortalOptions; args must not
    // be empty. It is our own copy, so the caller's map does not gain the token.
    auto& options = std::get<PortalOptions>(args.back());
    options["handle_token"] = next_token();

    Message call(
        dbus_message_new_method_call(k_service, k_path, interface.c_str(), method.c_str()));
    append(call.m, args);
    Message reply(i.send(call.m));
    const char* handle = nullptr;
    if (!dbus_message_get_args(reply.m, nullptr, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID))
        throw std::runtime_error("the portal's " + method + " gave no request handle");
    const std::string path = handle;

    // The time runs from the call's reply, so the call itself, up to 5 s, comes on top. A steady
    // clock ignores changes of the system time.
    const auto until = std::chrono::steady_clock::now() + within;
    for (;;) {
        // Drained before any read, because the Response may already be queued from the call above
        // and a read would then wait for nothing.
        i.drain();
        if (auto found = i.answers.find(path); found != i.answers.end()) {
            PortalAnswer answer = found->second;
            i.answers.erase(found);
            return answer;
        }
        // Checked after the answers, so an answer already here wins over a stop or a timeout.
        if (stop && stop()) throw std::runtime_error("stopped while waiting for the desktop");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw std::runtime_error("the desktop did not answer " + method + " within " +
                                     std::to_string(within.count() / 1000) + " s");
        // With 250 ms allowed and a silent bus, the reads last about 100, 100 and 50 ms.
        if (!i.read(static_cast<int>(std::min<long long>(left.count(), k_poll_ms))))
            throw std::runtime_error("the session bus went away");
    }
}

void PortalBus::close_session(const std::string& session) {
    Message call(dbus_message_new_method_call(k_service, session.c_str(),
                                              k_session_interface.c_str(), "Close"));
    Error error;
    // Bypasses send, which would throw on an error reply. The reply may be null here.
    Message reply(dbus_connection_send_with_reply_and_block(m_impl->bus, call.m, k_call_timeout_ms,
                                                            &error.e));
}

void PortalBus::watch_session(const std::string& session) {
    m_impl->add_match("type='signal',interface='" + k_session_interface +
                      "',member='Closed',path='" + session + "'");
    // The path is in the match rule, so each session needs its own call; take ignores Closed for
    // paths not in this set.
    m_impl->watched.insert(session);
}

bool PortalBus::session_closed(const std::string& session, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Measured before the read, so a wait of 0 still reads once before returning false. A read
        // that ends early on some other message goes round again with the time left.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        // The floor of 0 matters: libdbus takes -1 as no time limit. A lost connection counts as
        // closed, since no Closed signal could arrive on it.
        if (!m_impl->read(static_cast<int>(std::max<long long>(0, left.count())))) return true;
        if (m_impl->closed.count(session)) return true;
        if (left.count() <= 0) return false;
    }
}

}  // namespace mavu::linux_backend
