// Drives the program's portal input on the session bus of the environment, for the Wayland
// test on a real compositor. One command a line on standard input:
//   press KEY | hotkey KEY KEY... | type TEXT | scroll NOTCHES | move DX DY SECONDS | wait SECONDS
// Each prints "ok" or "error<TAB>WHY" on standard output; the log goes to standard error.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/input_portal.h"

namespace {

class StderrLog final : public mavu::platform::Logger {
  public:
    void write(mavu::platform::Level, const std::string& message) override {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
};

void run(mavu::platform::Input& input, const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "type") {
        input.type(line.size() > 5 ? line.substr(5) : "");
    } else if (command == "press" || command == "hotkey") {
        std::vector<std::string> keys;
        for (std::string key; in >> key;) keys.push_back(key == "pg_dn" ? "pg dn" : key);
        input.hotkey(keys);
    } else if (command == "scroll") {
        int notches = 0;
        in >> notches;
        input.scroll(notches);
    } else if (command == "move") {
        int dx = 0, dy = 0;
        double seconds = 0;
        in >> dx >> dy >> seconds;
        input.move(dx, dy, seconds);
    } else if (command == "wait") {
        double seconds = 0;
        in >> seconds;
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    } else {
        throw std::runtime_error("unknown command " + command);
    }
}

}  // namespace

int main() {
    StderrLog log;
    const char* xdg = std::getenv("XDG_CURRENT_DESKTOP");
    try {
        mavu::linux_backend::PortalInput input(log,
                                               mavu::linux_backend::desktop_from(xdg ? xdg : ""));
        for (std::string line; std::getline(std::cin, line);) {
            try {
                run(input, line);
                std::printf("ok\n");
            } catch (const std::exception& e) {
                std::printf("error\t%s\n", e.what());
            }
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::printf("error\t%s\n", e.what());
        return 1;
    }
    return 0;
}
