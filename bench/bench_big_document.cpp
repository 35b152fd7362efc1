// Velor beside `less -R` on a big document: 5 million numbered lines of
// about 64 characters (330 MB, CR LF line ends as the PC wrote them), a
// colour marker at the top and a mark before every millionth line, the
// first at the top. Each program runs in an 80x25 pseudo-terminal, the two
// alternately; the figures are medians, each ratio the median of the ratios
// of one Velor run to the run beside it.
//
// One run of each: start to a complete first screen; End (the key to the
// new page complete on the screen); Home after End; the fifth mark (Velor's
// digit 5, less's "NNNg" to the same page); peak RSS after End; the CPU of
// the whole run; and, apart, a search for a word that is not there. Beside
// them, the tools for authors against the commands that only read the file:
// --check beside `wc -l`, --export=text beside `cat`, and the search beside
// `grep -c -F -i`. The file is read once before, so that every run finds it
// cached.
//
// Usage: bench_big_document [runs, default 3]

#include "LessAtHand.hpp"
#include "program/PtySession.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int Lines = 5'000'000;
constexpr int LinesBetweenMarks = 1'000'000;
constexpr int SmallLines = 200;
constexpr int Rows = 25;
constexpr int PageRows = Rows - 1;
constexpr int Starts = 31;
const char* const AbsentWord = "zyzzyva";
// A mark's jump leaves the line after the mark just above the page: the
// fifth mark's page begins with the second line after it.
constexpr int FifthMarkTop = 4 * LinesBetweenMarks + 2;

std::string lineText(int number) {
    // clang-format off
    static const char* vocabulary[] = {"summit", "station", "brake", "whistle", "platform", "engine", "steam",
                                       "valley", "quarry", "signal", "carriage", "timetable"};
    // clang-format on
    char numbered[24];
    std::snprintf(numbered, sizeof numbered, "line %07d", number);
    std::string text = numbered;
    for (int word = 0; word < 7; ++word) text += std::string(" ") + vocabulary[(number + word) % 12];
    return text;
}

// The line of the file (from 1) that holds stored line `number`: after the
// colour marker and the marks before it.
long fileLineOf(int number) { return number + 1 + ((number - 1) / LinesBetweenMarks + 1); }

void writeDocument(const fs::path& path, int lines) {
    std::ofstream file(path, std::ios::binary);
    std::string piece = "~F7~\r\n";
    for (int number = 1; number <= lines; ++number) {
        if ((number - 1) % LinesBetweenMarks == 0) piece += "~MARK~\r\n";
        piece += lineText(number) + "\r\n";
        if (piece.size() > (1 << 20)) {
            file << piece;
            piece.clear();
        }
    }
    file << piece;
}

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

long long cpuNanoseconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
    long long nanoseconds = 0;
    stat >> nanoseconds;
    return nanoseconds;
}

double peakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
    }
    return 0;
}

// The wall time of a command run with its output thrown away.
double commandMilliseconds(const std::vector<std::string>& command, const fs::path& folder) {
    auto started = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return milliseconds(Clock::now() - started);
}

struct Program {
    const char* name;
    std::string path;
    std::vector<std::string> arguments;  // the document last
    const char* endKeys;
    const char* homeKeys;
    std::string fifthMarkKeys;
    std::string firstRow;    // row 1 on the first page
    int endsWithAnEmptyRow;  // 1 where the last page does: End shows one line less
};

struct RunFigures {
    double end = 0, homeAfterEnd = 0, fifthMark = 0;
    double peakKiBAfterEnd = 0, cpuMilliseconds = 0, search = 0;
    double check = 0, wordCount = 0, exportText = 0, cat = 0, grep = 0;
};

PtyOptions options(const fs::path& folder, const std::vector<std::string>& arguments) {
    PtyOptions options;
    options.directory = folder.string();
    options.arguments = arguments;
    options.rows = Rows;
    options.columns = 80;
    options.environment = {"LESS=", "LESSHISTFILE=-", "LESSOPEN=", "LESSCLOSE=", "LESSKEYIN="};
    return options;
}

bool firstScreenDone(const PtySession& session) { return !session.row(Rows - 1).empty() && !session.row(Rows).empty(); }

double startMilliseconds(const Program& program, const fs::path& folder, const std::string& document) {
    std::vector<std::string> arguments = program.arguments;
    arguments.back() = document;
    auto started = Clock::now();
    PtySession session(program.path, options(folder, arguments));
    session.waitUntil([&] { return firstScreenDone(session); });
    return milliseconds(Clock::now() - started);
}

// Sends `keys` and the time until row 1 reads `row`.
double keyMilliseconds(PtySession& session, const std::string& keys, const std::string& row) {
    auto sent = Clock::now();
    session.send(keys);
    if (!session.waitForRow(1, row, std::chrono::seconds(60))) std::fprintf(stderr, "%s\n", session.dump().c_str());
    return milliseconds(Clock::now() - sent);
}

