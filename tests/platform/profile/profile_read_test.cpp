// Reading profile files: whatever state a file is in, a read answers with a value or with
// the caller's default, and never throws or hangs; one that could not read the file says so.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "platform/core/faults.h"
#include "tests/platform/profile/profile_fixture.h"

namespace profile_test {
namespace {

// A literal with its zero bytes kept.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
    // N counts the literal's own terminator, so N - 1 drops that one and keeps the zeros inside:
    // "[S]\nk=ab\0cd\n" gives 12 bytes, where a plain conversion from a pointer would stop after
    // 8.
    return std::string(text, N - 1);
}

struct ReadCase {
    const char* name;
    // A std::string and not a pointer, so that a case can hold zero bytes.
    std::string file;
    const char* section;
    const char* key;
    const char* expected;
};

class ProfileRead : public ProfileTest {};

// Only the first section of a given name is searched, and in it the first matching key wins. So
// "[S]\nj=1\n[S]\nk=2\n" gives the default for k although a later [S] has it. A "[broken" line
// still ends the section before it, which keeps k=1 below it out of [S].
TEST_F(ProfileRead, AnyFileGivesAValueOrTheDefault) {
    const ReadCase cases[] = {
        {"empty file", "", "S", "k", "<default>"},
        {"line without equals sign", "[S]\nk\n", "S", "k", "<default>"},
        {"key before any section", "k=1\n[S]\n", "S", "k", "<default>"},
        {"key in another section", "[T]\nk=1\n[S]\nj=2\n", "S", "k", "<default>"},
        {"first of duplicate sections", "[S]\nk=1\n[S]\nk=2\n", "S", "k", "1"},
        {"later duplicate section ignored", "[S]\nj=1\n[S]\nk=2\n", "S", "k", "<default>"},
        {"first of duplicate keys", "[S]\nk=1\nk=2\n", "S", "k", "1"},
        {"CRLF lines", "[S]\r\nk=1\r\nj=2\r\n", "S", "k", "1"},
        {"no final newline", "[S]\nk=last", "S", "k", "last"},
        {"carriage return at the very end", "[S]\nk=last\r", "S", "k", "last"},
        {"blanks around names and values", "  [ S ]  \n \t k  = v a l \t\n", "S", "k", "v a l"},
        {"comment line is no key", "[S]\n;k=1\n", "S", "k", "<default>"},
        {"key after a comment", "[S]\n ; k=1\nk=2\n", "S", "k", "2"},
        {"empty value is a value", "[S]\nk=\n", "S", "k", ""},
        {"equals sign inside the value", "[S]\nk=a=b\n", "S", "k", "a=b"},
        {"value cut at a zero byte", Bytes("[S]\nk=ab\0cd\n"), "S", "k", "ab"},
        {"zero byte in an earlier line", Bytes("[S]\nx\0=1\nk=2\n"), "S", "k", "2"},
        {"header without bracket opens a section", "[S]\nj=0\n[broken\nk=1\n", "S", "k", "<default>"},
        {"text after the bracket", "[S] trailing\nk=1\n", "S", "k", "1"},
        {"binary bytes before the section", Bytes("\xff\xfe\0\x01[\x80=\n\r\r\n[S]\nk=1\n"), "S", "k", "1"},
        {"binary bytes only", Bytes("\x7f\x00\x9b\x5b\x3d\x0a\x0d\xff"), "S", "k", "<default>"},
    };
    for (const ReadCase& c : cases) {
        PutFile(c.file);
        EXPECT_EQ(Get(c.section, c.key), c.expected) << c.name;
    }
}

// SetUp leaves the Windows directory uncreated, so this also shows that a read does not make it.
TEST_F(ProfileRead, MissingFileOrDirectoryGivesDefaultsAndCreatesNothing) {
    EXPECT_EQ(Get("S", "k"), "<default>");
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 7, "control.ini"), 7u);
    EXPECT_FALSE(std::filesystem::exists(windir_));
}

// The names are single bytes, not UTF-8. Adding 0x20 to a capital is not enough to fold them: C9
// to E9 is 0x20 apart, but 8A to 9A is 0x10 and 9F to FF is 0x60.
TEST_F(ProfileRead, NamesMatchWithoutRegardToLetterCase) {
    // Windows-1252: C9/E9 are E with acute, 8A/9A S with caron, 9F/FF Y with diaeresis.
    PutFile(
        "[ScreenSaver.Marivelle]\nPWPROTECTED=1\nBackground Color=0xff\n"
        "[\xC9T\xC9]\ncl\xE9=summer\n[\x8A\x9F]\nk=caron\n");
    EXPECT_EQ(Get("screensaver.marivelle", "PWProtected"), "1");
    EXPECT_EQ(Get("SCREENSAVER.MARIVELLE", "background color"), "0xff");
    EXPECT_EQ(Get("\xE9t\xE9", "CL\xC9"), "summer");
    EXPECT_EQ(Get("\x9A\xFF", "K"), "caron");
    // Folding is by case only: an accented letter is not its bare letter.
    EXPECT_EQ(Get("ete", "cle"), "<default>");
}

