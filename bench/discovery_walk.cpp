// discovery_walk ROOT: walks ROOT with the Linux drive walk, records what the discovery profile
// names, and prints "files FILES films FILMS music MUSIC seconds SECONDS".

#include <chrono>
#include <cstdio>

#include "core/discovered.h"
#include "platform/linux/files_std.h"
#include "tasks/discovery.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: discovery_walk ROOT\n");
        return 2;
    }
    mavu::linux_backend::StdFileSystem files;
    mavu::Discovered found;
    const auto& profile = files.discovery_profile();
    long long entries = 0;
    const auto start = std::chrono::steady_clock::now();
    files.walk(argv[1], [&](const mavu::platform::WalkEntry& e) {
        ++entries;
        mavu::tasks::record_entry(profile, e, found);
    });
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("files %lld films %zu music %zu seconds %.4f\n", entries, found.films().size(),
                found.music().size(), took.count());
    return 0;
}
