// platform_files_test.cpp: the desktop platform's files: whole files read without waiting,
// replaced whole or not at all, lines appended and cut back to whole ones, directories, and
// files taken by one process alone.
#include "platform/platform_files.hpp"

#include "text_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace cirkulon {
namespace {

using testing::read_file;
using testing::write_file;

// A directory of its own for each test, removed afterwards.
class PlatformFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the directory's final name over the X's, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/cirkulon-platform-files-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory_ = name;
    }
    void TearDown() override {
        // Tests leave pipes, links and nested directories behind; rm -rf takes them all, and
        // removes a link without touching what it points to.
        static_cast<void>(std::system(("rm -rf '" + directory_ + "'").c_str()));
    }

    std::string path(const std::string &name) const { return directory_ + "/" + name; }

    std::string directory_;
};

// Writes past `bytes` fail with EFBIG while it lives, instead of ending the process.
class file_size_limit {
  public:
    explicit file_size_limit(rlim_t bytes) {
        before_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &before_);
        // The soft limit alone is lowered. An unprivileged process may not raise its hard limit
        // again, and the destructor has to bring the old soft one back.
        const rlimit small{bytes, before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~file_size_limit() {
        // The limit goes back before the handler: the other way round, a write between the two
        // could meet the small limit with the signal's default action, which ends the process.
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, before_handler_);
    }
    // A copy would restore the limit and the handler a second time, when the first of the two is
    // destroyed, with the other still in use.
    file_size_limit(const file_size_limit &) = delete;
    file_size_limit &operator=(const file_size_limit &) = delete;

  private:
    rlimit before_{};
    void (*before_handler_)(int) = nullptr;
};

