// Writing profile files: an edit changes only its own line, keeps the file's line endings,
// replaces the file whole, and loses nothing when two processes write at once.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/profile/profile_store.h"
#include "tests/platform/profile/profile_fixture.h"

namespace profile_test {
namespace {

class ProfileWrite : public ProfileTest {
protected:
    // stat follows symbolic links, so a link gives its target's mode. The mask drops the file type
    // and keeps the permission, set-id and sticky bits. If stat fails, the zeroed struct gives 0.
    mode_t Mode(const std::filesystem::path& path) const {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
};

TEST_F(ProfileWrite, FirstWriteCreatesThePrivateDirectoryAndTheFile) {
    // The first guard puts the outer value back before the second records it; otherwise TearDown
    // would restore this test's temporary path.
    env_.reset();
    // Neither a nor b exists yet, so the write has to make both levels.
    env_.emplace("MARIVELLE_WINDIR", (root_ / "a" / "b").c_str());
    EXPECT_EQ(WritePrivateProfileString("ScreenSaver.Marivelle", "Trelvos", "5", "control.ini"), TRUE);

    EXPECT_EQ(Mode(root_ / "a" / "b"), 0700u);
    // FileText looks under `windir_`, which this test does not use, so the file is read directly.
    std::ifstream in(root_ / "a" / "b" / "control.ini", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[ScreenSaver.Marivelle]\nTrelvos=5\n");
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Marivelle", "Trelvos", 1, "control.ini"), 5u);
}

// A replacement changes only the value text: writing 22 to "  a = 1" gives "  a = 22", with
// indent, spelling and spacing kept. A new key goes after the section's last line that is neither
// blank nor a comment, because a comment before a header belongs to the section that follows. For
// the same reason that comment survives when the section above it is deleted. Deleting what is not
// there succeeds and leaves the text as it was.
TEST_F(ProfileWrite, EditsTouchOnlyTheirOwnLines) {
    const std::string base =
        "; settings of several programs\n"
        "[First]\n"
        "  a = 1\n"
        "stray line\n"
        "\n"
        "; about the second section\n"
        "[Second]\n"
        "Key=old\n";
    const struct {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        std::string expected;
    } cases[] = {
        {"replace keeps the key's spelling", "second", "KEY", "new",
         "; settings of several programs\n[First]\n  a = 1\nstray line\n\n; about the second section\n"
         "[Second]\nKey=new\n"},
        {"replace keeps the spacing around the equals sign", "First", "A", "22",
         "; settings of several programs\n[First]\n  a = 22\nstray line\n\n; about the second section\n"
         "[Second]\nKey=old\n"},
        {"new key goes after the section's last line, before the comment", "First", "b", "3",
         "; settings of several programs\n[First]\n  a = 1\nstray line\nb=3\n\n; about the second section\n"
         "[Second]\nKey=old\n"},
        {"new section goes at the end after a blank line", "Third", "c", "4", base + "\n[Third]\nc=4\n"},
        {"null value deletes the key", "Second", "key", nullptr,
         "; settings of several programs\n[First]\n  a = 1\nstray line\n\n; about the second section\n"
         "[Second]\n"},
        {"null key deletes the section and keeps the next one's comment", "first", nullptr, nullptr,
         "; settings of several programs\n\n; about the second section\n[Second]\nKey=old\n"},
        {"deleting a missing key changes nothing", "First", "zz", nullptr, base},
        {"deleting a missing section changes nothing", "Nowhere", nullptr, nullptr, base},
    };
    for (const auto& c : cases) {
        // Each row starts from the same text, so the rows do not depend on their order.
        PutFile(base);
        EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, "control.ini"), TRUE) << c.name;
        EXPECT_EQ(FileText(), c.expected) << c.name;
    }
}

// Reads use the first k of the first [S], so the edit must land there: k=1 becomes k=9 while k=2
// and k=3 stay.
TEST_F(ProfileWrite, DuplicatesAreEditedWhereReadsLook) {
    PutFile("[S]\nk=1\nk=2\n[S]\nk=3\n");
    ASSERT_EQ(WritePrivateProfileString("S", "k", "9", "control.ini"), TRUE);
    EXPECT_EQ(FileText(), "[S]\nk=9\nk=2\n[S]\nk=3\n");

    // Deleting must not uncover a duplicate that reads would then find.
    ASSERT_EQ(WritePrivateProfileString("S", "k", nullptr, "control.ini"), TRUE);
    // Removing k=9 alone would let reads find k=2, so the duplicates within the first section must
    // go too.
    EXPECT_EQ(Get("S", "k"), "<default>");
    // Both [S] sections have to go: if only the first went, the second would become the one that
    // reads search, and its k=3 would appear.
    ASSERT_EQ(WritePrivateProfileString("s", nullptr, nullptr, "control.ini"), TRUE);
    EXPECT_EQ(FileText(), "");
}

// Added lines take the first line ending found in the file, or LF when it has none. A last line
// without an ending gets one before a new line follows, so "[S]" becomes "[S]\nj=v\n". Replacing a
// value elsewhere leaves such a last line unended, and existing mixed endings are not made
// uniform.
TEST_F(ProfileWrite, TheFileKeepsItsLineEndings) {
    const struct {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        std::string after;
    } cases[] = {
        {"CRLF, new key", "[S]\r\nk=1\r\n", "S", "j", "[S]\r\nk=1\r\nj=v\r\n"},
        {"CRLF, new section", "[S]\r\nk=1\r\n", "T", "j", "[S]\r\nk=1\r\n\r\n[T]\r\nj=v\r\n"},
        {"CRLF, no final newline", "[S]\r\nk=1", "S", "j", "[S]\r\nk=1\r\nj=v\r\n"},
        {"CRLF, replaced value", "[S]\r\nj=old\r\nk=1", "S", "j", "[S]\r\nj=v\r\nk=1"},
        {"LF, no final newline", "[S]\nk=1", "S", "j", "[S]\nk=1\nj=v\n"},
        {"LF, header is the last line", "[S]", "S", "j", "[S]\nj=v\n"},
        {"mixed: the first line ending decides", "[S]\nk=1\r\n", "T", "j", "[S]\nk=1\r\n\n[T]\nj=v\n"},
    };
    for (const auto& c : cases) {
        PutFile(c.before);
        EXPECT_EQ(WritePrivateProfileString(c.section, c.key, "v", "control.ini"), TRUE) << c.name;
        EXPECT_EQ(FileText(), c.after) << c.name;
    }
}

// Each text would be parsed differently from how it was given. A line break in a value starts a
// new line, an equals sign in a key moves the split ("a=b" would read as key a), a leading
// semicolon makes a comment, a leading bracket makes a header, and a closing bracket ends the
// section name early. Blank keys and empty or null sections are refused as well.
TEST_F(ProfileWrite, TextThatWouldNotReadBackIsRefusedAndTheFileKept) {
    const std::string base = "[S]\nk=1\n";
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"S", "k", "two\nlines"}, {"S", "k", "cr\r"}, {"S", "a=b", "1"},   {"S", "", "1"},
        {"S", "  ", "1"},         {"S", ";k", "1"},   {"S", "[k", "1"},    {"S", "k\n", "1"},
        {"S]", "k", "1"},         {"", "k", "1"},     {"S\r\n", "k", "1"}, {nullptr, "k", "1"},
    };
    for (const auto& c : cases) {
        PutFile(base);
        EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, "control.ini"), FALSE)
            << (c.section ? c.section : "(null)") << " / " << c.key;
        EXPECT_EQ(FileText(), base);
    }
    EXPECT_EQ(WritePrivateProfileString("S", "k", "2", nullptr), FALSE);
}

