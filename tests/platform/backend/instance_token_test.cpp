// The single-instance token across real processes: held by one, refused to another, free
// again the moment its holder dies, even by SIGKILL, and kept where no other user can reach.

#include "platform/backend/instance_token.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace plat {
namespace {

// A key no other test run on this machine uses.
std::string UniqueKey(const char* what) { return std::string(what) + "-" + std::to_string(::getpid()); }

// Runs `body` in a child process; its result is the child's exit code.
template <typename F>
int InChild(F body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstanceToken, OneHolderAtATimeAndOtherKeysAreIndependent) {
    const std::string key = UniqueKey("holder"), other = UniqueKey("other");
    ASSERT_TRUE(AcquireInstanceToken(key));
    EXPECT_TRUE(AcquireInstanceToken(key));  // the holder asking again is still the one instance
    EXPECT_EQ(InChild([&] { return AcquireInstanceToken(key) ? 1 : 0; }), 0);
    EXPECT_EQ(InChild([&] { return AcquireInstanceToken(other) ? 1 : 0; }), 1);
    // That child has ended, so its token went with it.
    EXPECT_TRUE(AcquireInstanceToken(other));
}

TEST(InstanceToken, ABlockedOrKilledHolderIsHonouredThenForgotten) {
    const std::string key = UniqueKey("killed");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        char ok = AcquireInstanceToken(key) ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    EXPECT_FALSE(AcquireInstanceToken(key));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(AcquireInstanceToken(key));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(InstanceToken, AProgramTheHolderStartsDoesNotInheritIt) {
    const std::string key = UniqueKey("exec");
    // Close-on-exec itself: the parent sees end-of-file once the program has replaced the
    // forked copy, which is when an inherited socket would become the program's.
    int pipefd[2];
    ASSERT_EQ(::pipe2(pipefd, O_CLOEXEC), 0);
    int code = InChild([&] {
        if (!AcquireInstanceToken(key)) return 2;
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        (void)!::write(pipefd[1], &grandchild, sizeof grandchild);
        return 0;  // the holder ends; the program it started lives on
    });
    ASSERT_EQ(code, 0);
    ::close(pipefd[1]);
    pid_t grandchild = 0;
    ASSERT_EQ(::read(pipefd[0], &grandchild, sizeof grandchild), static_cast<ssize_t>(sizeof grandchild));
    char rest;
    EXPECT_EQ(::read(pipefd[0], &rest, 1), 0);
    EXPECT_EQ(::kill(grandchild, 0), 0);  // the program still runs
    // The exec closes the pipe and the token in turn, and the token's lock is let go a
    // moment after its descriptor: end-of-file alone does not mean the token is free yet.
    bool acquired = false;
    for (int i = 0; i < 200 && !(acquired = AcquireInstanceToken(key)); ++i) ::usleep(10000);
    EXPECT_TRUE(acquired);
    EXPECT_EQ(::kill(grandchild, 0), 0);  // and it was free while the program ran
    ::kill(grandchild, SIGKILL);
    ::close(pipefd[0]);
}

// Points XDG_RUNTIME_DIR at a fresh directory for one test, and puts it back afterwards.
class RuntimeDir {
public:
    RuntimeDir() {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        char tmpl[] = "/tmp/marivelle-token-test.XXXXXX";
        path_ = ::mkdtemp(tmpl);
        ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~RuntimeDir() {
        if (old_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        std::filesystem::remove_all(path_);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_, old_;
};

// A directory that others may write to, or one of another user's, could hold a token that
// someone else planted: the answer is "go ahead", with the reason.
TEST(InstanceToken, LivesInTheRuntimeDirectoryOnlyWhenThatIsPrivate) {
    RuntimeDir dir;
    const std::string key = UniqueKey("private");
    std::string problem;
    EXPECT_TRUE(AcquireInstanceToken(key, &problem));
    EXPECT_EQ(problem, "");
    struct stat st;
    ASSERT_EQ(::stat((dir.Path() + "/marivelle").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(InChild([&] { return AcquireInstanceToken(key) ? 1 : 0; }), 0);

    auto goesAheadBecause = [](const char* what, const char* reason) {
        return InChild([&] {
            std::string why;
            return AcquireInstanceToken(UniqueKey(what), &why) && why.find(reason) != std::string::npos ? 1 : 0;
        });
    };
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    EXPECT_EQ(goesAheadBecause("open", "writable"), 1);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0700), 0);
    if (::getuid() == 0) {
        ASSERT_EQ(::chown(dir.Path().c_str(), 65534, 65534), 0);
        EXPECT_EQ(goesAheadBecause("foreign", "another user"), 1);
    }
}

TEST(InstanceToken, AnotherUserCannotTakeOrBlockIt) {
    // CI runs as root: there a skip would hide that the case never ran.
    if (::getuid() != 0) {
        if (std::getenv("CI")) FAIL() << "needs root to act as another user, and CI must run it";
        GTEST_SKIP() << "needs root to act as another user";
    }
    RuntimeDir dir;
    const std::string key = UniqueKey("victim");
    // Another user's process, pointed at this user's runtime directory, gets no token there.
    EXPECT_EQ(InChild([&] {
                  if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 9;
                  std::string why;
                  return AcquireInstanceToken(key, &why) && !why.empty() ? 1 : 0;
              }),
              1);
    std::string problem;
    EXPECT_TRUE(AcquireInstanceToken(key, &problem));
    EXPECT_EQ(problem, "");
}

TEST(InstanceToken, TheSaverKeyNamesTheDisplayNotTheScreen) {
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    ::unsetenv("WAYLAND_DISPLAY");
    auto keyFor = [](const char* name) {
        ::setenv("DISPLAY", name, 1);
        return SaverTokenKey();
    };
    EXPECT_EQ(keyFor(":0"), keyFor(":0.1"));
    EXPECT_EQ(keyFor(":0"), keyFor("unix:0"));
    EXPECT_NE(keyFor(":0"), keyFor(":1"));
    EXPECT_NE(keyFor(":0"), keyFor("otherhost:0"));
    ::setenv("DISPLAY", display.c_str(), 1);
    if (display.empty()) ::unsetenv("DISPLAY");
    if (!wayland.empty()) ::setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
}

}  // namespace
}  // namespace plat
