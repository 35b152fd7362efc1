#include "terminal/TerminalSignals.hpp"

#include "console/BreakRequest.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<bool> resized{false};
std::atomic<bool> suspendRequested{false};
std::atomic<bool> continued{false};

// What a dying signal needs to hand the terminal back, set while Velor holds it.
volatile sig_atomic_t restoreArmed = 0;
int restoreDescriptor = -1;
termios restoreModes{};
char restoreBytes[512];
std::size_t restoreLength = 0;

// The crash signals' handlers before Velor's (a sanitizer's, say), to pass the crash on to.
struct sigaction previousCrashActions[5];

constexpr int breakSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// clang-format off
constexpr int otherEndingSignals[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
                                      SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP, SIGPOLL, SIGPWR, SIGSTKFLT};
// clang-format on

// Written to by the handlers, read by the key wait; both ends never block.
int wakePipe[2] = {-1, -1};

// The terminal while the key wait reads it, else -1; whether a handler made
// it non-blocking.
volatile sig_atomic_t wakeableRead = -1;
volatile sig_atomic_t madeNonBlocking = 0;

void setNonBlocking(int descriptor, bool nonBlocking) {
    int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0) fcntl(descriptor, F_SETFL, nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

void wakeKeyWait() {
    int savedErrno = errno;
    if (wakePipe[1] >= 0) {
        char byte = 0;
        // A full pipe already wakes the wait: the byte is not needed.
        [[maybe_unused]] ssize_t written = write(wakePipe[1], &byte, 1);
    }
    int reading = wakeableRead;
    if (reading >= 0 && !madeNonBlocking) {
        setNonBlocking(reading, true);
        madeNonBlocking = 1;
    }
    errno = savedErrno;
}

void onBreak(int signal) {
    requestBreak(signal == SIGINT);
    wakeKeyWait();
}
void onResize(int) {
    resized.store(true);
    wakeKeyWait();
}
void onSuspend(int) {
    suspendRequested.store(true);
    wakeKeyWait();
}
void onContinue(int) {
    continued.store(true);
    wakeKeyWait();
}

void restoreTerminalNow() {
    if (!restoreArmed) return;
    restoreArmed = 0;
    setNonBlocking(restoreDescriptor, false);  // a key wait may have left it so
    for (std::size_t done = 0; done < restoreLength;) {
        ssize_t written = write(restoreDescriptor, restoreBytes + done, restoreLength - done);
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
    tcsetattr(restoreDescriptor, TCSADRAIN, &restoreModes);
}

// Hands the terminal back, then lets the signal do what it would have done
// without Velor: the default end, or for a crash the earlier handler.
void onEndingSignal(int signal) {
    int savedErrno = errno;
    restoreTerminalNow();
    struct sigaction previous {};
    previous.sa_handler = SIG_DFL;
    for (std::size_t i = 0; i < std::size(crashSignals); ++i) {
        if (crashSignals[i] == signal) previous = previousCrashActions[i];
    }
    sigaction(signal, &previous, nullptr);
    raise(signal);
    errno = savedErrno;
}

// A signal the parent set to be ignored (nohup, a background job) stays so.
void install(int signal, void (*handler)(int), int flags, struct sigaction* previous = nullptr) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    if (current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, previous);
}

}  // namespace

void installSignalHandlers() {
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    // No SA_RESTART: a break must interrupt an open or a read that waits
    // (a FIFO with no writer, a slow pipe), so that it is honoured at once.
    for (int signal : breakSignals) install(signal, onBreak, 0);
    install(SIGWINCH, onResize, SA_RESTART);
    install(SIGCONT, onContinue, SA_RESTART);
    for (std::size_t i = 0; i < std::size(crashSignals); ++i) {
        install(crashSignals[i], onEndingSignal, SA_RESETHAND | SA_NODEFER, &previousCrashActions[i]);
    }
    for (int signal : otherEndingSignals) install(signal, onEndingSignal, 0);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) install(signal, onEndingSignal, 0);
}

namespace {
volatile sig_atomic_t breakEndStatus = 0;
void endNow(int) { _exit(breakEndStatus); }
}  // namespace

void endOnBreakSignals(int status) {
    breakEndStatus = status;
    for (int signal : breakSignals) install(signal, endNow, 0);
}

void handleSuspend(bool handle) {
    struct sigaction action {};
    action.sa_handler = handle ? onSuspend : SIG_DFL;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
}

void armTerminalRestore(int descriptor, const termios& modes, std::string_view bytes) {
    restoreArmed = 0;
    restoreDescriptor = descriptor;
    restoreModes = modes;
    restoreLength = std::min(bytes.size(), sizeof restoreBytes);
    std::memcpy(restoreBytes, bytes.data(), restoreLength);
    restoreArmed = 1;
}

void forgetTerminalRestore() { restoreArmed = 0; }

[[gnu::hot]] bool takeResized() { return resized.exchange(false); }
[[gnu::hot]] bool signalWaiting() { return resized.load() || suspendRequested.load() || continued.load(); }
[[gnu::hot]] bool takeSuspendRequest() { return suspendRequested.exchange(false); }
[[gnu::hot]] bool takeContinued() { return continued.exchange(false); }

[[gnu::hot]] int signalWakeDescriptor() { return wakePipe[0]; }

void clearSignalWakes() {
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {}
}

// The handlers run on the one thread the wait runs on: each sees the
// descriptor either before the wait lets go of it, and the change is undone
// here, or after, and leaves it alone.
[[gnu::hot]] void beginWakeableRead(int descriptor) {
    wakeableRead = descriptor;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

[[gnu::hot]] void endWakeableRead() {
    int descriptor = wakeableRead;
    wakeableRead = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (madeNonBlocking) {
        madeNonBlocking = 0;
        setNonBlocking(descriptor, false);
    }
}
