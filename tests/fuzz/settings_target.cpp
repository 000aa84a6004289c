// Fuzz target: the settings reader on any bytes. A text is read or refused with SettingsError
// naming its line; what is read prints as lines that read back to the same values (secrets are
// masked when printed, so they are left out of that comparison).

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/settings_file.h"
#include "outside_text_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using mavu::fuzz::require;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    mavu::Settings read;
    try {
        read = mavu::read_settings(in, "fuzz");
    } catch (const mavu::SettingsError& e) {
        require(std::string(e.what()).starts_with("fuzz:"));
        return 0;
    }
    std::istringstream printed(mavu::settings_text(read));
    const mavu::Settings again = mavu::read_settings(printed, "printed");
    for (const auto& row : mavu::setting_rows())
        if (!row.secret) require(read.*row.member == again.*row.member);
    return 0;
}
