// A stand-in for the desktop's RemoteDesktop portal (org.freedesktop.portal.RemoteDesktop,
// version 1) on the session bus of the environment, for the input tests. It answers as the
// documented interface does: each request returns its handle
// (/org/freedesktop/portal/desktop/request/SENDER/TOKEN) and answers with a Response signal
// there; a session lives at /org/freedesktop/portal/desktop/session/SENDER/TOKEN. It checks
// each call's signature and prints one line per call on standard output:
//   ready
//   create | select<TAB>TYPES | start
//   keycode<TAB>CODE<TAB>STATE | keysym<TAB>KEYSYM<TAB>STATE
//   axis<TAB>AXIS<TAB>STEPS | motion<TAB>DX<TAB>DY
//   close                       (the program closed its session)
//   closed                      (the stand-in closed it, as a desktop does)
// The argument says how the desktop behaves:
//   allow       every request succeeds, with keyboard and pointer
//   refuse      the user cancels the Start dialog (response 1)
//   end         the Start request ends otherwise (response 2)
//   close       the session is closed by the desktop (the Closed signal) 0.2 s after Start
//   spoof       as allow, but 0.2 s after Start another client of the bus sends a Closed
//               signal for the session (prints "spoofed")
//   early       as allow, but each Response is sent before the call's reply
//   keyboard    as allow, but only the keyboard is granted
//   no-remote   the portal has no RemoteDesktop interface
// With a second argument "kde" it also owns the KDE implementation's bus name.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>

namespace {

const QString k_path = "/org/freedesktop/portal/desktop";
const QString k_remote = "org.freedesktop.portal.RemoteDesktop";

void print(const QStringList& fields) {
    std::printf("%s\n", fields.join('\t').toUtf8().constData());
    std::fflush(stdout);
}

class Portal final : public QDBusVirtualObject {
  public:
    // other: a second connection to the bus, another client than the portal.
    Portal(QString mode, QDBusConnection other) : m_mode(std::move(mode)), m_other(other) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (m.path().startsWith(k_path + "/session/")) return session_call(m, bus);
        if (m.path() != k_path) return false;
        if (m.interface() == "org.freedesktop.DBus.Properties" && m.member() == "Get")
            return property(m, bus);
        if (m.interface() != k_remote || m_mode == "no-remote") return false;
        const QString& name = m.member();
        if (name == "CreateSession") return create(m, bus);
        if (name == "SelectDevices") return select(m, bus);
        if (name == "Start") return start(m, bus);
        if (name == "NotifyKeyboardKeycode") return notify(m, bus, "oa{sv}iu", "keycode");
        if (name == "NotifyKeyboardKeysym") return notify(m, bus, "oa{sv}iu", "keysym");
        if (name == "NotifyPointerAxisDiscrete") return notify(m, bus, "oa{sv}ui", "axis");
        if (name == "NotifyPointerMotion") return notify(m, bus, "oa{sv}dd", "motion");
        return false;
    }

  private:
    static QString sender_part(const QDBusMessage& m) {
        return m.service().mid(1).replace('.', '_');
    }

