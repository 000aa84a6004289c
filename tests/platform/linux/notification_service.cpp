// A notification service for the notifier tests, on the session bus of the environment. It
// answers org.freedesktop.Notifications and prints one line per call on standard output
// ("\", tab and line break escaped as "\\", "\t" and "\n"):
//   ready
//   notify<TAB>APP<TAB>ICON<TAB>SUMMARY<TAB>BODY<TAB>TIMEOUT_MS<TAB>ID
//   close<TAB>ID<TAB>MS_SINCE_ITS_NOTIFY
// With the argument "markup" it says it reads markup in bodies.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QMap>
#include <QStringList>
#include <cstdio>

namespace {

class Service final : public QDBusVirtualObject {
  public:
    explicit Service(bool markup) : m_markup(markup) { m_clock.start(); }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        const auto args = m.arguments();
        if (m.member() == "Notify" && args.size() == 8) {
            const uint id = ++m_last_id;
            m_shown[id] = m_clock.elapsed();
            print(QStringList{"notify", args[0].toString(), args[2].toString(), args[3].toString(),
                              args[4].toString(), QString::number(args[7].toInt()),
                              QString::number(id)});
            bus.send(m.createReply(QVariant(id)));
        } else if (m.member() == "CloseNotification" && args.size() == 1) {
            const uint id = args[0].toUInt();
            print(QStringList{"close", QString::number(id),
                              QString::number(m_clock.elapsed() - m_shown.value(id))});
            bus.send(m.createReply());
        } else if (m.member() == "GetCapabilities") {
            QStringList caps{"body"};
            if (m_markup) caps << "body-markup";
            bus.send(m.createReply(QVariant(caps)));
        } else if (m.member() == "GetServerInformation") {
            bus.send(m.createReply(
                QVariantList{QString("test"), QString("mavu"), QString("1"), QString("1.2")}));
        } else {
            return false;
        }
        return true;
    }

  private:
    // Fields with "\\", tabs and line breaks escaped, so that each call is one line.
    static void print(QStringList fields) {
        for (auto& f : fields) f.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n");
        std::printf("%s\n", fields.join('\t').toUtf8().constData());
        std::fflush(stdout);
    }

    bool m_markup;
    uint m_last_id = 0;
    QElapsedTimer m_clock;
    QMap<uint, qint64> m_shown;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Service service(argc > 1 && QString(argv[1]) == "markup");
    auto bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject("/org/freedesktop/Notifications", &service) ||
        !bus.registerService("org.freedesktop.Notifications"))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
