// Notifications through a private D-Bus session and a test notification service.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "platform/clock_std.h"
#include "platform/linux/notifier_dbus.h"
#include "test_servers.h"

namespace mavu::linux_backend {
namespace {

using testing::Child;
using testing::DbusSession;
using testing::RecordingLog;

// Splits one line of the service's output at its tabs. The piece after the last tab is also kept,
// so n tabs give n + 1 fields and an empty line gives one empty field. A read that yields nothing,
// turned into "" by the callers, therefore fails their size check before any field is indexed. The
// service's escapes are left as they are.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        out.push_back(line.substr(start, tab - start));
    out.push_back(line.substr(start));
    return out;
}

// Uses the steady clock, so a change of the system time during the call can't distort the result.
double seconds_taken(const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns a value only so that it can initialise a member, which fixes when the file is written.
bool install_notification_service(const std::filesystem::path& data) {
    testing::write_file(data / "dbus-1" / "services" / "org.freedesktop.Notifications.service",
                        "[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=" +
                            std::string(MAVU_NOTIFICATION_SERVICE) + "\n");
    return true;
}

class NotifierTest : public ::testing::Test {
  protected:
    // The service prints "ready" only after it has registered its object and name, so a notifier
    // used after this call finds it on the bus.
    void start_service(const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv = {MAVU_NOTIFICATION_SERVICE};
        argv.insert(argv.end(), args.begin(), args.end());
        m_service = std::make_unique<Child>(
            argv, testing::Environment{{"DBUS_SESSION_BUS_ADDRESS", m_bus.address()}});
        ASSERT_EQ(m_service->read_line(10.0), "ready");
    }

    // A machine where a notification service is installed for D-Bus to start on demand, as
    // desktops have; the test's own bus must not start it.
    testing::TempDir m_data;
    // Members are initialised in the order they are declared: the service file is written and both
    // XDG variables are set before m_bus is constructed. Moving m_bus up would take this setup
    // away from its start. Destruction runs in reverse, so the service goes before its bus.
    bool m_installed = install_notification_service(m_data.path());
    testing::ScopedEnv m_data_home{"XDG_DATA_HOME", m_data.path().string()};
    testing::ScopedEnv m_data_dirs{"XDG_DATA_DIRS", m_data.path().string()};
    DbusSession m_bus;
    std::unique_ptr<Child> m_service;
    RecordingLog m_log;
    platform::StdClock m_clock;
    testing::TempDir m_dir;
};

TEST_F(NotifierTest, ShowsKeepsForTheDurationAndCloses) {
    start_service();
    // The space in the name makes the test cover percent-encoding in the file URI.
    const auto icon = m_dir.path() / "Mavu logo.ico";
    testing::write_file(icon, "icon");
    DbusNotifier notifier(m_log, m_clock, m_bus.address());

    const double took = seconds_taken(
        [&] { notifier.show("Mavu", "Download speed - 48.0 Mbps", icon.string(), 1); });
    EXPECT_GE(took, 1.0);
    EXPECT_LT(took, 3.0);

    const auto notify = fields(m_service->read_line(5.0).value_or(""));
    // The word "notify" and its six values. ASSERT stops the test here, before a short line is
    // indexed.
    ASSERT_EQ(notify.size(), 7u);
    EXPECT_EQ(notify[0], "notify");
    EXPECT_EQ(notify[1], "Mavu");
    EXPECT_EQ(notify[2], "file://" + m_dir.path().string() + "/Mavu%20logo.ico");
    EXPECT_EQ(notify[3], "Mavu");
    EXPECT_EQ(notify[4], "Download speed - 48.0 Mbps");
    EXPECT_EQ(notify[5], "1000");
    const auto close = fields(m_service->read_line(5.0).value_or(""));
    ASSERT_EQ(close.size(), 3u);
    EXPECT_EQ(close[0], "close");
    EXPECT_EQ(close[1], notify[6]);
    // Measured by the service between the two calls, so it shows that the notification stayed up
    // for the whole second, not just that show() took that long.
    EXPECT_GE(std::stoi(close[2]), 1000);
}

TEST_F(NotifierTest, BodiesAndIconsAsTheServiceReadsThem) {
    start_service({"markup"});
    DbusNotifier notifier(m_log, m_clock, m_bus.address());
    struct Case {
        std::string message, icon, body, icon_sent;
    };
    // The service runs with markup, so "&" and "<" must arrive as entities. The line break arrives
    // unchanged, and the service prints it as a backslash and "n".
    const Case cases[] = {
        {"\n", "", "", ""},  // the program's empty body
        {"Tom & Jerry <3", "", "Tom &amp; Jerry &lt;3", ""},
        {"line one\nline two", (m_dir.path() / "missing.ico").string(), "line one\\nline two", ""},
    };
    for (const auto& c : cases) {
        notifier.show("Title \xf0\x9f\x98\x8a", c.message, c.icon, 0);
        const auto notify = fields(m_service->read_line(5.0).value_or(""));
        ASSERT_EQ(notify.size(), 7u) << c.message;
        EXPECT_EQ(notify[3], "Title \xf0\x9f\x98\x8a");
        EXPECT_EQ(notify[4], c.body);
        EXPECT_EQ(notify[2], c.icon_sent);
        // Left unread, this line would be taken for the next case's notify.
        m_service->read_line(5.0);  // its close
    }
    // Relies on the case with the missing icon being the last one.
    EXPECT_EQ(m_log.lines.back(), "notification icon " + (m_dir.path() / "missing.ico").string() +
                                      " not found; the default icon is used");
}

TEST_F(NotifierTest, SeveralThreadsEachGetTheirOwn) {
    start_service();
    DbusNotifier notifier(m_log, m_clock, m_bus.address());
    std::thread a([&] { notifier.show("Alarm", "one", "", 1); });
    std::thread b([&] { notifier.show("Timer", "two", "", 1); });
    a.join();
    b.join();
    const auto got = m_service->read_until("", 0.5);
    ASSERT_EQ(got.size(), 4u);
    // Field 6 of a notify line and field 1 of a close line both hold the ID. Two distinct IDs,
    // with the same two closed, show that neither thread reused or closed the other's
    // notification.
    std::set<std::string> shown, closed;
    for (const auto& line : got) {
        const auto f = fields(line);
        (f[0] == "notify" ? shown : closed).insert(f[0] == "notify" ? f[6] : f[1]);
    }
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown, closed);
}

// start_service() is not called, so the installed service file is the only way a service could
// appear.
TEST_F(NotifierTest, WithoutAServiceItLogsWaitsAndCarriesOn) {
    DbusNotifier notifier(m_log, m_clock, m_bus.address());
    std::string why;
    EXPECT_FALSE(notifier.service_available(&why));
    EXPECT_EQ(why, "no notification service on the D-Bus session bus");
    const double took = seconds_taken([&] { notifier.show("Alarm", "Wake up", "", 1); });
    EXPECT_GE(took, 1.0);
    ASSERT_EQ(m_log.lines.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix test; the
    // reason that follows is left open.
    EXPECT_EQ(m_log.lines[0].rfind("notification \"Alarm\" not shown: ", 0), 0u) << m_log.lines[0];
}

TEST_F(NotifierTest, WithoutABusItLogsWaitsAndCarriesOn) {
    // Nothing creates this socket, so connecting to it fails.
    DbusNotifier notifier(m_log, m_clock, "unix:path=" + (m_dir.path() / "no-bus").string());
    std::string why;
    EXPECT_FALSE(notifier.service_available(&why));
    EXPECT_EQ(why.rfind("no D-Bus session bus", 0), 0u) << why;
    EXPECT_GE(seconds_taken([&] { notifier.show("Alarm", "Wake up", "", 1); }), 1.0);
    ASSERT_EQ(m_log.lines.size(), 1u);
    EXPECT_EQ(m_log.lines[0], "notification \"Alarm\" not shown: no D-Bus session bus");
}

}  // namespace
}  // namespace mavu::linux_backend
