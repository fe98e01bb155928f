// Profile files on disk. Readers never lock: a writer swaps in a complete file by rename,
// so a reader sees the old text or the new one, never half of each. Writers serialise on a
// lock held on the profile file itself, so no lock file is left in the user's directory;
// because the writer replaces that file, a waiting writer checks after taking the lock
// that it still holds the file the name shows, and starts over on the new one if not.
#include "platform/profile/profile_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <utility>

#include "platform/core/faults.h"
#include "platform/profile/profile.h"

namespace plat::profile {
namespace {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now and reports the result, which for a written file can be a late I/O error.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// The next version of a file, written beside it in the same directory. It is made unnamed
// where the file system allows (O_TMPFILE), so a writer killed while writing leaves
// nothing behind; it gets a name only just before it is renamed over the old file. Named
// copies follow the pattern ".NAME.XXXXXX", which is how RemoveStaleCopies knows them.
class NextVersion {
public:
    NextVersion(const std::string& dir, const std::string& base) : dir_(dir), base_(base) {
        fd_ = UniqueFd(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (fd_) return;
        path_ = dir + "/" + NamePattern(base);
        fd_ = UniqueFd(::mkostemp(path_.data(), O_CLOEXEC));
        if (!fd_) path_.clear();
    }
    ~NextVersion() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    NextVersion(const NextVersion&) = delete;
    NextVersion& operator=(const NextVersion&) = delete;

    static std::string NamePattern(const std::string& base) { return "." + base + ".XXXXXX"; }

    explicit operator bool() const { return static_cast<bool>(fd_); }
    int fd() const { return fd_.get(); }

    // Syncs and closes the data, then puts it in place of `target` in one rename.
    bool Commit(const std::string& target) {
        if (::fsync(fd_.get()) != 0) return false;
        if (path_.empty()) {
            // linkat cannot replace a file, so the unnamed file gets a name of its own first.
            std::string named = dir_ + "/" + NamePattern(base_);
            if (!LinkUnnamed(named)) return false;
            path_ = named;
        }
        if (!fd_.Close()) return false;
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

private:
    bool LinkUnnamed(std::string& named) {
        static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        const std::string proc = "/proc/self/fd/" + std::to_string(fd_.get());
        for (int attempt = 0; attempt < 100; ++attempt) {
            unsigned char random[6];
            if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return false;
            std::string candidate = named;
            for (size_t i = 0; i < sizeof random; ++i) candidate[candidate.size() - 6 + i] = kLetters[random[i] % 62];
            if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                named = candidate;
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    std::string dir_, base_;
    std::string path_;  // empty while the file has no name
    UniqueFd fd_;
};

// Removes the named copies that writers killed between naming and renaming left behind.
// Only the holder of the file's lock makes such copies, so while it is held any that exist
// belong to no live writer. Only regular files of this user that match the pattern exactly.
void RemoveStaleCopies(const std::string& dir, const std::string& base) {
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return;
    const std::string prefix = "." + base + ".";
    while (dirent* entry = ::readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
        std::string_view tail = name.substr(prefix.size());
        bool letters = true;
        for (char c : tail) letters = letters && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
        if (!letters) continue;
        struct stat info {};
        if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::getuid()) continue;
        ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeDirectory() {
    if (std::string home = Environment("HOME"); !home.empty()) return home;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "";
}

bool IsBareName(std::string_view name) {
    if (name.empty() || name == ".") return false;
    if (name.find_first_of("/\\") != std::string_view::npos) return false;
    return name.find("..") == std::string_view::npos;
}

enum class ReadResult { Ok, Missing, TooLarge, Failed };

ReadResult ReadOpen(int fd, std::string& text, mode_t* mode) {
    text.clear();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return ReadResult::Failed;
    if (mode) *mode = info.st_mode & 07777;
    text.reserve(std::min<size_t>(static_cast<size_t>(std::max<off_t>(info.st_size, 0)), kMaxProfileBytes) + 1);

    char chunk[65536];
    while (text.size() <= kMaxProfileBytes) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ReadResult::Failed;
        if (got == 0) return ReadResult::Ok;
        text.append(chunk, static_cast<size_t>(got));
    }
    text.resize(kMaxProfileBytes);
    return ReadResult::TooLarge;
}

ReadResult ReadCapped(const std::string& path, std::string& text) {
    text.clear();
    // Non-blocking, so that a FIFO put in the file's place cannot hang the reader.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    return ReadOpen(file.get(), text, nullptr);
}

// Opens the file and takes its write lock, creating it when it is missing (`created`
// tells). The lock is good only while the name still shows the locked file: a writer that
// held it before may have renamed a new file over it, and then this one starts over.
UniqueFd LockCurrent(const std::string& path, bool& created) {
    for (;;) {
        created = false;
        UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (!file && errno == ENOENT) {
            file = UniqueFd(::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!file && errno == EEXIST) continue;
            created = static_cast<bool>(file);
        }
        if (!file) return UniqueFd();
        struct stat held {};
        if (::fstat(file.get(), &held) != 0 || !S_ISREG(held.st_mode)) return UniqueFd();
        while (::flock(file.get(), LOCK_EX) != 0) {
            if (errno != EINTR) return UniqueFd();
        }
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0) {
            if (errno != ENOENT) return UniqueFd();
        } else if (named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            return file;
        }
    }
}

bool MakeDirectories(const std::string& dir) {
    for (size_t at = dir.find('/', 1);; at = dir.find('/', at + 1)) {
        std::string prefix = dir.substr(0, at);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (at == std::string::npos) break;
    }
    struct stat info {};
    return ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t put = ::write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        text.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

bool ReplaceFile(const std::string& target, std::string_view text, mode_t mode) {
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    RemoveStaleCopies(dir, base);
    NextVersion next(dir, base);
    if (!next) return false;
    if (::fchmod(next.fd(), mode) != 0) return false;
    if (!WriteAll(next.fd(), text) || !next.Commit(target)) return false;
    // The rename is durable only once the directory itself reaches the disk.
    UniqueFd directory(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory) ::fsync(directory.get());
    return true;
}

}  // namespace

std::string WindowsDirectory() {
    if (std::string dir = Environment("MARIVELLE_WINDIR"); !dir.empty()) return dir;
    // A relative XDG_CONFIG_HOME is invalid by that convention and is ignored.
    if (std::string config = Environment("XDG_CONFIG_HOME"); config.starts_with('/'))
        return config + "/marivelle";
    std::string home = HomeDirectory();
    return home.empty() ? "" : home + "/.config/marivelle";
}

std::optional<std::string> ProfilePath(std::string_view name) {
    if (!IsBareName(name)) return std::nullopt;
    std::string dir = WindowsDirectory();
    if (dir.empty()) return std::nullopt;
    return dir + "/" + std::string(name);
}

std::string ReadProfileText(const std::string& path) {
    std::string text;
    ReadResult result = ReadCapped(path, text);
    if (result != ReadResult::Ok && result != ReadResult::TooLarge) text.clear();
    return text;
}

bool UpdateProfile(std::string_view name, const std::function<bool(ProfileFile&)>& edit) {
    std::optional<std::string> path = ProfilePath(name);
    if (!path || ShouldFail(Fault::ProfileWrite)) return false;
    // Replace the file a symbolic link points to, so that the link survives.
    std::string target = *path;
    struct stat info {};
    if (::lstat(path->c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char* real = ::realpath(path->c_str(), nullptr);
        if (!real) return false;
        target = real;
        std::free(real);
    }
    if (::lstat(target.c_str(), &info) != 0 && errno == ENOENT) {
        // Deleting from a profile that does not exist changes nothing and creates nothing,
        // not even the directory.
        ProfileFile nothing("");
        if (!edit(nothing)) return false;
        if (nothing.Text().empty()) return true;
        if (!MakeDirectories(target.substr(0, target.rfind('/')))) return false;
    }

    bool created = false;
    UniqueFd file = LockCurrent(target, created);
    if (!file) return false;
    // A file made only to hold the lock goes again unless the edit fills it.
    auto dropCreated = [&] {
        if (created) ::unlink(target.c_str());
    };

    // A file its owner made read-only keeps its settings, though the directory would allow
    // a new file in its place.
    if (!created && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;

    std::string text;
    mode_t mode = 0600;
    ReadResult read = ReadOpen(file.get(), text, &mode);
    if (read != ReadResult::Ok) {
        dropCreated();
        return false;
    }
    ProfileFile profile(text);
    if (!edit(profile)) {
        dropCreated();
        return false;
    }
    const std::string& updated = profile.Text();
    if (updated == text && !created) return true;
    if (updated.empty() && created) {
        dropCreated();
        return true;
    }
    if (updated.size() > kMaxProfileBytes || !ReplaceFile(target, updated, mode)) {
        dropCreated();
        return false;
    }
    return true;
}

}  // namespace plat::profile
