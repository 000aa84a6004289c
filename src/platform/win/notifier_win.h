#pragma once
// Desktop notifications as balloons from a temporary notification-area icon
// (Shell_NotifyIconW), one icon per notification.

#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/logger.h"
#include "platform/notifier.h"

namespace mavu::platform::win {

/// Shell_NotifyIconW or a stand-in that records the calls.
using NotifyIconCall = std::function<BOOL(DWORD message, NOTIFYICONDATAW* data)>;

/// Each notification adds an icon of its own (a new id on the owner window) with the title as
/// its tooltip, shows the balloon on it (NIF_INFO: title and message cut to the balloon's room,
/// the given .ico file's icon, else the default application icon), keeps the calling thread
/// for the duration on the clock and then deletes the icon. The program's empty body ("\n")
/// is passed as it is, which shows the title alone. A file that cannot be loaded as an icon is
/// logged and the default icon used. When the icon cannot be added (no notification area),
/// one line goes to the log and the call still lasts the duration, so callers keep their
/// pause; it never throws for that. The icons belong to a hidden message-only window that a
/// thread of the notifier's own runs. Safe from several threads at once.
class BalloonNotifier final : public Notifier {
  public:
    /// Throws SystemError when the owner window cannot be made.
    BalloonNotifier(Logger& log, Clock& clock, NotifyIconCall notify = Shell_NotifyIconW);
    ~BalloonNotifier() override;
    BalloonNotifier(const BalloonNotifier&) = delete;
    BalloonNotifier& operator=(const BalloonNotifier&) = delete;

    void show(const std::string& title, const std::string& message, const std::string& icon_path,
              int seconds) override;

    /// The owner window of the icons.
    HWND window() const { return m_window; }

  private:
    HICON load_icon(const std::string& icon_path);

    Logger& m_log;
    Clock& m_clock;
    NotifyIconCall m_notify;
    std::thread m_thread;
    HWND m_window = nullptr;
    std::atomic<UINT> m_next_id{1};
};

/// Copies text into a fixed field of size units, cut where it must be so that the field ends
/// with a terminating zero and no surrogate pair is split.
void copy_field(wchar_t* field, std::size_t size, const std::wstring& text);

}  // namespace mavu::platform::win
