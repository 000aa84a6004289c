#pragma once

#include <optional>
#include <string>

namespace mavu {

/// The picture files found at start-up; each is a path, or nothing when it was not found.
struct Resources {
    std::optional<std::string> loading;     ///< "loading.png"
    std::optional<std::string> logo;        ///< "Mavu_logo.png"
    std::optional<std::string> icon;        ///< "Mavu_logo.ico"
    std::optional<std::string> microphone;  ///< "microphone.png"

    /// The loading picture, the logo and the icon are all there (the microphone does not count).
    bool has_required() const { return loading && logo && icon; }
    /// The icon for notifications; empty for the default application icon.
    std::string icon_path() const { return icon.value_or(""); }
};

}  // namespace mavu
