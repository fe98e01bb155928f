// Where a bare profile name lives: the Windows directory chosen from the environment.
#include <pwd.h>
#include <unistd.h>

#include "tests/platform/profile/profile_fixture.h"

namespace profile_test {
namespace {

// The rows fix the order of choice: a non-empty MARIVELLE_WINDIR is used as it stands, then an
// absolute XDG_CONFIG_HOME with "/marivelle" added, then HOME with "/.config/marivelle". An empty
// variable counts as unset, and a relative XDG path such as "relative/cfg" is passed over.
TEST(ProfileLocation, TheWindowsDirectoryFollowsTheEnvironment) {
    const struct {
        const char* windir;
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/srv/win", "/cfg", "/home/u", "/srv/win"},
        {"", "/cfg", "/home/u", "/cfg/marivelle"},
        {nullptr, "/cfg", "/home/u", "/cfg/marivelle"},
        {nullptr, "relative/cfg", "/home/u", "/home/u/.config/marivelle"},
        {nullptr, "", "/home/u", "/home/u/.config/marivelle"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/marivelle"},
    };
    for (const auto& c : cases) {
        // The three guards end with each pass, so no row sees the variables of the row before.
        ScopedEnv windir("MARIVELLE_WINDIR", c.windir);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(plat::profile::WindowsDirectory(), c.expected)
            << (c.windir ? c.windir : "-") << " " << (c.xdg ? c.xdg : "-");
    }
}

TEST(ProfileLocation, WithoutHomeTheAccountsHomeDirectoryIsUsed) {
    ScopedEnv windir("MARIVELLE_WINDIR", nullptr);
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    const passwd* account = ::getpwuid(::getuid());
    // getpwuid gives null for a user id without an account, and `pw_dir` is read below.
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(plat::profile::WindowsDirectory(), std::string(account->pw_dir) + "/.config/marivelle");
}

}  // namespace
}  // namespace profile_test
