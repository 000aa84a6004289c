// Where programs and desktop entries may be started from: the trusted places of their kind,
// and only while nobody but root or this user can change the file or a folder above it. The
// rows that need another owner or group 0 run as root only.

#include "platform/linux/trusted_places.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_servers.h"

namespace mavu::linux_backend {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

constexpr uid_t k_other_user = 12345;
constexpr gid_t k_other_group = 12345;

enum class Change {
    None,
    WorldWritable,        // o+w on the changed path
    StickyWorldWritable,  // mode 1777, as /tmp
    GroupWritable,        // g+w, and a group other than 0
    RootGroupWritable,    // g+w, group 0
    OtherOwner,           // owned by another user
    LinkToDrop,           // the file is a link to a program in a folder anyone may write to
    LinkToTrusted,        // the file is a link to a program in a trusted place
    Relative,             // asked for by a relative path
};

struct Row {
    const char* what;
    const char* file;     // below the tree's root
    const char* changed;  // the path the change is made to, below the root; null: the file
    Change change;
    bool trusted;
};

// $XDG_DATA_DIRS is "relative/share:ROOT/linked-share", and linked-share is a link to share.
const Row k_rows[] = {
    {"a program in ~/.local/bin", "home/.local/bin/vlc", nullptr, Change::None, true},
    {"a program in a subfolder of ~/.local/bin", "home/.local/bin/x/vlc", nullptr, Change::None,
     false},
    {"a program below the Tor Browser launcher's folder",
     "home/.local/share/torbrowser/tbb/x86_64/tor-browser/Browser/start-tor-browser", nullptr,
     Change::None, true},
    {"a desktop entry in ~/.local/share/applications", "home/.local/share/applications/a.desktop",
     nullptr, Change::None, true},
    {"a desktop entry in the applications folder of an $XDG_DATA_DIRS folder reached by a link",
     "share/applications/firefox.desktop", nullptr, Change::None, true},
    {"a desktop entry among the programs", "home/.local/bin/firefox.desktop", nullptr, Change::None,
     false},
    {"a program among the desktop entries", "share/applications/vlc", nullptr, Change::None, false},
    {"a bin folder that is not a program folder of the system", "usr/bin/vlc", nullptr,
     Change::None, false},
    {"a program folder anyone may write to", "home/.local/bin/vlc", "home/.local/bin",
     Change::WorldWritable, false},
    {"a program folder anyone may write to, sticky as /tmp", "home/.local/bin/vlc",
     "home/.local/bin", Change::StickyWorldWritable, false},
    {"a home folder anyone may write to", "home/.local/bin/vlc", "home", Change::WorldWritable,
     false},
    {"a program anyone may write to", "home/.local/bin/vlc", nullptr, Change::WorldWritable, false},
    {"an applications folder anyone may write to", "share/applications/firefox.desktop",
     "share/applications", Change::WorldWritable, false},
    {"a program folder another group may write to", "home/.local/bin/vlc", "home/.local/bin",
     Change::GroupWritable, false},
    {"a program folder group 0 may write to", "home/.local/bin/vlc", "home/.local/bin",
     Change::RootGroupWritable, true},
    {"a program folder of another user", "home/.local/bin/vlc", "home/.local/bin",
     Change::OtherOwner, false},
    {"a home folder of another user", "home/.local/bin/vlc", "home", Change::OtherOwner, false},
    {"a program of another user", "home/.local/bin/vlc", nullptr, Change::OtherOwner, false},
    {"an applications folder of another user", "home/.local/share/applications/firefox.desktop",
     "home/.local/share/applications", Change::OtherOwner, false},
    {"a link to a program in a folder anyone may write to", "home/.local/bin/vlc", nullptr,
     Change::LinkToDrop, false},
    {"a link to a program in a trusted place", "home/.local/bin/vlc", nullptr,
     Change::LinkToTrusted, true},
    {"a relative path", "home/.local/bin/vlc", nullptr, Change::Relative, false},
};

// Names the row in test output.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.what;
}

