// Dead keys and Compose sequences: what a sequence of key symbols types, by the locale's
// table and by the user's own Compose file, and which table a locale name picks.

#include "platform/backend/key_compose.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace plat::keys {
namespace {

// The user's own Compose file, which comes before the locale's table; it includes that
// table, so what a test sees does not hang on the machine's ~/.XCompose.
class ComposeFile {
public:
    explicit ComposeFile(const std::string& extra) {
        char name[] = "/tmp/marivelle-compose-XXXXXX";
        int fd = ::mkstemp(name);
        ::close(fd);
        path_ = name;
        std::ofstream(path_) << "include \"%L\"\n" << extra;
        ::setenv("XCOMPOSEFILE", path_.c_str(), 1);
    }
    ~ComposeFile() {
        ::unsetenv("XCOMPOSEFILE");
        ::unlink(path_.c_str());
    }
    ComposeFile(const ComposeFile&) = delete;
    ComposeFile& operator=(const ComposeFile&) = delete;

private:
    std::string path_;
};

// The text of each press, "<held>" while a sequence goes on or was given up, "<pass>"
// when the key types its own text.
std::vector<std::string> Feed(Composer& c, const std::vector<unsigned long>& symbols) {
    std::vector<std::string> out;
    for (unsigned long s : symbols) {
        char text[32];
        switch (c.Feed(static_cast<uint32_t>(s), text, sizeof text)) {
        case Composer::Result::Pass: out.push_back("<pass>"); break;
        case Composer::Result::Held: out.push_back("<held>"); break;
        case Composer::Result::Composed: out.push_back(text); break;
        }
    }
    return out;
}

using Texts = std::vector<std::string>;

TEST(KeyCompose, DeadKeysAndComposeSequencesTypeTheirCharacters) {
    ComposeFile file("<Multi_key> <m> <v> : \"mv!\"\n");
    const struct {
        const char* name;
        std::vector<unsigned long> symbols;
        Texts want;
    } cases[] = {
        {"circumflex e", {XK_dead_circumflex, XK_e}, {"<held>", "\xC3\xAA"}},
        {"acute e", {XK_dead_acute, XK_e}, {"<held>", "\xC3\xA9"}},
        {"circumflex a, then a plain a", {XK_dead_circumflex, XK_a, XK_a}, {"<held>", "\xC3\xA2", "<pass>"}},
        {"Shift inside the sequence", {XK_dead_acute, XK_Shift_L, XK_E}, {"<held>", "<held>", "\xC3\x89"}},
        {"the dead key alone, by space", {XK_dead_circumflex, XK_space}, {"<held>", "^"}},
        {"Compose key", {XK_Multi_key, XK_apostrophe, XK_e}, {"<held>", "<held>", "\xC3\xA9"}},
        {"no such sequence: given up, then keys type again", {XK_dead_acute, XK_x, XK_x}, {"<held>", "<held>", "<pass>"}},
        {"the user's own sequence", {XK_Multi_key, XK_m, XK_v}, {"<held>", "<held>", "mv!"}},
        {"plain keys", {XK_a, XK_Return, XK_Shift_L}, {"<pass>", "<pass>", "<pass>"}},
    };
    for (const char* locale : {"de_DE.UTF-8", "C", "fr_FR.ISO8859-1"}) {
        Composer composer(locale);
        ASSERT_TRUE(composer.HasTable()) << locale;
        for (const auto& c : cases) EXPECT_EQ(Feed(composer, c.symbols), c.want) << locale << ": " << c.name;
    }
}

TEST(KeyCompose, ALocaleWithNoTableOfItsOwnGetsTheCommonOne) {
    // No user file anywhere: the locale's table is all there is.
    std::string home = ::testing::TempDir() + "/marivelle-compose-home";
    const char* saved[3] = {};
    const char* names[3] = {"XCOMPOSEFILE", "HOME", "XDG_CONFIG_HOME"};
    std::string old[3];
    for (int i = 0; i < 3; ++i)
        if ((saved[i] = std::getenv(names[i]))) old[i] = saved[i];
    ::unsetenv("XCOMPOSEFILE");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    Composer composer("xx_YY.UTF-8");
    for (int i = 0; i < 3; ++i)
        if (saved[i])
            ::setenv(names[i], old[i].c_str(), 1);
        else
            ::unsetenv(names[i]);
    ASSERT_TRUE(composer.HasTable());
    EXPECT_EQ(Feed(composer, {XK_dead_circumflex, XK_e}), (Texts{"<held>", "\xC3\xAA"}));
}

TEST(KeyCompose, ResetForgetsAHalfTypedSequence) {
    ComposeFile file("");
    Composer composer("en_US.UTF-8");
    EXPECT_EQ(Feed(composer, {XK_dead_circumflex}), Texts{"<held>"});
    composer.Reset();
    EXPECT_EQ(Feed(composer, {XK_e}), Texts{"<pass>"});
}

TEST(KeyCompose, LocaleNamesPickATableInUtf8) {
    const struct {
        const char* locale;
        const char* want;
    } cases[] = {
        {"de_DE.UTF-8", "de_DE.UTF-8"}, {"de_DE.ISO-8859-1", "de_DE.UTF-8"}, {"de_DE@euro", "de_DE.UTF-8"},
        {"fr_FR", "fr_FR.UTF-8"},       {"C", "C.UTF-8"},                    {"C.UTF-8", "C.UTF-8"},
        {"POSIX", "C.UTF-8"},           {"", "C.UTF-8"},                     {nullptr, "C.UTF-8"},
    };
    for (const auto& c : cases) {
        char out[64];
        EXPECT_STREQ(ComposeLocaleFor(c.locale, out, sizeof out), c.want) << (c.locale ? c.locale : "(none)");
    }
}

}  // namespace
}  // namespace plat::keys
