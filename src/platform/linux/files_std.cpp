#include "platform/linux/files_std.h"

#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

namespace mavu::linux_backend {
namespace {

namespace fs = std::filesystem;

// Environment names of the program's vocabulary and their Linux counterparts.
struct VariableRow {
    std::string_view name;
    const char* variable;
};
constexpr std::array<VariableRow, 1> k_variables = {{{"USERPROFILE", "HOME"}}};

// Kernel file systems whose "files" are no one's documents or programs (statfs magic numbers).
constexpr std::array<long, 17> k_pseudo_file_systems = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x1cd1,      // devpts
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x64626720,  // debugfs
    0x73636673,  // securityfs
    0x74726163,  // tracefs
    0x6165676c,  // pstore
    0xcafe4a11,  // bpf
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x958458f6,  // hugetlbfs
    0x0187,      // autofs
    0x42494e4d,  // binfmt_misc
    0xde5e81e4,  // efivarfs
};

bool is_pseudo_file_system(const fs::path& folder) {
    struct statfs st {};
    if (::statfs(folder.c_str(), &st) != 0) return false;
    const long type = static_cast<long>(st.f_type);
    return std::find(k_pseudo_file_systems.begin(), k_pseudo_file_systems.end(), type) !=
           k_pseudo_file_systems.end();
}

}  // namespace

std::optional<std::string> StdFileSystem::environment(const std::string& name) {
    const char* variable = name.c_str();
    for (const auto& row : k_variables)
        if (row.name == name) variable = row.variable;
    const char* value = std::getenv(variable);
    if (!value) return std::nullopt;
    return std::string(value);
}

void StdFileSystem::walk(const std::string& root,
                         const std::function<void(const std::string& path)>& visit) {
    // Folders still to list; the back is listed next, so subfolders are pushed in reverse.
    std::vector<fs::path> pending = {fs::path(root)};
    while (!pending.empty()) {
        const fs::path folder = std::move(pending.back());
        pending.pop_back();
        if (is_pseudo_file_system(folder)) continue;
        std::vector<fs::path> subfolders;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code type_ec;
            const auto own = it->symlink_status(type_ec);
            if (type_ec) continue;
            if (fs::is_directory(own)) {
                subfolders.push_back(it->path());
                continue;
            }
            // A link to a file counts as the file; a link to a folder is not followed.
            const auto status = fs::is_symlink(own) ? it->status(type_ec) : own;
            if (!type_ec && fs::is_regular_file(status)) visit(it->path().string());
        }
        pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
}

}  // namespace mavu::linux_backend
