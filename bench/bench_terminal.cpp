// What the real backend costs on a terminal: the CPU time Velor uses while it
// waits five seconds for a key, the bytes it sends to paint the first page, a
// whole new page, a one-line scroll and a change of one row, and how soon Esc
// shows the farewell.
//
// Usage: bench_terminal [TERM, default xterm-256color]

#include "program/PtySession.hpp"

#include "display/drawPage.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// Share of one core allowed while idle: 0.01 is 1 %, so under 0.05 s of CPU over the five-second
// wait.
constexpr double TargetCpuShare = 0.01;
// Row 25 shows this text once the first page is painted, so waiting for it marks a finished start.
const std::string statusLine(statusText);

// `ticks` counts clock ticks, converted with sysconf(_SC_CLK_TCK); `wakeUps` adds voluntary and
// involuntary context switches.
struct Usage {
    long ticks;
    long wakeUps;
};

// CPU ticks (user + system) and context switches of a process, from /proc.
Usage usageOf(pid_t pid) {
    Usage usage{0, 0};
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    // Fields 14 and 15 of the stat line are user and system time in ticks; reading stops after
    // field 15.
    for (int i = 1; i <= 15 && stat >> field; ++i) {
        if (i == 14 || i == 15) usage.ticks += std::stol(field);
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // Each test matches only at the line's start, so "voluntary" never matches the
        // "nonvoluntary" line; the substr skips the 24- or 27-character label, and stol skips the
        // spaces after it.
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) usage.wakeUps += std::stol(line.substr(24));
        if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) usage.wakeUps += std::stol(line.substr(27));
    }
    return usage;
}

// With `sameLines`, every text row reads alike, so End changes only row 24, which becomes the
// empty last row; that isolates the cost of one row.
void writeDocument(const std::filesystem::path& path, bool sameLines) {
    std::ofstream file(path, std::ios::binary);
    file << "~F7~\r\n";
    for (int i = 1; i <= 99; ++i) {
        file << (sameLines ? std::string("the same line, again and again")
                           : "line " + std::to_string(i) + " of the document, with some words")
             << "\r\n";
    }
}

// Returns the bytes Velor wrote from the key until `row` shows `expected` and the output goes
// quiet.
std::size_t bytesFor(PtySession& velor, const char* keys, int row, const std::string& expected) {
    std::size_t before = velor.output().size();
    velor.send(keys);
    velor.waitForRow(row, expected);
    velor.settle();
    return velor.output().size() - before;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("velor-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "same");
    writeDocument(folder / "zun1995.dat", false);
    writeDocument(folder / "same" / "zun1995.dat", true);

    PtyOptions options;
    options.directory = folder.string();
    if (argc > 1) options.term = argv[1];

    PtySession velor(VELOR_PROGRAM, options);
    velor.waitForRow(25, statusLine);
    velor.settle();
    // Everything written before the first settle is the first page.
    std::size_t firstPage = velor.output().size();
    std::size_t nextPage = bytesFor(velor, "\x1b[6~", 1, "line 25 of the document, with some words");
    std::size_t oneLine = bytesFor(velor, "\x1bOB", 1, "line 26 of the document, with some words");

    Usage before = usageOf(velor.processId());
    std::this_thread::sleep_for(std::chrono::seconds(5));
    Usage after = usageOf(velor.processId());
    // A tick difference of 3 at 100 ticks per second gives 0.03 s, which is 0.6 % of one core over
    // the five seconds.
    double cpuSeconds = static_cast<double>(after.ticks - before.ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    auto escPressed = PtySession::Clock::now();
    velor.send("\x1b");
    velor.waitUntil([&] { return velor.row(1) == "Thanks for using Velor.exe"; });
    // The time from Esc to the farewell on row 1 includes the escape delay.
    double escMilliseconds = std::chrono::duration<double, std::milli>(PtySession::Clock::now() - escPressed).count();
    velor.waitForExit();

    options.directory = (folder / "same").string();
    PtySession same(VELOR_PROGRAM, options);
    same.waitForRow(25, statusLine);
    same.settle();
    // In this document the last page ends with an empty row, so row 24 reads "" once End is done.
    std::size_t oneRow = bytesFor(same, "\x1bOF", 24, "");
    same.send("\x1b");
    same.waitForExit();
    std::filesystem::remove_all(folder);

    std::printf("TERM=%s\n", options.term.c_str());
    std::printf("bytes to paint the first page      %6zu\n", firstPage);
    std::printf("bytes to show the next page (PgDn) %6zu\n", nextPage);
    std::printf("bytes to scroll one line (Down)    %6zu\n", oneLine);
    std::printf("bytes to change one row (End)      %6zu\n", oneRow);
    std::printf(
        "CPU while waiting 5 s for a key    %6.3f s (%.2f %% of one core; target < %.0f %%: %s), %ld wake-ups\n",
        cpuSeconds, cpuSeconds / 5 * 100, TargetCpuShare * 100, cpuSeconds / 5 < TargetCpuShare ? "met" : "NOT MET",
        after.wakeUps - before.wakeUps);
    std::printf("Esc to farewell on the screen      %6.1f ms (the escape delay is 25 ms)\n", escMilliseconds);
}