void runOnce(const Program& program, const fs::path& folder, RunFigures& figures) {
    PtySession session(program.path, options(folder, program.arguments));
    session.waitUntil([&] { return firstScreenDone(session); });
    // At once: the lines not yet read are End's to read.
    figures.end =
        keyMilliseconds(session, program.endKeys, lineText(Lines - PageRows + 1 + program.endsWithAnEmptyRow));
    session.settle(std::chrono::milliseconds(100));
    figures.peakKiBAfterEnd = peakKiB(session.processId());
    figures.homeAfterEnd = keyMilliseconds(session, program.homeKeys, program.firstRow);
    figures.fifthMark = keyMilliseconds(session, program.fifthMarkKeys, lineText(FifthMarkTop));
    session.settle(std::chrono::milliseconds(100));
    figures.cpuMilliseconds = static_cast<double>(cpuNanoseconds(session.processId())) / 1e6;

    // From the top, a search through the whole document finds nothing.
    keyMilliseconds(session, program.homeKeys, program.firstRow);
    session.settle(std::chrono::milliseconds(100));
    auto sent = Clock::now();
    session.send(std::string("/") + AbsentWord + "\r");
    session.waitUntil([&] { return session.row(Rows).find("not found") != std::string::npos; },
                      std::chrono::seconds(60));
    figures.search = milliseconds(Clock::now() - sent);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One row of the table; a `target` of 0 is none: the figure is there to be read.
void report(const char* name, const std::vector<double>& ours, const std::vector<double>& theirs, const char* unit,
            const char* against, double target = 0) {
    std::vector<double> ratios;
    for (std::size_t run = 0; run < ours.size(); ++run) ratios.push_back(ours[run] / theirs[run]);
    double ratio = median(ratios);
    const char* met = target == 0 ? "" : ratio <= target ? "yes" : "NO";
    std::printf("%-34s %9.1f %9.1f %-4s %7.2f  %-27s %s\n", name, median(ours), median(theirs), unit, ratio, against,
                met);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (!lessAtHand("bench_big_document")) return 1;
    fs::path folder = fs::temp_directory_path() / ("velor-big-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::puts("writing the document");
    writeDocument(folder / "big.dat", Lines);
    writeDocument(folder / "small.dat", SmallLines);
    commandMilliseconds({"cat", "big.dat"}, folder);

    Program velor{"velor", VELOR_PROGRAM, {"big.dat"}, "\x1bOF", "\x1bOH", "5", lineText(1), 1};
    Program less{"less -R",
                 "/usr/bin/less",
                 {"-R", "big.dat"},
                 "\x1bOF",
                 "\x1bOH",
                 std::to_string(fileLineOf(FifthMarkTop)) + "g",
                 "~F7~",
                 0};
    std::vector<RunFigures> velorRuns(runs), lessRuns(runs);
    for (int run = 0; run < runs; ++run) {
        runOnce(velor, folder, velorRuns[run]);
        runOnce(less, folder, lessRuns[run]);
        RunFigures& figures = velorRuns[run];
        figures.check = commandMilliseconds({VELOR_PROGRAM, "--check", "big.dat"}, folder);
        figures.wordCount = commandMilliseconds({"wc", "-l", "big.dat"}, folder);
        figures.exportText = commandMilliseconds({VELOR_PROGRAM, "--export=text", "big.dat"}, folder);
        figures.cat = commandMilliseconds({"cat", "big.dat"}, folder);
        figures.grep = commandMilliseconds({"grep", "-c", "-F", "-i", AbsentWord, "big.dat"}, folder);
    }
    // More starts: they take milliseconds, and vary the most.
    std::vector<double> velorStarts, lessStarts, velorSmallStarts;
    for (int start = 0; start < Starts; ++start) {
        velorStarts.push_back(startMilliseconds(velor, folder, "big.dat"));
        lessStarts.push_back(startMilliseconds(less, folder, "big.dat"));
        velorSmallStarts.push_back(startMilliseconds(velor, folder, "small.dat"));
    }
    double megabytes = static_cast<double>(fs::file_size(folder / "big.dat")) / 1e6;
    fs::remove_all(folder);

    auto column = [](const std::vector<RunFigures>& set, double RunFigures::*value) {
        std::vector<double> values;
        for (const RunFigures& figures : set) values.push_back(figures.*value);
        return values;
    };
    std::printf("%d alternating runs (%d for the start), medians; 80x25, TERM=xterm-256color; %d lines, %.0f MB\n\n",
                runs, Starts, Lines, megabytes);
    std::printf("%-34s %9s %9s %-4s %7s  %-27s %s\n", "figure", "velor", "beside", "", "ratio", "beside", "target met");
    report("start to first screen", velorStarts, lessStarts, "ms", "less -R", 1.0);
    report("start to first screen", velorStarts, velorSmallStarts, "ms", "velor on 200 lines", 1.0);
    report("End", column(velorRuns, &RunFigures::end), column(velorRuns, &RunFigures::wordCount), "ms",
           "wc -l (target 2x)", 2.0);
    report("End", column(velorRuns, &RunFigures::end), column(lessRuns, &RunFigures::end), "ms", "less -R");
    report("Home after End", column(velorRuns, &RunFigures::homeAfterEnd), column(lessRuns, &RunFigures::homeAfterEnd),
           "ms", "less -R");
    report("fifth mark (5 beside 4000008g)", column(velorRuns, &RunFigures::fifthMark),
           column(lessRuns, &RunFigures::fifthMark), "ms", "less -R");
    report("peak RSS after End", column(velorRuns, &RunFigures::peakKiBAfterEnd),
           column(lessRuns, &RunFigures::peakKiBAfterEnd), "KiB", "less -R (target 1.5x)", 1.5);
    report("CPU of the whole run", column(velorRuns, &RunFigures::cpuMilliseconds),
           column(lessRuns, &RunFigures::cpuMilliseconds), "ms", "less -R");
    report("--check", column(velorRuns, &RunFigures::check), column(velorRuns, &RunFigures::wordCount), "ms", "wc -l");
    report("--export=text", column(velorRuns, &RunFigures::exportText), column(velorRuns, &RunFigures::cat), "ms",
           "cat (target 3x)", 3.0);
    report("search for an absent word", column(velorRuns, &RunFigures::search), column(velorRuns, &RunFigures::grep),
           "ms", "grep -c -F -i (target 2x)", 2.0);
    report("search for an absent word", column(velorRuns, &RunFigures::search), column(lessRuns, &RunFigures::search),
           "ms", "less -R");
}