    bool wrong_signature(const QDBusMessage& m, const QDBusConnection& bus, const QString& want) {
        if (m.signature() == want) return false;
        bus.send(m.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs",
                                    "expected (" + want + "), got (" + m.signature() + ")"));
        return true;
    }

    // Replies with the request's handle and answers there.
    void answer(const QDBusMessage& m, const QDBusConnection& bus, uint response,
                const QVariantMap& results) {
        const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().last());
        const QString handle =
            k_path + "/request/" + sender_part(m) + "/" + options.value("handle_token").toString();
        auto signal =
            QDBusMessage::createSignal(handle, "org.freedesktop.portal.Request", "Response");
        signal << response << results;
        const auto reply = m.createReply(QVariant::fromValue(QDBusObjectPath(handle)));
        if (m_mode == "early") bus.send(signal);
        bus.send(reply);
        if (m_mode != "early") bus.send(signal);
    }

    bool property(const QDBusMessage& m, const QDBusConnection& bus) {
        const auto args = m.arguments();
        if (m_mode == "no-remote" || args.size() != 2 || args[0].toString() != k_remote) {
            bus.send(m.createErrorReply("org.freedesktop.DBus.Error.UnknownInterface",
                                        "No such interface"));
            return true;
        }
        bus.send(m.createReply(QVariant::fromValue(QDBusVariant(QVariant(uint(1))))));
        return true;
    }

    bool create(const QDBusMessage& m, const QDBusConnection& bus) {
        if (wrong_signature(m, bus, "a{sv}")) return true;
        const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments()[0]);
        const QString session = k_path + "/session/" + sender_part(m) + "/" +
                                options.value("session_handle_token").toString();
        m_sessions.insert(session);
        print({"create"});
        answer(m, bus, 0, {{"session_handle", session}});
        return true;
    }

    bool known(const QDBusMessage& m, const QDBusConnection& bus) {
        const QString session = qvariant_cast<QDBusObjectPath>(m.arguments()[0]).path();
        if (m_sessions.contains(session)) return true;
        bus.send(
            m.createErrorReply("org.freedesktop.portal.Error.InvalidArgument", "Invalid session"));
        return false;
    }

    bool select(const QDBusMessage& m, const QDBusConnection& bus) {
        if (wrong_signature(m, bus, "oa{sv}") || !known(m, bus)) return true;
        const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments()[1]);
        m_types = options.value("types").toUInt();
        print({"select", QString::number(m_types)});
        answer(m, bus, 0, {});
        return true;
    }

    bool start(const QDBusMessage& m, const QDBusConnection& bus) {
        if (wrong_signature(m, bus, "osa{sv}") || !known(m, bus)) return true;
        print({"start"});
        if (m_mode == "refuse" || m_mode == "end") {
            answer(m, bus, m_mode == "refuse" ? 1 : 2, {});
            return true;
        }
        const uint devices = m_mode == "keyboard" ? (m_types & 1u) : m_types;
        answer(m, bus, 0, {{"devices", devices}});
        const QString session = qvariant_cast<QDBusObjectPath>(m.arguments()[0]).path();
        if (m_mode == "close") {
            QTimer::singleShot(200, [this, session, bus] {
                m_sessions.remove(session);
                QDBusConnection(bus).send(closed_signal(session));
                print({"closed"});
            });
        } else if (m_mode == "spoof") {
            QTimer::singleShot(200, [this, session] {
                m_other.send(closed_signal(session));
                print({"spoofed"});
            });
        }
        return true;
    }

    static QDBusMessage closed_signal(const QString& session) {
        auto closed =
            QDBusMessage::createSignal(session, "org.freedesktop.portal.Session", "Closed");
        closed << QVariantMap();
        return closed;
    }

    bool notify(const QDBusMessage& m, const QDBusConnection& bus, const QString& signature,
                const QString& what) {
        if (wrong_signature(m, bus, signature) || !known(m, bus)) return true;
        const auto args = m.arguments();
        print({what, args[2].toString(), args[3].toString()});
        bus.send(m.createReply());
        return true;
    }

    bool session_call(const QDBusMessage& m, const QDBusConnection& bus) {
        if (m.interface() != "org.freedesktop.portal.Session" || m.member() != "Close")
            return false;
        m_sessions.remove(m.path());
        print({"close"});
        bus.send(m.createReply());
        return true;
    }

    QString m_mode;
    QDBusConnection m_other;
    QSet<QString> m_sessions;
    uint m_types = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Portal portal(argc > 1 ? QString(argv[1]) : QString("allow"),
                  QDBusConnection::connectToBus(QDBusConnection::SessionBus, "other"));
    auto bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(k_path, &portal, QDBusConnection::SubPath) ||
        !bus.registerService("org.freedesktop.portal.Desktop"))
        return 1;
    if (argc > 2 && QString(argv[2]) == "kde" &&
        !bus.registerService("org.freedesktop.impl.portal.desktop.kde"))
        return 1;
    print({"ready"});
    return app.exec();
}
