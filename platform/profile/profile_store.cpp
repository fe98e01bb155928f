// Profile files on disk. Readers never lock: a writer swaps in a complete file by rename,
// so a reader sees the old text or the new one, never half of each. Writers serialise on a
// lock file beside the profile so that two of them cannot lose each other's keys.
#include "platform/profile/profile_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/profile/profile.h"

namespace plat::profile {
namespace {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now and reports the result, which for a written file can be a late I/O error.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// A temporary file that is removed again unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(std::string pathTemplate)
        : path_(std::move(pathTemplate)), fd_(::mkostemp(path_.data(), O_CLOEXEC)) {
        if (!fd_) path_.clear();
    }
    ~TempFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    explicit operator bool() const { return static_cast<bool>(fd_); }
    UniqueFd& fd() { return fd_; }
    bool RenameTo(const std::string& target) {
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

private:
    std::string path_;
    UniqueFd fd_;
};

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
    if (name.find("..") != std::string_view::npos) return false;
    // Such a name would be renamed over another profile's lock file and void its lock.
    return !name.ends_with(".lock");
}

enum class ReadResult { Ok, Missing, TooLarge, Failed };

ReadResult ReadCapped(const std::string& path, std::string& text, mode_t* mode) {
    text.clear();
    // Non-blocking, so that a FIFO put in the file's place cannot hang the reader.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return ReadResult::Failed;
    if (mode) *mode = info.st_mode & 07777;

    char chunk[65536];
    while (text.size() <= kMaxProfileBytes) {
        ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ReadResult::Failed;
        if (got == 0) return ReadResult::Ok;
        text.append(chunk, static_cast<size_t>(got));
    }
    text.resize(kMaxProfileBytes);
    return ReadResult::TooLarge;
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
    TempFile temp(dir + "/." + base + ".XXXXXX");
    if (!temp) return false;
    if (::fchmod(temp.fd().get(), mode) != 0) return false;
    if (!WriteAll(temp.fd().get(), text) || ::fsync(temp.fd().get()) != 0 || !temp.fd().Close()) return false;
    if (!temp.RenameTo(target)) return false;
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
    ReadResult result = ReadCapped(path, text, nullptr);
    if (result != ReadResult::Ok && result != ReadResult::TooLarge) text.clear();
    return text;
}

bool UpdateProfile(std::string_view name, const std::function<bool(ProfileFile&)>& edit) {
    std::optional<std::string> path = ProfilePath(name);
    if (!path) return false;
    const std::string dir = path->substr(0, path->rfind('/'));
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0) {
        // Deleting from a profile that was never written needs no directory.
        ProfileFile nothing("");
        if (!edit(nothing)) return false;
        if (nothing.Text().empty()) return true;
        if (!MakeDirectories(dir)) return false;
    }

    UniqueFd lock(::open((*path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock) return false;
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }

    // Replace the file a symbolic link points to, so that the link survives.
    std::string target = *path;
    struct stat linkInfo {};
    if (::lstat(path->c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        char* real = ::realpath(path->c_str(), nullptr);
        if (!real) return false;
        target = real;
        std::free(real);
    }

    std::string text;
    mode_t mode = 0600;
    ReadResult read = ReadCapped(target, text, &mode);
    if (read != ReadResult::Ok && read != ReadResult::Missing) return false;
    ProfileFile file(text);
    if (!edit(file)) return false;
    std::string updated = file.Text();
    if (updated == text && (read == ReadResult::Ok || updated.empty())) return true;
    if (updated.size() > kMaxProfileBytes) return false;
    return ReplaceFile(target, updated, mode);
}

}  // namespace plat::profile