// The 20 writes cycle through k0, k1 and k2, so the last values are those of i = 18, 19 and 17.
// The keys stay in the order in which they were first added.
TEST_F(ProfileWrite, ReplacingLeavesNoTemporaryFiles) {
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(WritePrivateProfileString("S", ("k" + std::to_string(i % 3)).c_str(),
                                            std::to_string(i).c_str(), "control.ini"),
                  TRUE);
    EXPECT_EQ(DirEntries(), std::set<std::string>{"control.ini"});
    EXPECT_EQ(FileText(), "[S]\nk0=18\nk1=19\nk2=17\n");
}

// A leftover is a regular file named with a dot, the profile's name, a dot and exactly six letters
// or digits. The kept names each miss by one point: five or seven characters, a hyphen, another
// profile's name, no leading dot.
TEST_F(ProfileWrite, CopiesLeftByAKilledWriterAreRemovedAndNothingElse) {
    PutFile("[S]\nk=1\n");
    const char* stale[] = {".control.ini.Ab3xYz", ".control.ini.000000"};
    const char* kept[] = {".control.ini.Ab3xY", ".control.ini.Ab3xYz7", ".control.ini.Ab-xYz", ".other.ini.Ab3xYz",
                          "control.ini.Ab3xYz"};
    for (const char* name : stale) PutFile("[S]\nk=stale copy\n", name);
    for (const char* name : kept) PutFile("mine\n", name);
    // This name fits the pattern, but it is a directory and must stay.
    std::filesystem::create_directory(windir_ / ".control.ini.dir123");

    ASSERT_EQ(WritePrivateProfileString("S", "k", "2", "control.ini"), TRUE);
    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert({"control.ini", ".control.ini.dir123"});
    EXPECT_EQ(DirEntries(), expected);
    EXPECT_EQ(FileText(), "[S]\nk=2\n");
}

// The file is replaced by a new one, so its mode has to be carried over from the old; 0640 differs
// from the 0600 a new profile gets, which tells the two apart.
TEST_F(ProfileWrite, ReplacingKeepsTheFilesPermissions) {
    PutFile("[S]\nk=1\n");
    std::filesystem::permissions(FilePath(), std::filesystem::perms(0640));
    ASSERT_EQ(WritePrivateProfileString("S", "k", "2", "control.ini"), TRUE);
    EXPECT_EQ(Mode(FilePath()), 0640u);
    ASSERT_EQ(WritePrivateProfileString("S", "k", "3", "other.ini"), TRUE);
    EXPECT_EQ(Mode(FilePath("other.ini")), 0600u) << "a new profile is private";
}

