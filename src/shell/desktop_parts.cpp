#include "shell/desktop_parts.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace mavu::shell {

void StdConsole::print(const std::string& text) {
    std::cout << text << std::endl;
}

std::vector<std::string> CurrentDirectory::entries() {
    std::error_code ec;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) throw std::runtime_error(ec.message());
    return names;
}

std::string CurrentDirectory::path_of(const std::string& name) {
    std::error_code ec;
    const auto folder = std::filesystem::current_path(ec);
    if (ec) return name;
    return (folder / name).string();
}

}  // namespace mavu::shell
