#pragma once
// What the discovery scan has found so far: film and music paths in walk order and one path per
// application slot. The scan is the only writer; any thread may read at any time.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mavu {

class Discovered {
  public:
    void add_film(std::string path);
    void add_music(std::string path);
    /// A later path for the same slot replaces the earlier one.
    void set_slot(std::string_view slot, std::string path);

    /// The list as it stood at the moment of the call.
    std::vector<std::string> films() const;
    std::vector<std::string> music() const;
    /// The slot's whole path, or nothing while it is empty.
    std::optional<std::string> slot(std::string_view slot) const;

  private:
    // One lock for everything: a reader never sees a half-appended entry or a half-stored path.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_films;
    std::vector<std::string> m_music;
    std::map<std::string, std::string, std::less<>> m_slots;
};

}  // namespace mavu
