// platform_process_test.cpp: the desktop platform's processes: a child that works beside this
// one, holds none of its files and dies with it, the processor's clock, and writes that fail
// instead of ending the process.
#include "platform/platform_process.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace cirkulon {
namespace {

// The first test reads this back as a difference from the parent's niceness, so the sum must stay
// within the system's cap of 19: a parent at 12 still gives 7, one at 15 would give 4.
constexpr int kNiceness = 7;
constexpr int kPollMs = 5000; // long enough for a loaded machine, short enough not to hang

class PlatformProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/cirkulon-platform-process-test.XXXXXX";
        // mkdtemp writes the chosen name over the X's, hence a writable array and not a pointer to
        // a literal.
        ASSERT_NE(mkdtemp(name), nullptr);
        directory_ = name;
    }
    void TearDown() override {
        static_cast<void>(std::system(("rm -rf '" + directory_ + "'").c_str()));
    }

    std::string directory_;
};

bool is_dev_null(int fd) {
    struct stat there {};
    struct stat null {};
    // Compares device numbers, so it doesn't matter how the descriptor was opened; a closed one
    // fails fstat and counts as false.
    return fstat(fd, &there) == 0 && stat("/dev/null", &null) == 0 && there.st_rdev == null.st_rdev;
}

// The child's work: what it finds, as lines of a file; then it waits to be ended.
TEST_F(PlatformProcessTest, AChildWorksBesideHoldingNothingOfOursButStandardError) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string facts = directory_ + "/facts";
    const int parent_niceness = getpriority(PRIO_PROCESS, 0);
    platform_child child = platform_start_child(
        [&] {
            // Written under another name and renamed when complete, so the parent, which waits for
            // the final name, can't read half the lines.
            std::ofstream out(facts + ".part");
            out << (is_dev_null(STDOUT_FILENO) ? "stdout nowhere" : "stdout somewhere") << "\n"
                << (fcntl(STDERR_FILENO, F_GETFD) >= 0 ? "stderr open" : "stderr closed") << "\n"
                << (fcntl(ends[1], F_GETFD) < 0 ? "pipe closed" : "pipe open") << "\n"
                << "niceness " << getpriority(PRIO_PROCESS, 0) - parent_niceness << "\n";
            out.close();
            std::rename((facts + ".part").c_str(), facts.c_str());
            for (;;) {
                pause();
            }
        },
        kNiceness);
    ASSERT_GT(child.id, 0);
    // Our own writing end has to go first, or the pipe would never report its end whatever the
    // child holds.
    close(ends[1]);
    // The pipe's end: no writer is left, the child holding none.
    pollfd hung{ends[0], POLLIN, 0};
    char byte = 0;
    // A hang-up wakes poll though only POLLIN is asked for, and read then gives 0. Were a writer
    // left, poll would give 0 after 5000 ms and the blocking read would be skipped.
    EXPECT_TRUE(poll(&hung, 1, kPollMs) == 1 && read(ends[0], &byte, 1) == 0);
    close(ends[0]);

    // At most 500 looks, 10 ms apart; if the file never comes, the text stays empty and the
    // comparison fails instead of hanging.
    for (int waited = 0; access(facts.c_str(), F_OK) != 0 && waited < kPollMs; waited += 10) {
        usleep(10000);
    }
    std::ifstream in(facts);
    const std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(found, "stdout nowhere\nstderr open\npipe closed\nniceness 7\n");

    EXPECT_TRUE(platform_child_running(child, false));
    platform_child_stop(child);
    EXPECT_EQ(child.id, -1);
    EXPECT_FALSE(platform_child_running(child, false));
    platform_child_stop(child); // none: nothing happens
}

TEST_F(PlatformProcessTest, AChildThatEndsIsGoneOnceWaitedFor) {
    const std::string done = directory_ + "/done";
    platform_child child =
        platform_start_child([&] { std::ofstream(done) << "done\n"; }, kNiceness);
    ASSERT_GT(child.id, 0);
    // Kept aside because the waiting call below resets child.id to -1.
    const auto id = static_cast<pid_t>(child.id);
    EXPECT_FALSE(platform_child_running(child, true));
    EXPECT_EQ(child.id, -1);
    EXPECT_EQ(access(done.c_str(), F_OK), 0);
    // Signal 0 only asks whether the process exists, and a zombie would still answer 0.
    EXPECT_EQ(kill(id, 0), -1) << "reaped, not a zombie";
}

// A process that starts a child and exits takes the child with it, at once.
TEST_F(PlatformProcessTest, AChildDiesWithItsParentsExit) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Buffered output would be copied by fork and printed a second time when the forked process
    // flushes it in std::exit.
    std::fflush(nullptr);
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        close(ends[0]);
        const platform_child child = platform_start_child(
            [] {
                for (;;) {
                    pause();
                }
            },
            kNiceness);
        const auto id = static_cast<pid_t>(child.id);
        static_cast<void>(write(ends[1], &id, sizeof id));
        std::exit(0);
    }
    // With this copy closed, a forked process that dies before writing gives a short read and a
    // failure, not an endless wait.
    close(ends[1]);
    pid_t child = 0;
    ASSERT_EQ(read(ends[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    close(ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(parent, &status, 0), parent);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // kill takes 0 and negative ids as groups of processes, so only a positive one may go on.
    ASSERT_GT(child, 0);
    EXPECT_EQ(kill(child, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "ended and waited for on the parent's way out";
}

TEST(PlatformProcess, TheProcessorsClockCountsMilliseconds) {
    const double began_ms = platform_processor_ms();
    const auto began = std::chrono::steady_clock::now();
    // volatile keeps the compiler from dropping the work of the loop.
    volatile std::uint64_t spin = 0;
    while (std::chrono::steady_clock::now() - began < std::chrono::milliseconds(100)) {
        spin = spin + 1;
    }
    const double spent_ms = platform_processor_ms() - began_ms;
    // The bounds are wide because a busy machine may give the loop only part of its 100 ms, yet
    // they catch a wrong unit: seconds would read about 0.1, microseconds about 100000.
    EXPECT_GT(spent_ms, 30.0);
    EXPECT_LT(spent_ms, 1000.0);
    EXPECT_EQ(platform_process_id(), getpid());
}

TEST(PlatformProcess, AWriteIntoAPipeWithoutReaderFailsInsteadOfEndingTheProcess) {
    // Has to come before the write, since SIGPIPE by default ends the process before errno can be
    // looked at.
    platform_writes_fail_without_signals();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    EXPECT_EQ(write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(ends[1]);
}

} // namespace
} // namespace cirkulon
