/*
 * Stores scan results behind one mutex that each method holds for its whole body. Readers get
 * copies, not references, so they can go through a list while the scan goes on adding to it.
 */
#include "core/discovered.h"

namespace mavu {

void Discovered::add_film(std::string path) {
    std::lock_guard lock(m_mutex);
    m_films.push_back(std::move(path));
}

void Discovered::add_music(std::string path) {
    std::lock_guard lock(m_mutex);
    m_music.push_back(std::move(path));
}

void Discovered::set_slot(std::string_view slot, std::string path) {
    std::lock_guard lock(m_mutex);
    // The map's transparent comparison lets the view be looked up without building a string; one
    // is made only for a new slot.
    auto it = m_slots.find(slot);
    if (it == m_slots.end())
        m_slots.emplace(std::string(slot), std::move(path));
    else
        it->second = std::move(path);
}

std::vector<std::string> Discovered::films() const {
    std::lock_guard lock(m_mutex);
    // The copy is made before the lock is released.
    return m_films;
}

std::vector<std::string> Discovered::music() const {
    std::lock_guard lock(m_mutex);
    return m_music;
}

std::optional<std::string> Discovered::slot(std::string_view slot) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_slots.find(slot);
    if (it == m_slots.end()) return std::nullopt;
    return it->second;
}

}  // namespace mavu
