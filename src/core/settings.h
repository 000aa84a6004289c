#pragma once
// Addresses of the outside services, kept in one place. The defaults serve a normal install;
// tests and deployments may point them elsewhere.

#include <string>

namespace mavu {

struct Settings {
    /// The support website; pages are appended as paths ("/mavu/no-required-files/").
    std::string support_site = "https://mavu.app";
};

}  // namespace mavu
