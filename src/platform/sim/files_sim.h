#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/sim/script.h"
#include "platform/sim/sim_clock.h"

namespace mavu::sim {

// The simulated drive: the script's files, each folder listing its entries in the order the
// script first names them, paths in the Windows form of the walk.
// Internal to the simulated backend: SimPlatform builds and wires it.
class SimFiles final : public platform::FileSystem {
  public:
    SimFiles(const StartSettings& s, SimClock& c);
    std::optional<std::string> environment(const std::string& name) override {
        if (name == "USERPROFILE") return m_profile;
        return std::nullopt;
    }
    std::string working_directory() override { return "C:\\Mavu"; }
    const platform::DiscoveryProfile& discovery_profile() override {
        return platform::windows_discovery_profile();
    }
    void walk(const std::string& root,
              const std::function<void(const platform::WalkEntry&)>& visit) override;
    void take(const DiscoveryRelease&);

  private:
    struct Node {
        std::string name;
        bool folder = false;
        std::vector<std::size_t> children;
    };
    struct Entry final : platform::WalkEntry {
        bool is_file() const override { return true; }
        // The simulated drive is the Windows one of the description: a program is recorded
        // wherever the walk meets it, and the last copy met wins.
        bool may_launch() const override { return true; }
    };

    static std::vector<std::string> parts(const std::string& path);
    static std::string last_name(const std::string& path);
    std::optional<std::size_t> child(std::size_t node, const std::string& name, bool folder);
    void add_file(const std::string& path);
    std::optional<std::size_t> find_folder(const std::string& path);
    void walk_folder(std::size_t node, const std::string& path, const std::string& name,
                     const std::function<void(const platform::WalkEntry&)>& visit,
                     const std::string& slash_path = "");

    SimClock& m_clock;
    bool m_hold;
    int m_waiter = -1;
    std::vector<Node> m_nodes;
    std::set<std::string> m_unlistable;
    std::optional<std::string> m_profile;
};

}  // namespace mavu::sim
