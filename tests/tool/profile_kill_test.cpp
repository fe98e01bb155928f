// Profile writes under hostile conditions: writers of `marivelle-tool profile set` killed
// at random moments while a second process writes other keys, and a full disk, a read-only
// file system and unwritable files and directories. Whatever happens, the file reads whole,
// and a failed write says why.
#include <sched.h>
#include <signal.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"
#include "tests/platform/profile/profile_fixture.h"

namespace profile_test {
namespace {

// About half a megabyte of profile: many sections of ordinary keys, the target in the middle.
std::string HalfMegabyteProfile() {
    std::string text = "[Other writer]\r\nfirst=0\r\n";
    for (int s = 0; text.size() < 512 * 1024; ++s) {
        text += "[Section " + std::to_string(s) + "]\r\n";
        for (int k = 0; k < 20; ++k) text += "Key" + std::to_string(k) + "=value " + std::to_string(s * 100 + k) + "\r\n";
        if (s == 400) text += "[Middle]\r\nTarget=start\r\n";
    }
    return text;
}

std::string WithTarget(const std::string& text, const std::string& value) {
    plat::profile::ProfileFile file(text);
    EXPECT_TRUE(file.Set("Middle", "Target", value));
    return file.Text();
}

// "k" + std::to_string(i) draws a false -Wrestrict from GCC 12.
std::string OtherKey(int i) {
    std::string key = "k";
    key += std::to_string(i);
    return key;
}

int Status(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

pid_t SpawnSet(const std::string& value) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(MARIVELLE_TOOL_PATH, MARIVELLE_TOOL_PATH, "profile", "set", "Middle", "Target", value.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

class ProfileKill : public ProfileTest {
protected:
    int StaleCopies() const {
        int copies = 0;
        for (const std::string& name : DirEntries()) copies += name.starts_with(".control.ini.") ? 1 : 0;
        return copies;
    }
};

TEST_F(ProfileKill, AWriterKilledAnywhereLeavesTheOldFileOrTheNewOne) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::string current = HalfMegabyteProfile();
    PutFile(current);

    // How long one write takes here and now, so that the kills spread over all of it.
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        current = WithTarget(current, "warm" + std::to_string(i));
        ASSERT_EQ(Status(SpawnSet("warm" + std::to_string(i))), 0);
    }
    const auto oneWrite = (std::chrono::steady_clock::now() - started) / 3;
    ASSERT_EQ(FileText(), current);

    // A second writer of other keys all the while; none of its keys may be lost.
    constexpr int kOtherKeys = 300;
    pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        bool ok = true;
        for (int i = 0; i < kOtherKeys; ++i) {
            const std::string number = std::to_string(i);
            ok = WritePrivateProfileString("Other writer", OtherKey(i).c_str(), number.c_str(), "control.ini") && ok;
        }
        ::_exit(ok ? 0 : 1);
    }