TEST_F(PlatformFilesTest, AWholeFileIsReadOnlyFromARegularFileAndNeverWaitedOn) {
    write_file(path("table"), "two\nlines\n");
    // Opening a pipe for reading normally waits for a writer, and none comes here: a reader that
    // waited would hang the test.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(path("folder").c_str(), 0700), 0);
    struct reading {
        const char *name;
        std::optional<std::string> reason;
        const char *text;
    };
    const std::vector<reading> cases = {
        {"table", std::nullopt, "two\nlines\n"},
        {"missing", std::nullopt, ""}, // nothing there yet: an empty file
        {"pipe", "it is not a regular file", ""},
        {"folder", std::strerror(EISDIR), ""},
    };
    for (const reading &c : cases) {
        // Filled beforehand, so that the cases expecting "" show the text is cleared on a failure
        // too, not just left alone.
        std::string text = "left over";
        EXPECT_EQ(platform_read_whole(path(c.name), 1024, text), c.reason) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST_F(PlatformFilesTest, AFilePastTheLimitIsReadNoFurtherThanNeededToTell) {
    write_file(path("large"), std::string(100000, 'x'));
    std::string text;
    EXPECT_EQ(platform_read_whole(path("large"), 10000, text), std::nullopt);
    // The call reports no error for a file past the limit, so a text longer than the limit is how
    // its caller can tell. The upper bound shows that the reading stopped well before the 100000
    // bytes there.
    EXPECT_GT(text.size(), 10000u);
    EXPECT_LT(text.size(), 20000u);
    EXPECT_EQ(platform_read_whole(path("large"), 100000, text), std::nullopt);
    EXPECT_EQ(text.size(), 100000u) << "a file just at the limit is read whole";
}

// The new text is whole in the file, or the old one is: a failure leaves no fresh file, and the
// fresh file is never written through a symbolic link or into a pipe.
TEST_F(PlatformFilesTest, AFileIsReplacedWholeOrNotAtAll) {
    write_file(path("table"), "old\n");
    EXPECT_EQ(platform_replace_file(directory_, "table.new", "table", "new\n"), 0);
    EXPECT_EQ(read_file(path("table")), "new\n");
    EXPECT_EQ(platform_look(path("table.new"), false).kind, platform_file_kind::none);

    {
        // The new text has 18 bytes and 8 fit, so the write fails partway. The limit is lifted at
        // the closing brace, before the checks that the old text stands and the partial file is
        // gone.
        const file_size_limit limit(8);
        EXPECT_EQ(platform_replace_file(directory_, "table.new", "table", "far longer than 8\n"),
                  EFBIG);
    }
    EXPECT_EQ(read_file(path("table")), "new\n");
    EXPECT_EQ(platform_look(path("table.new"), false).kind, platform_file_kind::none);

    write_file(path("elsewhere"), "kept\n");
    // The link takes the fresh file's name and leads to a file that can be written. Following it
    // would overwrite "kept", so the call has to fail with ELOOP and leave both the link and its
    // target.
    ASSERT_EQ(symlink(path("elsewhere").c_str(), path("table.new").c_str()), 0);
    EXPECT_EQ(platform_replace_file(directory_, "table.new", "table", "newer\n"), ELOOP);
    EXPECT_EQ(read_file(path("elsewhere")), "kept\n");
    EXPECT_EQ(platform_look(path("table.new"), false).kind, platform_file_kind::link);
    ASSERT_EQ(unlink(path("table.new").c_str()), 0);

    // The link had to go first, as mkfifo fails on a name in use. Opening a pipe for writing
    // without waiting gives ENXIO when it has no reader; a waiting open would hang here.
    ASSERT_EQ(mkfifo(path("table.new").c_str(), 0600), 0);
    EXPECT_EQ(platform_replace_file(directory_, "table.new", "table", "newer\n"), ENXIO)
        << "a pipe nobody reads is refused at once";
    EXPECT_EQ(read_file(path("table")), "new\n");
    EXPECT_EQ(platform_look(path("table.new"), false).kind, platform_file_kind::other)
        << "only a regular file of its own is removed";
}

TEST_F(PlatformFilesTest, LinesCutShortByAFullDiskAreCutBackToTheLastWholeOne) {
    const platform_opened file = platform_open_to_append(path("lines"), true);
    ASSERT_GE(file.fd, 0) << std::strerror(file.error);
    // Passed in and updated by the append: the length up to which the file holds whole lines, and
    // so the length to cut back to after a failure.
    std::uint64_t whole = 0;
    EXPECT_EQ(platform_append_lines(file.fd, "one\ntwo\n", whole).bytes, 8u);
    EXPECT_EQ(whole, 8u);
    {
        // The file holds 8 bytes, so 4 of the next 11 fit: "thre", with no line end. The call
        // reports those 4 bytes, yet the file is cut back to 8 and whole does not move.
        const file_size_limit limit(12);
        const platform_written done = platform_append_lines(file.fd, "three\nfour\n", whole);
        EXPECT_EQ(done.bytes, 4u);
        EXPECT_EQ(done.error, EFBIG);
    }
    EXPECT_EQ(whole, 8u);
    EXPECT_EQ(platform_file_close(file.fd), 0);
    EXPECT_EQ(read_file(path("lines")), "one\ntwo\n");
}

TEST_F(PlatformFilesTest, AppendingRefusesAPipeNobodyReadsAndAFileThatIsThereWhenNewOnly) {
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    EXPECT_EQ(platform_open_to_append(path("pipe"), false).error, ENXIO);
    write_file(path("there"), "kept\n");
    EXPECT_EQ(platform_open_to_append(path("there"), true).error, EEXIST);
    EXPECT_EQ(platform_make_file(path("there")).error, EEXIST);

    const platform_opened there = platform_open_to_append(path("there"), false);
    ASSERT_GE(there.fd, 0);
    // Refusing the pipe above takes an open that does not wait; the descriptor handed back must no
    // longer carry that flag.
    EXPECT_EQ(fcntl(there.fd, F_GETFL) & O_NONBLOCK, 0) << "its writes wait as usual";
    // The length of "kept\n": for a file with lines in it already, the caller says where the whole
    // ones end.
    std::uint64_t whole = 5;
    platform_append_lines(there.fd, "more\n", whole);
    platform_file_close(there.fd);
    EXPECT_EQ(read_file(path("there")), "kept\nmore\n");
}

TEST_F(PlatformFilesTest, DirectoriesAreMadeAndListed) {
    EXPECT_EQ(platform_make_directories(path("a/b/c")), 0);
    EXPECT_EQ(platform_make_directories(path("a/b/c")), 0) << "made already";
    EXPECT_EQ(platform_look(path("a/b/c"), true).kind, platform_file_kind::directory);
    write_file(path("a/file"), "");
    // A regular file in the way gives ENOTDIR, whether it stands in the middle of the path or at
    // its end, where "made already" would be wrong.
    EXPECT_EQ(platform_make_directories(path("a/file/d")), ENOTDIR);
    EXPECT_EQ(platform_make_directories(path("a/file")), ENOTDIR);

    const std::vector<std::string> names = platform_list_directory(path("a"));
    // Compared as sets, since a directory's entries come in no fixed order. The names "." and ".."
    // must not be among them.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"b", "file"}));
    EXPECT_TRUE(platform_list_directory(path("missing")).empty());
}

TEST_F(PlatformFilesTest, AFileIsTakenByOneAloneAndOnlyARegularOne) {
    write_file(path("game.rec"), "twelve bytes");
    const platform_taken_file first = platform_take_file(path("game.rec"));
    ASSERT_GE(first.fd, 0);
    EXPECT_EQ(first.bytes, 12u);
    struct stat there {};
    ASSERT_EQ(stat(path("game.rec").c_str(), &there), 0);
    EXPECT_EQ(first.written_s, there.st_mtime);
    // The second taker is this same process, so the lock has to belong to the open file: one held
    // per process would be granted again here.
    EXPECT_EQ(platform_take_file(path("game.rec")).fd, -1) << "held by its first taker";

    // A duplicate shares the lock: closing it leaves the file taken.
    const platform_opened copy = platform_file_duplicate(first.fd);
    ASSERT_GE(copy.fd, 0);
    platform_file_close(copy.fd);
    EXPECT_EQ(platform_take_file(path("game.rec")).fd, -1);
    platform_file_close(first.fd);
    const platform_taken_file again = platform_take_file(path("game.rec"));
    EXPECT_GE(again.fd, 0) << "free once its taker closed it";
    platform_file_close(again.fd);

    ASSERT_EQ(mkfifo(path("pipe.rec").c_str(), 0600), 0);
    // game.rec is a regular file and free again by now, so the refusal below comes from the link
    // itself.
    ASSERT_EQ(symlink(path("game.rec").c_str(), path("link.rec").c_str()), 0);
    EXPECT_EQ(platform_take_file(path("pipe.rec")).fd, -1);
    EXPECT_EQ(platform_take_file(path("link.rec")).fd, -1);
}

TEST_F(PlatformFilesTest, APathIsLookedAtThroughALinkOrNot) {
    write_file(path("file"), "");
    ASSERT_EQ(symlink(path("file").c_str(), path("link").c_str()), 0);
    // Its target never exists: followed, the link gives ENOENT, and looked at itself it is still a
    // link.
    ASSERT_EQ(symlink(path("missing").c_str(), path("dangling").c_str()), 0);
    EXPECT_EQ(platform_look(path("link"), true).kind, platform_file_kind::regular);
    EXPECT_EQ(platform_look(path("link"), false).kind, platform_file_kind::link);
    EXPECT_EQ(platform_look(path("dangling"), true).error, ENOENT);
    EXPECT_EQ(platform_look(path("dangling"), false).kind, platform_file_kind::link);
    // A path that goes on below a regular file gives ENOTDIR, kept apart from the ENOENT of a name
    // that is missing.
    EXPECT_EQ(platform_look(path("file/below"), true).error, ENOTDIR);
    EXPECT_EQ(platform_directory_takes_files(directory_), 0);
    EXPECT_EQ(platform_directory_takes_files(path("missing")), ENOENT);
}

} // namespace
} // namespace cirkulon
