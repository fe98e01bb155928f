// The single-instance token: flock on "<private dir>/<key>.lock". The directory is the
// session's runtime directory (or a /tmp directory of this user's own, made and checked
// here), so no other user can create, replace or hold the file.

#include "platform/backend/instance_token.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace plat {

namespace {

// The tokens this process holds, by key; closed only when the process ends. A forked child
// inherits the table and the descriptors but is another process: it holds nothing of its own.
struct Token {
    pid_t owner;
    int fd;
};
std::map<std::string, Token>& Held() {
    static auto* held = new std::map<std::string, Token>();
    return *held;
}

// A directory is private when it is a real directory of this user that nobody else may write.
bool IsPrivateDir(const std::string& path, std::string& why) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        why = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = path + " is not a directory";
        return false;
    }
    if (st.st_uid != ::getuid()) {
        why = path + " belongs to another user";
        return false;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        why = path + " is writable by other users";
        return false;
    }
    return true;
}

bool PrivateDir(std::string& dir, std::string& why) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        if (!IsPrivateDir(runtime, why)) return false;
        dir = std::string(runtime) + "/marivelle";
    } else {
        dir = "/tmp/marivelle-" + std::to_string(::getuid());
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        why = dir + ": " + std::strerror(errno);
        return false;
    }
    return IsPrivateDir(dir, why);
}

std::string FileNameOf(const std::string& key) {
    std::string name;
    for (char c : key) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') ? c : '_';
    return name + ".lock";
}

// ":0", "unix:0.1" and "localhost:0" are the same local server; the screen does not matter.
std::string DisplayName() {
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland)
        return std::string("wayland-") + wayland;
    const char* x = std::getenv("DISPLAY");
    std::string d = x ? x : "";
    size_t colon = d.rfind(':');
    if (colon == std::string::npos) return "x-" + d;
    std::string host = d.substr(0, colon), number = d.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (host == "unix" || host == "localhost" || host == "127.0.0.1") host.clear();
    return "x-" + host + ":" + number;
}

}  // namespace

std::string SaverTokenKey() { return "saver-" + DisplayName(); }

bool AcquireInstanceToken(const std::string& key, std::string* problem) {
    auto held = Held().find(key);
    if (held != Held().end() && held->second.owner == ::getpid()) return true;
    std::string dir, why;
    if (!PrivateDir(dir, why)) {
        if (problem) *problem = why;
        return true;
    }
    std::string path = dir + "/" + FileNameOf(key);
    // Close-on-exec: a program this one starts must not inherit the token and outlive it.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (problem) *problem = path + ": " + std::strerror(errno);
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        bool busy = errno == EWOULDBLOCK;
        if (!busy && problem) *problem = path + ": " + std::strerror(errno);
        ::close(fd);
        return !busy;
    }
    Held()[key] = Token{::getpid(), fd};
    return true;
}

}  // namespace plat
