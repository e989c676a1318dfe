// platform_files.cpp: the files of both platforms, on POSIX calls: the desktop's, and the
// browser's in emscripten's file system. There, one tab is the one process: a lock is always
// granted (emscripten's flock grants it), and a sync has no disk to reach; the page writes the
// high scores' directory out to the browser's storage itself.
#include "platform/platform_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace cirkulon {

namespace {

// Both modes are narrowed by the process's umask when the file or directory is created.
constexpr mode_t kFileMode = 0644;
constexpr mode_t kDirectoryMode = 0755;
constexpr std::size_t kReadBlockBytes = 4096; // what platform_read_whole reads at a time

// Takes the result of the call just made: errno is read at once, before anything else can
// overwrite it.
platform_opened opened(int fd) {
    return {fd, fd < 0 ? errno : 0};
}

platform_file_kind kind_of(mode_t mode) {
    return S_ISREG(mode)   ? platform_file_kind::regular
           : S_ISDIR(mode) ? platform_file_kind::directory
           : S_ISLNK(mode) ? platform_file_kind::link
                           : platform_file_kind::other;
}

// The one loop that writes everything, as far as it goes.
platform_written write_all(int fd, std::string_view bytes) {
    platform_written done;
    while (done.bytes < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done.bytes, bytes.size() - done.bytes);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write that takes nothing without failing ends the loop too, with error 0, so a caller
        // must compare the count with the size and not rely on the error alone.
        if (n <= 0) {
            done.error = n < 0 ? errno : 0;
            return done;
        }
        done.bytes += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace

// Without follow, a symbolic link is reported as a link; with it, as whatever it points to. Any
// failure gives the kind none, and errno tells a missing path from one that could not be looked
// at.
platform_path_look platform_look(const std::string &path, bool follow) {
    struct stat there {};
    if ((follow ? stat(path.c_str(), &there) : lstat(path.c_str(), &there)) != 0) {
        return {platform_file_kind::none, errno};
    }
    return {kind_of(there.st_mode), 0};
}

// Making an entry in a directory takes both write and search permission, so both are asked for.
int platform_directory_takes_files(const std::string &directory) {
    return access(directory.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

// Makes each leading part in turn, parents first: "/a/b" makes "/a", then "/a/b". The search
// starts at index 1 so that a leading slash does not yield an empty first part.
int platform_make_directories(const std::string &path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        struct stat there {};
        if (mkdir(part.c_str(), kDirectoryMode) != 0 && errno != EEXIST) {
            return errno;
        }
        // EEXIST says only that the name is taken, possibly by a file. stat follows links, so a
        // link to a directory passes.
        if (stat(part.c_str(), &there) != 0 || !S_ISDIR(there.st_mode)) {
            return ENOTDIR;
        }
        if (slash == std::string::npos) {
            return 0;
        }
    }
}

// The names come in the order the file system gives them, unsorted. A directory that cannot be
// opened gives the same empty list as one with no entries.
std::vector<std::string> platform_list_directory(const std::string &directory) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR *)> listing(opendir(directory.c_str()), closedir);
    if (!listing) {
        return names;
    }
    while (const dirent *item = readdir(listing.get())) {
        const std::string_view name = item->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    return names;
}

platform_opened platform_open_to_read(const std::string &path) {
    return opened(open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

platform_opened platform_open_to_append(const std::string &path, bool new_only) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no reader. Without new_only a
    // missing file is an error, since nothing creates it; with it, an existing name is.
    const int fd =
        open(path.c_str(),
             O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | (new_only ? O_CREAT | O_EXCL : 0),
             kFileMode);
    if (fd >= 0) {
        // The flag was wanted for the open alone: later writes should wait, not fail with EAGAIN.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return opened(fd);
}

platform_opened platform_make_file(const std::string &path) {
    return opened(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode));
}

// Opens and locks in one go, without waiting: a link, anything but a regular file, or a file
// locked elsewhere gives the default result. On success the caller owns the descriptor, and the
// lock lasts as long as it stays open.
platform_taken_file platform_take_file(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    struct stat file {};
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return {};
    }
    return {fd, static_cast<std::uint64_t>(file.st_size), static_cast<std::int64_t>(file.st_mtime)};
}

// The copy shares the file offset and any flock lock with the original, so the lock is held until
// both are closed, unless it is explicitly released.
platform_opened platform_file_duplicate(int fd) {
    return opened(fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

int platform_file_try_lock(int fd) {
    return flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

bool platform_file_is_regular(int fd) {
    struct stat file {};
    return fstat(fd, &file) == 0 && S_ISREG(file.st_mode);
}

int platform_file_sync(int fd) {
    return fsync(fd) == 0 ? 0 : errno;
}

int platform_file_cut(int fd, std::uint64_t bytes) {
    return ftruncate(fd, static_cast<off_t>(bytes)) == 0 ? 0 : errno;
}

int platform_file_rewind(int fd) {
    return lseek(fd, 0, SEEK_SET) == 0 ? 0 : errno;
}

int platform_file_close(int fd) {
    return close(fd) == 0 ? 0 : errno;
}

// Zero bytes with error 0 means the end of the file, when size is not 0.
platform_read platform_read_some(int fd, char *buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = read(fd, buffer, size);
        if (got >= 0) {
            return {static_cast<std::size_t>(got), 0};
        }
        if (errno != EINTR) {
            return {0, errno};
        }
    }
}

// whole_bytes must be the file's length on entry. If it is 100 and only 12 of 30 bytes get
// written, the file is cut from 112 back to 100, so no torn line stays for the next append to
// join. The short count is still returned.
platform_written platform_append_lines(int fd, std::string_view lines, std::uint64_t &whole_bytes) {
    const platform_written done = write_all(fd, lines);
    if (done.bytes == lines.size()) {
        whole_bytes += lines.size();
    } else if (done.bytes != 0 && platform_file_is_regular(fd)) {
        static_cast<void>(platform_file_cut(fd, whole_bytes));
    }
    return done;
}

// Returns nothing on success and for a missing file, which leaves text empty; otherwise the reason
// in words.
std::optional<std::string> platform_read_whole(const std::string &path, std::size_t limit,
                                               std::string &text) {
    text.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? std::nullopt : std::optional<std::string>(std::strerror(errno));
    }
    struct stat file {};
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        close(fd);
        return S_ISDIR(file.st_mode) ? std::strerror(EISDIR) : "it is not a regular file";
    }
    char buffer[kReadBlockBytes];
    // Reading stops once text is longer than limit, so an oversized file shows as text.size() >
    // limit: with a limit of 5000, a long file read in full blocks stops at 8192 bytes.
    while (text.size() <= limit) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // Saved first, because close may change errno.
            const int why = errno;
            close(fd);
            return n == 0 ? std::nullopt : std::optional<std::string>(std::strerror(why));
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return std::nullopt;
}

// Writes the text to fresh, then renames it over name in the same directory, so a reader finds the
// old contents or the new, never a part. The sync comes before the rename, lest a crash leave the
// new name on unwritten data.
int platform_replace_file(const std::string &directory, const std::string &fresh,
                          const std::string &name, std::string_view text) {
    const std::string fresh_path = directory + "/" + fresh;
    const int fd =
        open(fresh_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC,
             kFileMode);
    if (fd < 0) {
        return errno;
    }
    const bool regular = platform_file_is_regular(fd);
    int why = regular ? 0 : EINVAL;
    if (regular) {
        const platform_written done = write_all(fd, text);
        why = done.bytes != text.size() ? (done.error != 0 ? done.error : ENOSPC)
                                        : platform_file_sync(fd);
    }
    const bool written = why == 0;
    const bool closed = close(fd) == 0;
    int failure = written ? ENOSPC : why; // a close that fails may have lost the data
    if (written && closed) {
        failure = platform_rename(fresh_path, directory + "/" + name);
        if (failure == 0) {
            // The new file is already in place, so a failed directory sync is not reported as a
            // failed replacement.
            static_cast<void>(platform_sync_directory(directory));
            return 0;
        }
    }
    // Only a regular file is removed; a device or FIFO found under that name is left alone.
    if (regular) {
        unlink(fresh_path.c_str());
    }
    return failure;
}

int platform_sync_directory(const std::string &directory) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int why = platform_file_sync(fd);
    close(fd);
    return why;
}

int platform_rename(const std::string &from, const std::string &to) {
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int platform_remove(const std::string &path) {
    return unlink(path.c_str()) == 0 ? 0 : errno;
}

// Waits until the lock is granted, starting again when a signal interrupts. If locking fails,
// error_ is set but the descriptor stays open for the destructor to close.
platform_file_lock::platform_file_lock(const std::string &path)
    : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, kFileMode)) {
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            error_ = errno;
            break;
        }
    }
}

platform_file_lock::~platform_file_lock() {
    if (fd_ >= 0) {
        close(fd_); // the lock goes with the descriptor
    }
}

} // namespace cirkulon
