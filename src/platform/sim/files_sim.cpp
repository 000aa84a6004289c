/*
 * Builds a folder tree from the script's file list and walks it depth first, calling the visitor
 * for files and not for folders. The nodes sit in one vector and refer to each other by index. The
 * root must be pushed first, because additions and searches start at index 0. While the hold is
 * on, a walk of "/" blocks until the release directive arrives.
 */
#include "platform/sim/files_sim.h"

namespace mavu::sim {

SimFiles::SimFiles(const StartSettings& s, SimClock& c) : m_clock(c), m_hold(s.discovery_hold) {
    m_nodes.push_back({"", true, {}});
    for (const auto& f : s.files) add_file(f);
    m_unlistable.insert(s.unlistable.begin(), s.unlistable.end());
    if (s.profile) m_profile = *s.profile;
}

void SimFiles::walk(const std::string& root,
                    const std::function<void(const platform::WalkEntry&)>& visit) {
    // Only the drive walk is held; the Desktop walk before it is not.
    while (m_hold && root == "/") {
        // Recorded before blocking so that take() knows which task to wake; the loop then tests
        // the hold again.
        m_waiter = SimClock::current_task();
        m_clock.block_current();
    }
    const auto start = find_folder(root);
    if (!start) return;
    std::string path = root;
    // With the slash left on, last_name() would return an empty name: "/Games/Old/" becomes
    // "/Games/Old", named "Old".
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    walk_folder(*start, path, root == "/" ? "" : last_name(path), visit);
}

void SimFiles::take(const DiscoveryRelease&) {
    // Cleared before the wake, or the walk would find the hold still on and block again.
    m_hold = false;
    if (m_waiter >= 0) m_clock.wake(m_waiter);
    m_waiter = -1;
}

std::vector<std::string> SimFiles::parts(const std::string& path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Empty pieces are dropped: "/a//b/" gives "a" and "b", and "/" gives nothing, which
        // find_folder() resolves to the root.
        if (end > start) out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string SimFiles::last_name(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::size_t> SimFiles::child(std::size_t node, const std::string& name, bool folder) {
    for (auto c : m_nodes[node].children)
        if (m_nodes[c].name == name && m_nodes[c].folder == folder) return c;
    return std::nullopt;
}

void SimFiles::add_file(const std::string& path) {
    const auto names = parts(path);
    std::size_t node = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool folder = i + 1 < names.size();
        if (auto c = child(node, names[i], folder)) {
            node = *c;
            continue;
        }
        // The push may move the vector's storage, so the parent is indexed afresh afterwards
        // instead of being held by reference.
        m_nodes.push_back({names[i], folder, {}});
        m_nodes[node].children.push_back(m_nodes.size() - 1);
        node = m_nodes.size() - 1;
    }
}

std::optional<std::size_t> SimFiles::find_folder(const std::string& path) {
    std::size_t node = 0;
    for (const auto& name : parts(path)) {
        auto c = child(node, name, true);
        if (!c) return std::nullopt;
        node = *c;
    }
    return node;
}

// slash_path is the folder written with "/", as the unlistable directive names it; path is
// the walk's form: the root's children "/" and the name, deeper folders joined with "\".
void SimFiles::walk_folder(std::size_t node, const std::string& path, const std::string& name,
                           const std::function<void(const platform::WalkEntry&)>& visit,
                           const std::string& slash_path) {
    const std::string own = slash_path.empty() ? path : slash_path;
    // Matches with or without a trailing slash, and returning here hides the whole subtree.
    if (m_unlistable.count(own) || m_unlistable.count(own + "/")) return;
    for (auto c : m_nodes[node].children) {
        if (m_nodes[c].folder) continue;
        Entry e;
        e.folder = path;
        e.folder_name = name;
        e.name = m_nodes[c].name;
        visit(e);
    }
    for (auto c : m_nodes[node].children) {
        if (!m_nodes[c].folder) continue;
        const auto& child_name = m_nodes[c].name;
        const std::string child_path = path == "/" ? "/" + child_name : path + "\\" + child_name;
        // For "/a/b" child_path is "/a\b" while this stays "/a/b"; the root's own "/" is dropped
        // to avoid "//a".
        const std::string child_slash = (own == "/" ? "" : own) + "/" + child_name;
        walk_folder(c, child_path, child_name, visit, child_slash);
    }
}

}  // namespace mavu::sim
