#pragma once
// Powering the computer off or restarting it the way the desktop's own shutdown command does:
// after a grace period, announced, that the user can cancel ("shutdown -c").

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mavu::linux_backend {

enum class PowerAction { PowerOff, Reboot };

/// The grace period of the power commands: the length the Windows shutdown command waits by
/// default, so that a misheard command does not lose unsaved work.
inline constexpr int k_power_grace_seconds = 30;

/// The action a command of the program's vocabulary asks for ("shutdown /s", "shutdown /r");
/// nothing for any other command.
std::optional<PowerAction> power_action(std::string_view command);

/// Asks the session manager (logind's ScheduleShutdown on the system bus, or the bus at
/// bus_address when it is not empty) to power off or restart at the given time. Cancelled by
/// "shutdown -c" or the session manager's CancelScheduledShutdown. Throws std::runtime_error
/// when there is no such bus or the session manager refuses.
void schedule_through_logind(PowerAction action, std::chrono::system_clock::time_point when,
                             const std::string& bus_address = {});

/// The shutdown program's own schedule, for systems where the session manager cannot be asked:
/// "shutdown -P +1" or "shutdown -r +1" (it counts whole minutes, so the grace is a minute).
std::vector<std::string> shutdown_program_argv(PowerAction action);

/// Shows a notification with a title and a message for the given seconds, without blocking.
using Announce =
    std::function<void(const std::string& title, const std::string& message, int seconds)>;

/// Schedules the action after the grace period, through the session manager or else the
/// shutdown program (run is given its argument vector and returns its exit status), and
/// announces when it will happen and how to cancel it. Throws std::runtime_error when neither
/// way schedules it.
void schedule_power(PowerAction action, const Announce& announce,
                    const std::function<int(const std::vector<std::string>&)>& run,
                    const std::string& bus_address = {});

}  // namespace mavu::linux_backend
