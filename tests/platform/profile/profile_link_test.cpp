// Symbolic links in the profile's place: followed only when the user (or root, where the
// kernel's protected-symlinks rule would) owns them, so that another user's link in a
// shared directory cannot choose which file the settings overwrite or where the password
// goes. A refused link is never written through and reads as a missing file, with one line
// said once; a link of the user's own keeps working.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/profile/profile.h"
#include "tests/platform/profile/profile_fixture.h"

namespace profile_test {
namespace {

constexpr uid_t kNobody = 65534;

class ProfileLink : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        if (::geteuid() != 0) {
            // CI runs as root: there a skip would hide that these cases never ran.
            if (std::getenv("CI")) FAIL() << "links owned by another user need root to make (lchown), and CI must run these";
            GTEST_SKIP() << "links owned by another user need root to make (lchown); CI runs these as root";
        }
        std::filesystem::create_directories(windir_);
    }

    // A symbolic link at `at` to `target`, owned by `uid`.
    static void Link(const std::filesystem::path& target, const std::filesystem::path& at, uid_t uid) {
        std::filesystem::create_symlink(target, at);
        ASSERT_EQ(::lchown(at.c_str(), uid, uid), 0) << at;
    }
    static void Put(const std::filesystem::path& at, const std::string& text, uid_t uid = ::geteuid(),
                    mode_t mode = 0600) {
        std::filesystem::create_directories(at.parent_path());
        std::ofstream(at, std::ios::binary) << text;
        ASSERT_EQ(::chown(at.c_str(), uid, uid), 0);
        ASSERT_EQ(::chmod(at.c_str(), mode), 0);
    }
    static std::string Text(const std::filesystem::path& at) {
        std::ifstream in(at, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A directory that anyone may write but only owners may rename in, as /tmp.
    static void Shared(const std::filesystem::path& at, uid_t owner) {
        std::filesystem::create_directories(at);
        ASSERT_EQ(::chown(at.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(at.c_str(), 01777), 0);
    }
};

TEST_F(ProfileLink, OnlyLinksTheUserMayTrustAreFollowed) {
    const std::string before = "[S]\nk=1\n";
    const struct {
        const char* name;
        // Makes the links and files; returns the link the refusal names, or "" when the
        // write must go through to `target`.
        std::function<std::filesystem::path(const std::filesystem::path& root, const std::filesystem::path& windir)> arrange;
        std::filesystem::path target;  // relative to the case's root: where the settings end up
        std::filesystem::path windir = "windows";
    } cases[] = {
        {"the user's own link to a file elsewhere",
         [&](auto& root, auto& windir) {
             Put(root / "dotfiles/control.ini", before);
             Link(root / "dotfiles/control.ini", windir / "control.ini", ::geteuid());
             return std::filesystem::path();
         },
         "dotfiles/control.ini"},
        {"the user's own dangling link makes the file it names",
         [&](auto& root, auto& windir) {
             std::filesystem::create_directories(root / "dotfiles");
             Link("../dotfiles/new.ini", windir / "control.ini", ::geteuid());
             return std::filesystem::path();
         },
         "dotfiles/new.ini"},
        {"another user's link to the user's file",
         [&](auto& root, auto& windir) {
             Put(root / "victim.ini", before);
             Link(root / "victim.ini", windir / "control.ini", kNobody);
             return windir / "control.ini";
         },
         "victim.ini"},
        {"another user's dangling link",
         [&](auto& root, auto& windir) {
             Link(root / "planted.ini", windir / "control.ini", kNobody);
             return windir / "control.ini";
         },
         "planted.ini"},
        {"another user's link to a file anyone may write, in a shared sticky directory",
         [&](auto& root, auto&) {
             Shared(root / "shared", 0);
             Put(root / "shared/loot", before, kNobody, 0666);
             Link(root / "shared/loot", root / "shared/control.ini", kNobody);
             return root / "shared/control.ini";
         },
         "shared/loot", "shared"},
        {"the user's link through another user's link",
         [&](auto& root, auto& windir) {
             Shared(root / "shared", 0);
             Put(root / "victim.ini", before);
             Link(root / "victim.ini", root / "shared/hop", kNobody);
             Link(root / "shared/hop", windir / "control.ini", ::geteuid());
             return root / "shared/hop";
         },
         "victim.ini"},
        {"a Windows directory reached through another user's link in a sticky directory",
         [&](auto& root, auto&) {
             Shared(root / "shared", 0);
             Put(root / "elsewhere/control.ini", before);
             Link(root / "elsewhere", root / "shared/windows", kNobody);
             return root / "shared/windows";
         },
         "elsewhere/control.ini", "shared/windows"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A root of its own for each case: a refused link is told once per process.
        const std::filesystem::path root = root_ / ("case" + std::to_string(++number));
        const std::filesystem::path windir = root / c.windir;
        std::filesystem::create_directories(root / "windows");
        ScopedEnv env("MARIVELLE_WINDIR", windir.c_str());
        const std::filesystem::path refused = c.arrange(root, root / "windows");
        const std::filesystem::path target = root / c.target;
        const bool existed = std::filesystem::exists(target);
        const std::string old = existed ? Text(target) : "";

        ::testing::internal::CaptureStderr();
        BOOL written = WritePrivateProfileString("S", "k", "2", "control.ini");
        plat::profile::WriteFailure failure = plat::profile::LastWriteFailure();
        std::string first = Get("S", "k"), second = Get("S", "k");
        std::string said = ::testing::internal::GetCapturedStderr();

        if (refused.empty()) {
            EXPECT_EQ(written, TRUE);
            EXPECT_EQ(Text(target), "[S]\nk=2\n");
            EXPECT_TRUE(std::filesystem::is_symlink(windir / "control.ini")) << "the link stays a link";
            EXPECT_EQ(first, "2");
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_EQ(written, FALSE);
        EXPECT_EQ(std::filesystem::exists(target), existed) << "nothing is made through the link";
        if (existed) {
            EXPECT_EQ(Text(target), old) << "nothing is written through the link";
        }
        EXPECT_TRUE(std::filesystem::is_symlink(refused)) << "the link is left alone";
        EXPECT_NE(failure.reason.find("not following the symbolic link " + refused.string()), std::string::npos)
            << failure.reason;
        EXPECT_NE(failure.reason.find("nobody"), std::string::npos) << failure.reason;
        EXPECT_EQ(first, "<default>") << "a refused link reads as a missing file";
        EXPECT_EQ(second, "<default>");
        // One line for the write, one for the first read, none for the second.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
        EXPECT_NE(said.find("could not write"), std::string::npos) << said;
        EXPECT_NE(said.find("reading it as missing"), std::string::npos) << said;
    }
}

// Root's links follow the kernel's rule for the directory they are in: in a sticky
// directory of another user, not even root's link is followed for someone else.
TEST_F(ProfileLink, RootsLinkInAnotherUsersStickyDirectoryIsRefused) {
    constexpr uid_t kWriter = 4321;
    const struct {
        const char* name;
        uid_t directoryOwner;
        bool followed;
    } cases[] = {
        {"sticky directory of root", 0, true},
        {"sticky directory of another user", kNobody, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
        Shared(root_ / "shared", c.directoryOwner);
        Put(root_ / "mine/control.ini", "[S]\nk=1\n", kWriter);
        ASSERT_EQ(::chown((root_ / "mine").c_str(), kWriter, kWriter), 0);
        Link(root_ / "mine/control.ini", root_ / "shared/control.ini", 0);
        ScopedEnv env("MARIVELLE_WINDIR", (root_ / "shared").c_str());
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            plat::profile::ReportWriteFailures(false);
            if (::setresgid(kWriter, kWriter, kWriter) != 0 || ::setresuid(kWriter, kWriter, kWriter) != 0) ::_exit(9);
            ::_exit(WritePrivateProfileString("S", "k", "2", "control.ini") ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.followed ? 0 : 1);
        EXPECT_EQ(Text(root_ / "mine/control.ini"), c.followed ? "[S]\nk=2\n" : "[S]\nk=1\n");
    }
}

TEST_F(ProfileLink, TheToolSaysWhichLinkItRefused) {
    Put(root_ / "victim.ini", "[S]\nk=1\n");
    Link(root_ / "victim.ini", windir_ / "control.ini", kNobody);
    const std::filesystem::path err = root_ / "stderr";
    std::string command = std::string(MARIVELLE_TOOL_PATH) + " profile set S k 2 2>" + err.string();
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::string said = Text(err);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("could not write [S] k to " + (windir_ / "control.ini").string() +
                        ": not following the symbolic link " + (windir_ / "control.ini").string()),
              std::string::npos)
        << said;
    EXPECT_EQ(Text(root_ / "victim.ini"), "[S]\nk=1\n");
}

}  // namespace
}  // namespace profile_test
