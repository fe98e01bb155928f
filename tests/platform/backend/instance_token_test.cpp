// The single-instance token across real processes: held by one, refused to another, and
// free again the moment its holder dies, even by SIGKILL.

#include "platform/backend/instance_token.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
    EXPECT_TRUE(AcquireInstanceToken(key));
    ::kill(grandchild, SIGKILL);
    ::close(pipefd[0]);
}

}  // namespace
}  // namespace plat