// The replacement must happen at the link's target. Renaming a new file onto the link's own path
// would turn the link into a regular file and leave the target with the old value.
TEST_F(ProfileWrite, ASymbolicLinkStaysALink) {
    std::filesystem::create_directories(windir_);
    std::filesystem::path target = root_ / "dotfiles" / "control.ini";
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << "[S]\nk=1\n";
    std::filesystem::create_symlink(target, FilePath());

    ASSERT_EQ(WritePrivateProfileString("S", "k", "2", "control.ini"), TRUE);
    EXPECT_TRUE(std::filesystem::is_symlink(FilePath()));
    std::ifstream in(target, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[S]\nk=2\n");
}

TEST_F(ProfileWrite, AFileTooLargeToReadWholeIsNeverRewritten) {
    // The semicolons alone fill the limit, so [Tail] lies beyond what a read takes in. Rewriting
    // from that part would drop keep=me, which is why the write must fail even though k itself is
    // within reach.
    std::string huge =
        "[S]\nk=1\n" + std::string(plat::profile::kMaxProfileBytes, ';') + "\n[Tail]\nkeep=me\n";
    PutFile(huge);
    EXPECT_EQ(WritePrivateProfileString("S", "k", "2", "control.ini"), FALSE);
    EXPECT_EQ(FileText(), huge);
    EXPECT_NE(plat::profile::LastWriteFailure().reason.find("larger than 1 MiB"), std::string::npos)
        << plat::profile::LastWriteFailure().reason;
}

// With nothing to delete the call succeeds, and it must not make the directory on the way.
TEST_F(ProfileWrite, DeletingFromAProfileThatNeverExistedCreatesNothing) {
    EXPECT_EQ(WritePrivateProfileString("S", "k", nullptr, "control.ini"), TRUE);
    EXPECT_EQ(WritePrivateProfileString("S", nullptr, nullptr, "control.ini"), TRUE);
    EXPECT_FALSE(std::filesystem::exists(windir_));
}

TEST_F(ProfileWrite, OnlyBareNamesAreAccepted) {
    // A file a path name would reach, to prove that reads do not go there either.
    std::filesystem::create_directories(windir_ / "sub");
    // "sub/control.ini" and "../control.ini" would reach these two files, so a read that followed
    // the path would give 1 and not the default.
    std::ofstream(windir_ / "sub" / "control.ini") << "[S]\nk=1\n";
    std::ofstream(root_ / "control.ini") << "[S]\nk=1\n";
    // Separators of both kinds are refused, and so are two dots in a row anywhere in the name, as
    // in "x..ini".
    const char* refused[] = {"sub/control.ini",  "../control.ini",  "..", ".", "", "a\\b.ini", "x..ini",
                             "/tmp/control.ini"};
    for (const char* name : refused) {
        EXPECT_EQ(Get("S", "k", "<default>", name), "<default>") << name;
        EXPECT_EQ(GetPrivateProfileInt("S", "k", 9, name), 9u) << name;
        EXPECT_EQ(WritePrivateProfileString("S", "k", "2", name), FALSE) << name;
    }
    EXPECT_EQ(DirEntries(), std::set<std::string>{"sub"});
    EXPECT_EQ(std::filesystem::directory_iterator(windir_ / "sub")->path().filename(), "control.ini");
}

// Each write reads the file, edits it and replaces it whole. Without exclusion between processes,
// one could replace the file with a copy made before the other's key was added, and that key would
// be lost.
TEST_F(ProfileWrite, TwoProcessesWritingAtOnceLoseNoKey) {
    constexpr int kWrites = 200;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        // The child leaves through _exit, so it does not return into the test framework or run
        // TearDown, which would remove the directory while the other process is still writing.
        if (children[c] == 0) {
            bool ok = true;
            for (int i = 0; i < kWrites; ++i) {
                std::string key = "writer" + std::to_string(c) + "." + std::to_string(i);
                // After one failed write the short circuit skips the rest, and the child reports
                // failure in its exit status.
                ok = ok && WritePrivateProfileString("Shared", key.c_str(), std::to_string(i).c_str(),
                                                     "control.ini");
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        // Both children must have ended before the keys are counted.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int missing = 0;
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kWrites; ++i) {
            std::string key = "writer" + std::to_string(c) + "." + std::to_string(i);
            // The default -1 comes back as 65535, which no i from 0 to 199 equals, so a missing
            // key counts as missing even for i = 0.
            if (GetPrivateProfileInt("Shared", key.c_str(), -1, "control.ini") != static_cast<UINT>(i))
                ++missing;
        }
    }
    EXPECT_EQ(missing, 0);
    // Whatever keeps the writers apart must leave no file of its own in the directory.
    EXPECT_EQ(DirEntries(), std::set<std::string>{"control.ini"});
}

}  // namespace
}  // namespace profile_test