    constexpr int kKills = 1000;
    int sawOld = 0, sawNew = 0, copiesSeen = 0;
    std::uniform_int_distribution<long> delay(0, std::chrono::duration_cast<std::chrono::microseconds>(oneWrite).count());
    for (int i = 0; i < kKills; ++i) {
        const std::string value = "kill " + std::to_string(i);
        pid_t writer = SpawnSet(value);
        ASSERT_GT(writer, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(writer, SIGKILL);
        Status(writer);

        // The other writer's section grows with its own writes: compare the rest.
        plat::profile::ProfileFile now(FileText());
        now.RemoveSection("Other writer");
        plat::profile::ProfileFile before(current);
        before.RemoveSection("Other writer");
        std::string next = WithTarget(before.Text(), value);
        if (now.Text() == before.Text()) {
            ++sawOld;
        } else if (now.Text() == next) {
            ++sawNew;
            current = WithTarget(current, value);
        } else {
            FAIL() << "after kill " << i << " the file is neither the old nor the new one";
        }
        copiesSeen += StaleCopies();
    }
    EXPECT_EQ(Status(other), 0);
    for (int i = 0; i < kOtherKeys; ++i)
        EXPECT_EQ(GetPrivateProfileInt("Other writer", OtherKey(i).c_str(), -1, "control.ini"),
                  static_cast<UINT>(i));

    // One finished write sweeps up what a writer killed between naming and renaming left.
    ASSERT_EQ(Status(SpawnSet("final")), 0);
    EXPECT_EQ(StaleCopies(), 0);
    EXPECT_EQ(Get("Middle", "Target"), "final");
    std::printf("[ figures  ] %d kills, one write %lld us: old file %d, new file %d, copies seen after kills %d\n",
                kKills, static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(oneWrite).count()),
                sawOld, sawNew, copiesSeen);
}

// Gives up root for the rest of a child process, so that file modes apply to it.
bool BecomeNobody() {
    if (::getuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
           ::setresuid(65534, 65534, 65534) == 0;
}

bool OwnedByNobody(const std::filesystem::path& path, mode_t mode) {
    return (::getuid() != 0 || ::chown(path.c_str(), 65534, 65534) == 0) && ::chmod(path.c_str(), mode) == 0;
}

TEST_F(ProfileKill, AFullDiskOrAnUnwritablePlaceKeepsTheOldFileWhole) {
    const std::string text = "[ScreenSaver.Marivelle]\nTrelvos=5\n" + std::string(40000, ';') + "\n[Tail]\nkeep=me\n";
    constexpr int kSkipped = 77;
    // Each runs in a child process with a mount namespace of its own, after the file was
    // put in place (on a 64 KiB tmpfs when `tmpfs`), and returns false when it cannot be
    // arranged on this machine.
    const struct {
        const char* name;
        bool tmpfs;
        const char* reason;  // what the failure says
        std::function<bool(const std::filesystem::path&)> arrange;
    } cases[] = {
        {"full disk", true, "No space left on device", [](const std::filesystem::path&) { return true; }},
        {"read-only file system", true, "Read-only file system",
         [](const std::filesystem::path& dir) {
             return ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
         }},
        {"unwritable directory", false, "Permission denied",
         [](const std::filesystem::path& dir) {
             return ::chmod(dir.parent_path().c_str(), 0755) == 0 && OwnedByNobody(dir / "control.ini", 0644) &&
                    OwnedByNobody(dir, 0555) && BecomeNobody();
         }},
        {"read-only file", false, "Permission denied",
         [](const std::filesystem::path& dir) {
             return ::chmod(dir.parent_path().c_str(), 0755) == 0 && OwnedByNobody(dir / "control.ini", 0444) &&
                    OwnedByNobody(dir, 0755) && BecomeNobody();
         }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(windir_);
        std::filesystem::create_directories(windir_);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool mounted = ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                           ::mount("tmpfs", windir_.c_str(), "tmpfs", 0, "size=64k") == 0;
            if (c.tmpfs && !mounted) ::_exit(kSkipped);
            PutFile(text);
            if (!c.arrange(windir_)) ::_exit(kSkipped);
            plat::profile::ReportWriteFailures(false);
            if (WritePrivateProfileString("ScreenSaver.Marivelle", "Trelvos", "6", "control.ini")) ::_exit(1);
            plat::profile::WriteFailure failure = plat::profile::LastWriteFailure();
            if (failure.reason != c.reason || failure.file != FilePath().string()) ::_exit(5);
            if (FileText() != text) ::_exit(2);
            if (DirEntries() != std::set<std::string>{"control.ini"}) ::_exit(3);
            if (GetPrivateProfileInt("ScreenSaver.Marivelle", "Trelvos", 1, "control.ini") != 5) ::_exit(4);
            ::_exit(0);
        }
        int status = Status(child);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        if (WEXITSTATUS(status) == kSkipped) {
            std::printf("[ skipped  ] %s: cannot be arranged here\n", c.name);
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << c.name << ": 1 written, 2 file changed, 3 copies left, 4 read wrong, 5 the wrong reason";
    }
}

}  // namespace
}  // namespace profile_test