class TrustedPlacesTest : public ::testing::TestWithParam<Row> {
  protected:
    void SetUp() override {
        if (!testing::private_chain(testing::private_temp_root()))
            GTEST_SKIP() << testing::private_temp_root()
                         << " or a folder above it may be changed by others";
        m_home = std::make_unique<testing::PrivateHome>();
        fs::create_directory_symlink(root() / "share", root() / "linked-share");
        m_dirs = std::make_unique<testing::ScopedEnv>(
            "XDG_DATA_DIRS", "relative/share:" + (root() / "linked-share").string());
    }
    const fs::path& root() const { return m_home->root(); }

    std::unique_ptr<testing::PrivateHome> m_home;
    std::unique_ptr<testing::ScopedEnv> m_dirs;
};

TEST_P(TrustedPlacesTest, StartsOnlyFromTrustedPlacesThatNobodyElseCanChange) {
    const Row& row = GetParam();
    const fs::path file = root() / row.file;
    const fs::path changed = row.changed ? root() / row.changed : file;
    fs::path real = file;
    write_file(file, "#!/bin/sh\n", 0755);

    struct stat st {};
    ASSERT_EQ(::lstat(changed.c_str(), &st), 0);
    const bool root_user = ::geteuid() == 0;
    switch (row.change) {
        case Change::None:
        case Change::Relative:
            break;
        case Change::WorldWritable:
            ASSERT_EQ(::chmod(changed.c_str(), (st.st_mode & 07777) | S_IWOTH), 0);
            break;
        case Change::StickyWorldWritable:
            ASSERT_EQ(::chmod(changed.c_str(), 01777), 0);
            break;
        case Change::GroupWritable: {
            // Without root, this user's own group serves, unless that is group 0.
            const gid_t group = root_user ? k_other_group : ::getegid();
            if (group == 0) GTEST_SKIP() << "this user's group is 0";
            ASSERT_EQ(::chown(changed.c_str(), -1, group), 0);
            ASSERT_EQ(::chmod(changed.c_str(), (st.st_mode & 07777) | S_IWGRP), 0);
            break;
        }
        case Change::RootGroupWritable:
            if (::chown(changed.c_str(), -1, 0) != 0) GTEST_SKIP() << "needs group 0 (root)";
            ASSERT_EQ(::chmod(changed.c_str(), (st.st_mode & 07777) | S_IWGRP), 0);
            break;
        case Change::OtherOwner:
            if (!root_user) GTEST_SKIP() << "needs root to give a file to another user";
            ASSERT_EQ(::chown(changed.c_str(), k_other_user, -1), 0);
            break;
        case Change::LinkToDrop: {
            const fs::path drop = root() / "drop" / "vlc";
            write_file(drop, "#!/bin/sh\n", 0755);
            ASSERT_EQ(::chmod(drop.parent_path().c_str(), 0777), 0);
            fs::remove(file);
            fs::create_symlink(drop, file);
            break;
        }
        case Change::LinkToTrusted: {
            real = root() / "home/.local/share/torbrowser/vlc";
            write_file(real, "#!/bin/sh\n", 0755);
            fs::remove(file);
            fs::create_symlink(real, file);
            break;
        }
    }

    std::optional<std::string> found;
    if (row.change == Change::Relative) {
        const auto cwd = fs::current_path();
        fs::current_path(root());
        found = trusted_launcher(row.file);
        fs::current_path(cwd);
    } else {
        found = trusted_launcher(file.string());
    }
    if (row.trusted)
        EXPECT_EQ(found, fs::canonical(real).string());
    else
        EXPECT_EQ(found, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Rows, TrustedPlacesTest, ::testing::ValuesIn(k_rows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST(TrustedPlaces, TheSystemsOwnProgramsRunFromTheirRealPaths) {
    // /bin is a link to /usr/bin on most systems, and /bin/sh a link to the shell's real file.
    for (const char* program : {"/usr/bin/env", "/bin/sh"}) {
        SCOPED_TRACE(program);
        EXPECT_EQ(trusted_launcher(program), fs::canonical(program).string());
    }
    EXPECT_TRUE(trusted_chain("/usr/bin"));
    EXPECT_FALSE(trusted_chain("/tmp"));
    EXPECT_FALSE(trusted_chain("usr/bin"));
}

}  // namespace
}  // namespace mavu::linux_backend
