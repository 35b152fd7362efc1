#include "terminal/TerminalSignals.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// An empty pipe stands for a terminal no one types at: a read of it sleeps.
// A read that sleeps on is ended by the alarm, with the test.
struct QuietInput {
    int ends[2] = {-1, -1};
    QuietInput() {
        installSignalHandlers();
        EXPECT_EQ(pipe(ends), 0);
        alarm(10);
    }
    ~QuietInput() {
        alarm(0);
        close(ends[0]);
        close(ends[1]);
    }
    bool blocks() const { return (fcntl(ends[0], F_GETFL) & O_NONBLOCK) == 0; }
    ssize_t read() {
        char byte;
        return ::read(ends[0], &byte, 1);
    }
};

// A resize that comes between the key wait's look at the flags and its read
// must not leave it asleep until the next key.
TEST(WakeableRead, AResizeBeforeTheReadMakesItReturnAtOnce) {
    QuietInput input;
    beginWakeableRead(input.ends[0]);
    raise(SIGWINCH);
    EXPECT_EQ(input.read(), -1);
    EXPECT_EQ(errno, EAGAIN);
    endWakeableRead();
    EXPECT_TRUE(input.blocks()) << "the terminal is left non-blocking";
    EXPECT_TRUE(takeResized());
}

// The resize handler restarts the read it interrupts; the restarted read
// returns. The resizes go on until it does: one that came before the read
// began would prove nothing.
TEST(WakeableRead, AResizeWhileTheReadSleepsEndsIt) {
    QuietInput input;
    pthread_t reader = pthread_self();
    std::atomic<bool> returned{false};
    std::thread resizer([reader, &returned] {
        while (!returned) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pthread_kill(reader, SIGWINCH);
        }
    });
    beginWakeableRead(input.ends[0]);
    EXPECT_EQ(input.read(), -1);
    endWakeableRead();
    returned = true;
    resizer.join();
    EXPECT_TRUE(input.blocks());
    EXPECT_TRUE(takeResized());
}

TEST(WakeableRead, ASignalOutsideTheReadLeavesTheDescriptorAlone) {
    QuietInput input;
    beginWakeableRead(input.ends[0]);
    endWakeableRead();
    raise(SIGWINCH);
    EXPECT_TRUE(input.blocks());
    EXPECT_TRUE(takeResized());
}

}  // namespace
