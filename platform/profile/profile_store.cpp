// Profile files on disk. Readers never lock: a writer swaps in a complete file by rename,
// so a reader sees the old text or the new one, never half of each. Writers serialise on a
// lock held on the profile file itself, so no lock file is left in the user's directory;
// because the writer replaces that file, a waiting writer checks after taking the lock
// that it still holds the file the name shows, and starts over on the new one if not.
//
// A name is resolved once, one path component at a time, to an open directory and a name
// in it that was not a symbolic link; every later step works relative to that directory
// and refuses to follow a link, so a link planted after the check is never followed.
// Links on the way to the Windows directory are followed where the kernel's
// protected-symlinks rule would follow them; a link in place of the profile itself, and
// every link it leads through, only when it belongs to the user (or to root, under that
// same rule): another user's link in a shared directory must not choose which file the
// user's settings overwrite, or where the scrambled password goes.
#include "platform/profile/profile_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <utility>
#include <vector>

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

thread_local WriteFailure t_lastFailure;
bool g_reportFailures = true;

// Records why this write fails and returns false, for `return Fail(...)`.
bool Fail(std::string reason) {
    t_lastFailure.reason = std::move(reason);
    return false;
}
bool FailErrno(int error) { return Fail(std::strerror(error)); }

std::string UserName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    std::string name = "user " + std::to_string(uid);
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        name += std::string(" (") + found->pw_name + ")";
    return name;
}

// Where a name leads: the directory that holds the file, open, and the file's name in it,
// which was no symbolic link when it was looked at (the file may be missing).
struct Place {
    UniqueFd dir;
    std::string dirPath;  // for messages only
    std::string name;
    std::string Path() const { return dirPath + "/" + name; }
};

// Walks paths as the kernel would, one component at a time, checking each symbolic link
// before following it.
class Resolver {
public:
    enum class Result { Found, NoDirectory, Refused, Failed };