// Leading digits count, after an optional minus but not a plus, and the result is taken modulo
// 65536: 70000 gives 70000 - 65536 = 4464, and -1 gives 65535. "0x10" stops at the x and gives 0.
// The 21-digit value does not fit in 64 bits, yet its low 16 bits must still come out right, so
// the conversion may not saturate.
TEST_F(ProfileRead, IntegerIsTheDecimalValueKeptTo16Bits) {
    const struct {
        const char* value;
        UINT expected;
    } cases[] = {
        {"42", 42},       {"-1", 65535}, {"65535", 65535}, {"65536", 0}, {"70000", 4464},
        {"32768", 32768}, {"12abc", 12}, {"abc", 0},       {"", 0},      {"+5", 0},
        {"0x10", 0},      {"007", 7},    {"-", 0},         {"  9  ", 9}, {"123456789012345678901", 27701},
    };
    for (const auto& c : cases) {
        PutFile(std::string("[S]\nk=") + c.value + "\n");
        // With 77 as the default, a 0 proves that the key was found and its text held no number;
        // the default is for a missing key only.
        EXPECT_EQ(GetPrivateProfileInt("S", "k", 77, "control.ini"), c.expected) << '"' << c.value << '"';
    }
    EXPECT_EQ(GetPrivateProfileInt("S", "missing", 77, "control.ini"), 77u);
    // The default is cut to 16 bits as well, so -1 comes back as 65535.
    EXPECT_EQ(GetPrivateProfileInt("S", "missing", -1, "control.ini"), 65535u);
}

// The size includes the terminator and the returned length does not: size 4 on "abcdef" stores
// "abc" and returns 3. The '#' filling shows which bytes a call left alone.
TEST_F(ProfileRead, StringIsCutToTheBufferAndZeroTerminated) {
    PutFile("[S]\nk=abcdef\n");
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 4, "control.ini"), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(std::string(buffer + 4, 4), "####") << "wrote past the buffer";

    // Size 1 has room for the terminator only.
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 1, "control.ini"), 0);
    EXPECT_STREQ(buffer, "");

    // Filled again because the call before put a zero in the first byte.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 0, "control.ini"), 0);
    EXPECT_EQ(buffer[0], '#') << "a zero-sized buffer must not be touched";

    // A default is cut by the same rule as a value from the file.
    EXPECT_EQ(GetPrivateProfileString("S", "none", "defaults", buffer, 5, "control.ini"), 4);
    EXPECT_STREQ(buffer, "defa");
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 8, "control.ini"), 6);
    EXPECT_STREQ(buffer, "abcdef");
}

// A null section or key does not list names, as the Win32 call of this name would; it gives the
// default. A null default stands for the empty string.
TEST_F(ProfileRead, NullNamesGiveTheDefault) {
    PutFile("[S]\nk=1\n");
    EXPECT_EQ(Get(nullptr, "k"), "<default>");
    EXPECT_EQ(Get("S", nullptr), "<default>");
    EXPECT_EQ(Get("S", "k", "<default>", nullptr), "<default>");
    EXPECT_EQ(GetPrivateProfileInt(nullptr, "k", 3, "control.ini"), 3u);
    EXPECT_EQ(Get("S", "missing", nullptr), "");
}

// Both reads run in one process, so contents kept from the first would show in the second.
TEST_F(ProfileRead, EachReadSeesTheFileAsItIsNow) {
    PutFile("[S]\nk=before\n");
    EXPECT_EQ(Get("S", "k"), "before");
    PutFile("[S]\nk=after\n");
    EXPECT_EQ(Get("S", "k"), "after");
}

TEST_F(ProfileRead, OnlyTheFirstMebibyteOfAHugeFileIsRead) {
    std::string filler(2u << 20, 'x');
    // Breaks the filler into lines of 80 x's. They hold no equals sign or bracket, so they add no
    // key or section, and they push [S2] beyond the first mebibyte.
    for (size_t i = 80; i < filler.size(); i += 81) filler[i] = '\n';
    PutFile("[S]\nearly=1\n" + filler + "\n[S2]\nlate=2\n");
    EXPECT_EQ(Get("S", "early"), "1");
    EXPECT_EQ(Get("S2", "late"), "<default>");
}

