// platform_files.hpp: files below the platform line: whole files and lines read and written in
// the order that survives a crash, a file's kind, directories, and locks between processes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cirkulon {

// An open file is a descriptor, -1 for none: whoever opened it closes it (platform_file_close),
// and a lock taken on it goes with it. An error is a number of <cerrno>, 0 for none, which
// std::strerror puts in words.

// The process's standard input, open from its start: never closed by the game.
constexpr int kPlatformStandardInput = 0;

// A descriptor, or -1 and why there is none.
struct platform_opened {
    int fd = -1;
    int error = 0;
};

enum class platform_file_kind { none, regular, directory, link, other };

// What is at a path, or none and why it could not be looked at (ENOENT: nothing there).
// follow: the kind of what a symbolic link names; otherwise a link is a link.
struct platform_path_look {
    platform_file_kind kind = platform_file_kind::none;
    int error = 0;
};
platform_path_look platform_look(const std::string &path, bool follow);

// 0 when a new file could be made in the directory (it can be written and searched), else why
// not. Nothing is made there.
int platform_directory_takes_files(const std::string &directory);

// mkdir -p: every missing directory of the path, the last one included. 0, or why not
// (ENOTDIR: a part of it is no directory).
int platform_make_directories(const std::string &path);

// The names of the entries in a directory, but "." and "..", in the directory's own order;
// none when it cannot be read.
std::vector<std::string> platform_list_directory(const std::string &directory);

// To read, waiting as the file makes one wait: a pipe, for its writer.
platform_opened platform_open_to_read(const std::string &path);

// To write at its end, so that other writes to a shared descriptor (a terminal's, a redirected
// standard output's) are not written over; opened without waiting, so that a pipe nobody reads
// is refused at once (ENXIO) instead of holding the opener. Writes then wait as usual. new_only:
// the file is made, and one already there refused (EEXIST).
platform_opened platform_open_to_append(const std::string &path, bool new_only);

// A new file, made to write (EEXIST when there is one).
platform_opened platform_make_file(const std::string &path);

// A regular file taken for this process alone, to read: opened never through a symbolic link
// nor in a way that waits (a pipe would wait for a writer), and locked when no other process
// holds it. fd -1 when it is no such file, or another process holds it.
struct platform_taken_file {
    int fd = -1;
    std::uint64_t bytes = 0;    // its size
    std::int64_t written_s = 0; // s since 1970: when it was last written
};
platform_taken_file platform_take_file(const std::string &path);

// A second descriptor of the same open file, closed on its own: a lock stays with the first.
platform_opened platform_file_duplicate(int fd);

// The file locked for this process, unless another holds it: 0, or why not (EWOULDBLOCK).
int platform_file_try_lock(int fd);

// A regular file, not a pipe, a terminal, a device or a directory: one that can be read twice,
// synced and cut.
bool platform_file_is_regular(int fd);

// Its data to the disk, then 0; or why not.
int platform_file_sync(int fd);

// Cut back to its first bytes: 0, or why not.
int platform_file_cut(int fd, std::uint64_t bytes);

// Back to its start, to be read again: 0, or why not.
int platform_file_rewind(int fd);

// Closed: 0, or why it failed (the descriptor is gone all the same).
int platform_file_close(int fd);

// One read of at most size bytes into buffer, tried again when a signal interrupts it: the bytes
// read, 0 at the file's end, or 0 with why it failed.
struct platform_read {
    std::size_t bytes = 0;
    int error = 0;
};
platform_read platform_read_some(int fd, char *buffer, std::size_t size);

// How far a write of everything went: every byte, or how many and why it stopped (error 0: a
// write took nothing).
struct platform_written {
    std::size_t bytes = 0;
    int error = 0;
};

// Writes whole lines at the end of a file that holds whole_bytes of whole lines, and counts them
// in. A write that fails part of the way leaves a regular file cut back to its last whole line,
// so that what it holds still ends with a newline.
platform_written platform_append_lines(int fd, std::string_view lines, std::uint64_t &whole_bytes);

// The whole of a regular file into text, read no further once text holds more than limit bytes
// (a file past the limit is seen to be one, and not read to its end). A missing file is an
// empty text. Opened without waiting: a pipe
// there is refused, not waited on. The reason in words, when it cannot be read.
std::optional<std::string> platform_read_whole(const std::string &path, std::size_t limit,
                                               std::string &text);

// The file name in directory replaced whole by text: written into the new file fresh beside it
// (never through a symbolic link, never into a pipe), synced, renamed over name, and the
// directory synced. A reader sees the old file or the new one, whole, and a failure on the way
// leaves the old one, and no fresh file. 0, or why not.
int platform_replace_file(const std::string &directory, const std::string &fresh,
                          const std::string &name, std::string_view text);

// The directory's entries to the disk: a rename there is kept through a power loss only then.
// 0, or why not.
int platform_sync_directory(const std::string &directory);

// 0, or why not.
int platform_rename(const std::string &from, const std::string &to);
int platform_remove(const std::string &path);

// A lock between processes on a file made for it (never through a symbolic link, never a pipe),
// waited for as long as its holder holds it, and held until this goes.
class platform_file_lock {
  public:
    explicit platform_file_lock(const std::string &path);
    ~platform_file_lock();
    platform_file_lock(const platform_file_lock &) = delete;
    platform_file_lock &operator=(const platform_file_lock &) = delete;
    bool held() const { return error_ == 0; }
    int error() const { return error_; } // why it is not held

  private:
    int fd_ = -1;
    int error_ = 0;
};

} // namespace cirkulon
