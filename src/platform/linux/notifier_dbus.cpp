/*
 * Sends desktop notifications as blocking D-Bus calls and closes them again when asked to. Both
 * public ways of showing one go through notify, which prepares the text and icon and returns the
 * id the service gave, or nothing on failure. show then sleeps and uses that id to close the
 * notification, while post drops it and returns. What the service said about markup is kept after
 * its first good answer, under a mutex, because several threads may share one notifier.
 */
#include "platform/linux/notifier_dbus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

namespace mavu::linux_backend {
namespace {

const QString k_service = QStringLiteral("org.freedesktop.Notifications");
const QString k_path = QStringLiteral("/org/freedesktop/Notifications");
const QString k_interface = QStringLiteral("org.freedesktop.Notifications");
constexpr int k_call_timeout_ms = 5000;

// Qt keeps connections by name and hands back the existing one when a name is used again, whatever
// the address. The atomic counter keeps the names apart, even for notifiers made on several
// threads.
QDBusConnection connect_bus(const std::string& address) {
    if (address.empty()) return QDBusConnection::sessionBus();
    // Each notifier over an explicit address has a connection of its own.
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("mavu-notifier-%1").arg(++serial);
    return QDBusConnection::connectToBus(QString::fromStdString(address), name);
}

// One pass over the original characters, so the & of an entity just written is not escaped again:
// "a<b & c" becomes "a&lt;b &amp; c".
QString escape_markup(const QString& text) {
    QString out;
    for (QChar ch : text) {
        if (ch == '&')
            out += QStringLiteral("&amp;");
        else if (ch == '<')
            out += QStringLiteral("&lt;");
        else if (ch == '>')
            out += QStringLiteral("&gt;");
        else
            out += ch;
    }
    return out;
}

}  // namespace

// The logger and the clock are held by reference and must outlive the notifier.
struct DbusNotifier::Impl {
    platform::Logger& log;
    platform::Clock& clock;
    QDBusConnection bus;
    std::mutex mutex;
    bool capabilities_known = false;
    bool body_markup = false;

    Impl(platform::Logger& l, platform::Clock& c, const std::string& address)
        : log(l), clock(c), bus(connect_bus(address)) {}

    // Blocks the caller for at most k_call_timeout_ms. Failures and timeouts come back as a
    // message of another type than ReplyMessage, so callers test the type before they read
    // arguments.
    QDBusMessage call(const QString& method, const QList<QVariant>& args) {
        auto message = QDBusMessage::createMethodCall(k_service, k_path, k_interface, method);
        message.setArguments(args);
        return bus.call(message, QDBus::Block, k_call_timeout_ms);
    }

    // The lock is held across the call, so threads that arrive during the first query wait for its
    // answer instead of sending their own. A failed query counts as no markup for this
    // notification only: capabilities_known stays false and the next one asks again.
    bool markup_in_bodies() {
        std::lock_guard lock(mutex);
        if (capabilities_known) return body_markup;
        const QDBusMessage reply = call(QStringLiteral("GetCapabilities"), {});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
        body_markup = reply.arguments().first().toStringList().contains("body-markup");
        capabilities_known = true;
        return body_markup;
    }

    // The icon as a file address; empty (the service's default icon) when there is none.
    QString icon_address(const std::string& path) {
        if (path.empty()) return {};
        const QFileInfo file(QString::fromStdString(path));
        if (!file.isFile()) {
            log.debug("notification icon " + path + " not found; the default icon is used");
            return {};
        }
        return QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
    }
};

DbusNotifier::DbusNotifier(platform::Logger& log, platform::Clock& clock,
                           const std::string& bus_address)
    : m_impl(std::make_unique<Impl>(log, clock, bus_address)) {}

// Defined here, where Impl is complete; unique_ptr cannot delete the type that the header only
// declares.
DbusNotifier::~DbusNotifier() = default;

bool DbusNotifier::service_available(std::string* why) {
    auto& bus = m_impl->bus;
    if (!bus.isConnected()) {
        if (why) *why = "no D-Bus session bus (" + bus.lastError().message().toStdString() + ")";
        return false;
    }
    auto* names = bus.interface();
    if (names->isServiceRegistered(k_service)) return true;
    // A service that is not running still counts if the bus can start it on the first call. why is
    // left untouched when the answer is yes.
    if (names->activatableServiceNames().value().contains(k_service)) return true;
    if (why) *why = "no notification service on the D-Bus session bus";
    return false;
}

std::optional<uint> DbusNotifier::notify(const std::string& title, const std::string& message,
                                         const std::string& icon_path, int duration) {
    auto& i = *m_impl;
    QString body = message == "\n" ? QString() : QString::fromStdString(message);
    if (!i.bus.isConnected()) {
        i.log.debug("notification \"" + title + "\" not shown: no D-Bus session bus");
        return std::nullopt;
    }
    // Comes after the connection check because it may query the bus. Only the body is escaped; the
    // title goes out as it is.
    if (i.markup_in_bodies()) body = escape_markup(body);
    // The uint(0) asks for a new notification rather than the replacement of an earlier one. The
    // expiry is in milliseconds, so 5 seconds go out as 5000, and 0 asks the service not to expire
    // it.
    const QDBusMessage reply =
        i.call(QStringLiteral("Notify"), {QStringLiteral("Mavu"), uint(0),
                                          i.icon_address(icon_path), QString::fromStdString(title),
                                          body, QStringList(), QVariantMap(), duration * 1000});
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        return reply.arguments().first().toUInt();
    i.log.debug("notification \"" + title + "\" not shown: " + reply.errorMessage().toStdString());
    return std::nullopt;
}

void DbusNotifier::post(const std::string& title, const std::string& message, int seconds) {
    notify(title, message, "", std::max(0, seconds));
}

void DbusNotifier::show(const std::string& title, const std::string& message,
                        const std::string& icon_path, int seconds) {
    auto& i = *m_impl;
    // A negative duration becomes 0, so neither the expiry nor the sleep gets a negative number.
    const int duration = std::max(0, seconds);
    const std::optional<uint> id = notify(title, message, icon_path, duration);
    i.clock.sleep(duration);
    // A service that has let it expire already answers with an error, which changes nothing.
    if (id) i.call(QStringLiteral("CloseNotification"), {QVariant(*id)});
}

}  // namespace mavu::linux_backend