TEST_F(ProfileRead, SomethingOtherThanAFileReadsAsMissing) {
    // Makes a directory at the profile's own path, not just its parent.
    std::filesystem::create_directories(FilePath());
    EXPECT_EQ(Get("S", "k"), "<default>");
    std::filesystem::remove(FilePath());

    // A FIFO with no writer would block an ordinary open for reading.
    ASSERT_EQ(::mkfifo(FilePath().c_str(), 0600), 0);
    EXPECT_EQ(Get("S", "k"), "<default>");
}

// An override matches section and key without regard to case and whatever the file name, so it
// answers even for other.ini, which does not exist. Keys without an override still come from the
// file.
TEST_F(ProfileRead, OverridesComeBeforeTheFile) {
    PutFile("[ScreenSaver.Marivelle]\nTrelvos=1\nRefresh Speed=50\n");
    plat::profile::SetOverride("ScreenSaver.Marivelle", "Trelvos", "40");
    EXPECT_EQ(GetPrivateProfileInt("screensaver.marivelle", "TRELVOS", 1, "control.ini"), 40u);
    EXPECT_EQ(Get("ScreenSaver.Marivelle", "Trelvos", "", "other.ini"), "40");
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Marivelle", "Refresh Speed", 10, "control.ini"), 50u);

    // The same name in other letter case replaces the first override; were it added beside it, 40
    // could still be found.
    plat::profile::SetOverride("SCREENSAVER.MARIVELLE", "trelvos", "60");
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Marivelle", "Trelvos", 1, "control.ini"), 60u);

    plat::profile::ClearOverrides();
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Marivelle", "Trelvos", 1, "control.ini"), 1u);
}

// Until the scope ends, every new file handle is refused (EMFILE).
class NoFreeFileHandles {
public:
    NoFreeFileHandles() {
        ::getrlimit(RLIMIT_NOFILE, &old_);
        // dup takes the lowest free descriptor, and that number becomes the limit. With 0 to 4
        // open it gives 5, and a limit of 5 allows only descriptors below 5, all in use. Handles
        // already open keep working.
        int lowest = ::dup(0);
        ::close(lowest);
        rlimit none = old_;
        // Only the soft limit drops; a process may raise that again without privilege, which the
        // destructor needs.
        none.rlim_cur = static_cast<rlim_t>(lowest);
        ::setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoFreeFileHandles() { ::setrlimit(RLIMIT_NOFILE, &old_); }
    // A copy would put the limit back when the first of the two ended.
    NoFreeFileHandles(const NoFreeFileHandles&) = delete;
    NoFreeFileHandles& operator=(const NoFreeFileHandles&) = delete;

private:
    rlimit old_{};
};

TEST_F(ProfileRead, AReadThatCannotReadTheFileGivesTheDefaultAndSaysWhy) {
    PutFile("[S]\nk=7\n");
    const struct {
        const char* name;
        std::function<void()> before;  // sets the trouble up; undone by `after`
        const char* key;
        DWORD error;
    } cases[] = {
        {"a value", [] {}, "k", ERROR_SUCCESS},
        {"a missing key", [] {}, "other", ERROR_SUCCESS},
        {"no memory for the file", [] { plat::InjectFault(plat::Fault::ProfileRead, 1); }, "k",
         ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // True only for the row whose key exists and whose read succeeds; the others must give the
        // default.
        const bool value = c.error == ERROR_SUCCESS && std::strcmp(c.key, "k") == 0;
        for (bool asString : {true, false}) {
            // A marker that must be overwritten: a successful read has to set ERROR_SUCCESS, not
            // leave the old error standing.
            SetLastError(12345);
            c.before();
            if (asString)
                EXPECT_EQ(Get("S", c.key), value ? "7" : "<default>");
            else
                EXPECT_EQ(GetPrivateProfileInt("S", c.key, 3, "control.ini"), value ? 7u : 3u);
            EXPECT_EQ(GetLastError(), c.error);
            // Disarms what `before` set up, so that the next pass starts without a fault.
            plat::ClearFaults();
        }
    }
    // Out of file handles, which says nothing of the file either.
    for (bool asString : {true, false}) {
        UINT number = 0;
        std::string text;
        DWORD error = 0;
        {
            // The limit holds for this block only. The results are copied out and checked after
            // it, so that the assertions run with handles available again.
            NoFreeFileHandles full;
            if (asString)
                text = Get("S", "k");
            else
                number = GetPrivateProfileInt("S", "k", 3, "control.ini");
            // Taken right after the read, before anything else can change the last error.
            error = GetLastError();
        }
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_READ_FAULT));
        if (asString)
            EXPECT_EQ(text, "<default>");
        else
            EXPECT_EQ(number, 3u);
    }
    // A missing file is no failure, and a read that works clears the error of the one before.
    std::filesystem::remove(FilePath());
    EXPECT_EQ(Get("S", "k"), "<default>");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

}  // namespace
}  // namespace profile_test
