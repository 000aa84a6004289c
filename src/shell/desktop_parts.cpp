/*
 * Prints to standard output and finds the folder and paths of the pictures. A CurrentDirectory
 * fixes its folder when it is made, and both listing and path building use that one, so a picture
 * appearing elsewhere later does not change it.
 */
#include "shell/desktop_parts.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "base/secrets.h"
#include "platform/paths.h"

namespace mavu::shell {

void StdConsole::print(const std::string& text) {
    // The program's own texts, whose line breaks are meant; only a secret in one is hidden.
    std::cout << secrets::masked(text) << std::endl;
}

namespace {

constexpr const char* k_pictures[] = {"loading.png", "Mavu_logo.png", "Mavu_logo.ico",
                                      "microphone.png"};

// A missing or unreadable folder counts as holding none, since errors go to ec instead of being
// thrown.
bool holds_a_picture(const std::filesystem::path& folder) {
    std::error_code ec;
    for (const char* name : k_pictures)
        if (std::filesystem::is_regular_file(folder / name, ec)) return true;
    return false;
}

}  // namespace

std::string picture_folder() {
    if (holds_a_picture(".")) return ".";
    const auto installed = platform::installed_data_folder();
    if (!installed.empty() && holds_a_picture(installed)) return installed;
    return ".";
}

CurrentDirectory::CurrentDirectory(std::string folder)
    : m_folder(folder.empty() ? picture_folder() : std::move(folder)) {}

std::vector<std::string> CurrentDirectory::entries() {
    std::error_code ec;
    std::vector<std::string> names;
    // An error ends the loop, and the names gathered so far are dropped for an exception.
    for (std::filesystem::directory_iterator it(m_folder, ec), end; !ec && it != end;
         it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) throw std::runtime_error(ec.message());
    return names;
}

std::string CurrentDirectory::path_of(const std::string& name) {
    std::error_code ec;
    const auto folder = std::filesystem::absolute(m_folder, ec);
    if (ec) return name;
    // Normalising removes the "." of the default folder: "/a/." and "x.png" give "/a/x.png".
    // Whether the file exists is not checked.
    return (folder / name).lexically_normal().string();
}

}  // namespace mavu::shell
