// A session manager for the power tests, on the session bus of the environment: it answers
// org.freedesktop.login1.Manager's ScheduleShutdown and prints one line per call:
//   ready
//   schedule<TAB>TYPE<TAB>MICROSECONDS
// With the argument "refuse" it answers every call with an access-denied error.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <cstdio>

namespace {

class Manager final : public QDBusVirtualObject {
  public:
    explicit Manager(bool refuse) : m_refuse(refuse) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (m.member() != "ScheduleShutdown") return false;
        const auto args = m.arguments();
        if (m_refuse) {
            bus.send(
                m.createErrorReply("org.freedesktop.DBus.Error.AccessDenied", "Permission denied"));
            return true;
        }
        if (args.size() != 2 || m.signature() != "st") {
            bus.send(m.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs",
                                        "expected (st), got (" + m.signature() + ")"));
            return true;
        }
        std::printf("schedule\t%s\t%llu\n", args[0].toString().toUtf8().constData(),
                    args[1].toULongLong());
        std::fflush(stdout);
        bus.send(m.createReply());
        return true;
    }

  private:
    bool m_refuse;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Manager manager(argc > 1 && QString(argv[1]) == "refuse");
    auto bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject("/org/freedesktop/login1", &manager) ||
        !bus.registerService("org.freedesktop.login1"))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
