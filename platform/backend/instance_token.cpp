// The single-instance token: a bound abstract unix socket. No file is left behind by a
// crash, so a stale token cannot lock the program out.

#include "platform/backend/instance_token.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

namespace plat {

namespace {

uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The sockets this process holds, by key; closed only when the process ends. A forked child
// inherits the table and the sockets but is another process: it holds nothing of its own.
struct Token {
    pid_t owner;
    int fd;
};
std::map<std::string, Token>& Held() {
    static auto* held = new std::map<std::string, Token>();
    return *held;
}

}  // namespace

bool AcquireInstanceToken(const std::string& key) {
    auto held = Held().find(key);
    if (held != Held().end() && held->second.owner == ::getpid()) return true;
    // Close-on-exec: a program this one starts must not inherit the token and outlive it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    char name[sizeof addr.sun_path - 1];
    int n = std::snprintf(name, sizeof name, "marivelle-%u-%016llx", static_cast<unsigned>(::getuid()),
                          static_cast<unsigned long long>(Fnv1a(key)));
    // A leading zero byte puts the name in the abstract namespace.
    std::memcpy(addr.sun_path + 1, name, static_cast<size_t>(n));
    socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(n));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        ::close(fd);
        return false;
    }
    Held()[key] = Token{::getpid(), fd};
    return true;
}

}  // namespace plat