    // The place of `name` in the directory `dir`.
    Result Find(const std::string& dir, const std::string& name, Place& out) {
        Place start{UniqueFd(::open(dir.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC)),
                    dir.starts_with('/') ? "" : ".", ""};
        if (!start.dir) return Stop(Result::Failed, errno);
        Place last;
        if (!Walk(start, dir, false, last)) return result_;
        UniqueFd opened(::openat(last.dir.get(), last.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!opened) return Stop(errno == ENOENT ? Result::NoDirectory : Result::Failed, errno);
        Place windows{std::move(opened), last.name == "." ? last.dirPath : last.Path(), ""};
        if (!Step(windows, name, true, out)) return result_;
        return Result::Found;
    }

    int error() const { return error_; }
    // The link that was not followed, and whose it is.
    const std::string& refusedLink() const { return refusedLink_; }
    const std::string& refusedOwner() const { return refusedOwner_; }

private:
    static constexpr int kMaxLinks = 40;  // as many as the kernel follows in one path

    Result Stop(Result why, int error) {
        result_ = why;
        error_ = error;
        return why;
    }
    bool Stopped(Result why, int error) {
        Stop(why, error);
        return false;
    }

    // Resolves `path` from the directory `from` (an absolute path from the root) to the
    // place of its last component.
    bool Walk(const Place& from, std::string_view path, bool strict, Place& out) {
        Place at{UniqueFd(path.starts_with('/') ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : ::dup(from.dir.get())),
                 path.starts_with('/') ? "" : from.dirPath, ""};
        if (!at.dir) return Stopped(Result::Failed, errno);
        std::vector<std::string> parts;
        for (size_t begin = 0; begin <= path.size();) {
            size_t slash = std::min(path.find('/', begin), path.size());
            std::string_view part = path.substr(begin, slash - begin);
            if (!part.empty() && part != ".") parts.emplace_back(part);
            begin = slash + 1;
        }
        if (parts.empty()) parts.emplace_back(".");
        for (size_t i = 0;; ++i) {
            Place here;
            if (!Step(at, parts[i], strict, here)) return false;
            if (i + 1 == parts.size()) {
                out = std::move(here);
                return true;
            }
            UniqueFd sub(::openat(here.dir.get(), here.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!sub) return Stopped(errno == ENOENT ? Result::NoDirectory : Result::Failed, errno);
            at = Place{std::move(sub), here.Path(), ""};
        }
    }

    // The place of `name` in the directory `at`: that name itself when it is no link,
    // else wherever the link leads once it passed the checks.
    bool Step(const Place& at, const std::string& name, bool strict, Place& out) {
        struct stat link {};
        if (::fstatat(at.dir.get(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode)) {
            // Whatever else went wrong shows when the file is opened.
            out = Place{UniqueFd(::dup(at.dir.get())), at.dirPath, name};
            return out.dir ? true : Stopped(Result::Failed, errno);
        }
        if (++links_ > kMaxLinks) return Stopped(Result::Failed, ELOOP);
        struct stat dir {};
        if (::fstat(at.dir.get(), &dir) != 0) return Stopped(Result::Failed, errno);
        if (!Trusted(link, dir, strict)) {
            refusedLink_ = at.dirPath + "/" + name;
            refusedOwner_ = UserName(link.st_uid);
            return Stopped(Result::Refused, ELOOP);
        }
        std::string target(static_cast<size_t>(std::max<off_t>(link.st_size, 255)) + 1, '\0');
        ssize_t got = ::readlinkat(at.dir.get(), name.c_str(), target.data(), target.size());
        if (got < 0) return Stopped(Result::Failed, errno);
        if (static_cast<size_t>(got) >= target.size()) return Stopped(Result::Failed, ENAMETOOLONG);
        target.resize(static_cast<size_t>(got));
        return Walk(at, target, strict, out);
    }

    // The kernel's rule: in a sticky directory that anyone may write, a link is followed
    // only by its owner or when it belongs to the directory's owner. `strict` adds that a
    // link in place of the profile must be the user's own or root's.
    static bool Trusted(const struct stat& link, const struct stat& dir, bool strict) {
        if (link.st_uid == ::geteuid()) return true;
        bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
        bool kernelFollows = !shared || link.st_uid == dir.st_uid;
        return kernelFollows && (!strict || link.st_uid == 0);
    }

    int links_ = 0;
    int error_ = 0;
    Result result_ = Result::Failed;
    std::string refusedLink_, refusedOwner_;
};

// A refused link reads as a missing file; the user hears of it once per link.
void NoteRefusedRead(const Resolver& resolver) {
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> hold(mutex);
    if (!told.insert(resolver.refusedLink()).second) return;
    std::fprintf(stderr, "%s: not following the symbolic link %s: it belongs to %s, not to you; reading it as missing\n",
                 program_invocation_short_name, resolver.refusedLink().c_str(), resolver.refusedOwner().c_str());
}

std::string RefusedWrite(const Resolver& resolver) {
    return "not following the symbolic link " + resolver.refusedLink() + ": it belongs to " +
           resolver.refusedOwner() + ", not to you; nothing was written";
}

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Replaces the last six characters of `name` with random letters.
bool Randomise(std::string& name) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return false;
    for (size_t i = 0; i < sizeof random; ++i) name[name.size() - 6 + i] = kLetters[random[i] % 62];
    return true;
}

// The next version of a file, written beside it in the same directory. It is made unnamed
// where the file system allows (O_TMPFILE), so a writer killed while writing leaves
// nothing behind; it gets a name only just before it is renamed over the old file. Named
// copies follow the pattern ".NAME.XXXXXX", which is how RemoveStaleCopies knows them.
class NextVersion {
public:
    explicit NextVersion(const Place& place) : place_(place) {
        fd_ = UniqueFd(::openat(place.dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (fd_) return;
        for (int attempt = 0; attempt < 100 && !fd_; ++attempt) {
            std::string candidate = NamePattern(place.name);
            if (!Randomise(candidate)) break;
            fd_ = UniqueFd(::openat(place.dir.get(), candidate.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (fd_) name_ = candidate;
            else if (errno != EEXIST) break;
        }
        error_ = fd_ ? 0 : errno;
    }
    ~NextVersion() {
        if (!name_.empty()) ::unlinkat(place_.dir.get(), name_.c_str(), 0);
    }
    NextVersion(const NextVersion&) = delete;
    NextVersion& operator=(const NextVersion&) = delete;

    static std::string NamePattern(const std::string& base) { return "." + base + ".XXXXXX"; }

    explicit operator bool() const { return static_cast<bool>(fd_); }
    int fd() const { return fd_.get(); }
    int error() const { return error_; }

    // Syncs and closes the data, then puts it in place of the file in one rename, which
    // replaces whatever holds the name then and follows no link.
    bool Commit() {
        if (::fsync(fd_.get()) != 0) return FailErrno(errno);
        if (name_.empty() && !LinkUnnamed()) return false;
        if (!fd_.Close()) return FailErrno(errno);
        if (::renameat(place_.dir.get(), name_.c_str(), place_.dir.get(), place_.name.c_str()) != 0)
            return FailErrno(errno);
        name_.clear();
        return true;
    }

private:
    // linkat cannot replace a file, so the unnamed file gets a name of its own first.
    bool LinkUnnamed() {
        const std::string proc = "/proc/self/fd/" + std::to_string(fd_.get());
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = NamePattern(place_.name);
            if (!Randomise(candidate)) return FailErrno(errno);
            if (::linkat(AT_FDCWD, proc.c_str(), place_.dir.get(), candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = candidate;
                return true;
            }
            if (errno != EEXIST) return FailErrno(errno);
        }
        return FailErrno(EEXIST);
    }

    const Place& place_;
    std::string name_;  // empty while the file has no name
    UniqueFd fd_;
    int error_ = 0;
};

// Removes the named copies that writers killed between naming and renaming left behind.
// Only the holder of the file's lock makes such copies, so while it is held any that exist
// belong to no live writer. Only regular files of this user that match the pattern exactly.
void RemoveStaleCopies(const Place& place) {
    int fd = ::openat(place.dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return;
    }
    const std::string prefix = "." + place.name + ".";
    while (dirent* entry = ::readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
        std::string_view tail = name.substr(prefix.size());
        if (tail.find_first_not_of(kLetters) != std::string_view::npos) continue;
        struct stat info {};
        if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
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

// Opens the file and takes its write lock, creating it when it is missing (`created`
// tells). The lock is good only while the name still shows the locked file: a writer that
// held it before may have renamed a new file over it, and then this one starts over. A
// link put in the file's place since it was resolved is not followed.
UniqueFd LockCurrent(const Place& place, bool& created) {
    const int dir = place.dir.get();
    const char* name = place.name.c_str();
    for (;;) {
        created = false;
        UniqueFd file(::openat(dir, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (!file && errno == ENOENT) {
            file = UniqueFd(::openat(dir, name, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!file && errno == EEXIST) continue;
            created = static_cast<bool>(file);
        }
        if (!file) {
            if (errno == ELOOP) Fail("a symbolic link was put in place of " + place.Path() + " while writing; nothing was written");
            else FailErrno(errno);
            return UniqueFd();
        }
        struct stat held {};
        if (::fstat(file.get(), &held) != 0) return FailErrno(errno), UniqueFd();
        if (!S_ISREG(held.st_mode)) return Fail(place.Path() + " is not a regular file"), UniqueFd();
        while (::flock(file.get(), LOCK_EX) != 0) {
            if (errno != EINTR) return FailErrno(errno), UniqueFd();
        }
        struct stat named {};
        if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return FailErrno(errno), UniqueFd();
        } else if (named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            return file;
        }
    }
}

bool MakeDirectories(const std::string& dir) {
    for (size_t at = dir.find('/', 1);; at = dir.find('/', at + 1)) {
        std::string prefix = dir.substr(0, at);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return FailErrno(errno);
        if (at == std::string::npos) break;
    }
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0) return FailErrno(errno);
    return S_ISDIR(info.st_mode) ? true : FailErrno(ENOTDIR);
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t put = ::write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return FailErrno(errno);
        if (put == 0) return FailErrno(ENOSPC);
        text.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

bool ReplaceFile(const Place& place, std::string_view text, mode_t mode) {
    RemoveStaleCopies(place);
    NextVersion next(place);
    if (!next) return FailErrno(next.error());
    if (::fchmod(next.fd(), mode) != 0) return FailErrno(errno);
    if (!WriteAll(next.fd(), text) || !next.Commit()) return false;
    // The rename is durable only once the directory itself reaches the disk.
    UniqueFd directory(::openat(place.dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory) ::fsync(directory.get());
    return true;
}

// The profile's place, or nothing with the failure recorded. A missing Windows directory
// is made when `make` says so, once the edit proved that the file will not stay empty.
std::optional<Place> PlaceToWrite(const std::string& dir, const std::string& name,
                                  const std::function<bool(ProfileFile&)>& edit, bool& nothingToDo) {
    nothingToDo = false;
    for (int attempt = 0;; ++attempt) {
        Resolver resolver;
        Place place;
        switch (resolver.Find(dir, name, place)) {
        case Resolver::Result::Found: {
            struct stat info {};
            if (::fstatat(place.dir.get(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
                return place;
            // Deleting from a profile that does not exist changes nothing and creates
            // nothing, not even the file that a link of the user's leads to.
            ProfileFile nothing("");
            if (!edit(nothing)) return Fail("the text would not read back as written"), std::nullopt;
            if (nothing.Text().empty()) {
                nothingToDo = true;
                return std::nullopt;
            }
            return place;
        }
        case Resolver::Result::NoDirectory: {
            if (attempt > 0) return FailErrno(resolver.error()), std::nullopt;
            ProfileFile nothing("");
            if (!edit(nothing)) return Fail("the text would not read back as written"), std::nullopt;
            if (nothing.Text().empty()) {
                nothingToDo = true;
                return std::nullopt;
            }
            if (!MakeDirectories(dir)) return std::nullopt;
            continue;
        }
        case Resolver::Result::Refused: return Fail(RefusedWrite(resolver)), std::nullopt;
        case Resolver::Result::Failed: return FailErrno(resolver.error()), std::nullopt;
        }
    }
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

namespace {

// Errors that tell of the moment, not of the file (no memory, no file handles left, a disk
// that failed): the file may well hold a value, so the read must not pass for "missing".
bool Passing(int error) {
    return error == ENOMEM || error == EMFILE || error == ENFILE || error == ENOBUFS || error == EIO;
}

}  // namespace

std::string ReadProfileText(std::string_view name, bool* failed) {
    if (failed) *failed = false;
    std::string text;
    if (!IsBareName(name)) return text;
    std::string dir = WindowsDirectory();
    if (dir.empty()) return text;
    Resolver resolver;
    Place place;
    Resolver::Result found = resolver.Find(dir, std::string(name), place);
    if (found == Resolver::Result::Refused) NoteRefusedRead(resolver);
    if (found == Resolver::Result::Failed && failed) *failed = Passing(resolver.error());
    if (found != Resolver::Result::Found) return text;
    if (ShouldFail(Fault::ProfileRead)) throw std::bad_alloc();
    // Non-blocking, so that a FIFO put in the file's place cannot hang the reader.
    UniqueFd file(::openat(place.dir.get(), place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!file) {
        if (failed) *failed = Passing(errno);
        return text;
    }
    errno = 0;
    ReadResult result = ReadOpen(file.get(), text, nullptr);
    if (result != ReadResult::Ok && result != ReadResult::TooLarge) {
        if (failed) *failed = Passing(errno);
        text.clear();
    }
    return text;
}

bool UpdateProfile(std::string_view name, const std::function<bool(ProfileFile&)>& edit) {
    t_lastFailure = {std::string(name), ""};
    if (!IsBareName(name)) return Fail("not a bare file name");
    std::string dir = WindowsDirectory();
    if (dir.empty()) return Fail("no home directory to keep it in");
    t_lastFailure.file = dir + "/" + std::string(name);
    if (ShouldFail(Fault::ProfileWrite)) return FailErrno(ENOSPC);

    bool nothingToDo = false;
    std::optional<Place> place = PlaceToWrite(dir, std::string(name), edit, nothingToDo);
    if (nothingToDo) return true;
    if (!place) return false;
    t_lastFailure.file = place->Path();

    bool created = false;
    UniqueFd file = LockCurrent(*place, created);
    if (!file) return false;
    // A file made only to hold the lock goes again unless the edit fills it.
    auto dropCreated = [&] {
        if (created) ::unlinkat(place->dir.get(), place->name.c_str(), 0);
    };

    // A file its owner made read-only keeps its settings, though the directory would allow
    // a new file in its place.
    if (!created && ::faccessat(place->dir.get(), place->name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return FailErrno(errno);

    std::string text;
    mode_t mode = 0600;
    ReadResult read = ReadOpen(file.get(), text, &mode);
    if (read != ReadResult::Ok) {
        dropCreated();
        if (read == ReadResult::TooLarge)
            return Fail("it is larger than " + std::to_string(kMaxProfileBytes >> 20) +
                        " MiB, more than is read, so it is never rewritten");
        return FailErrno(errno);
    }
    ProfileFile profile(text);
    if (!edit(profile)) {
        dropCreated();
        return Fail("the text would not read back as written");
    }
    const std::string& updated = profile.Text();
    if (updated == text && !created) return true;
    if (updated.empty() && created) {
        dropCreated();
        return true;
    }
    if (updated.size() > kMaxProfileBytes) {
        dropCreated();
        return Fail("it would grow beyond " + std::to_string(kMaxProfileBytes >> 20) + " MiB, the most that is read");
    }
    if (!ReplaceFile(*place, updated, mode)) {
        dropCreated();
        return false;
    }
    return true;
}

WriteFailure LastWriteFailure() { return t_lastFailure; }
void ReportWriteFailures(bool on) { g_reportFailures = on; }
bool ReportingWriteFailures() { return g_reportFailures; }

}  // namespace plat::profile
