// Velor beside `less -R` on the same colour document, in an 80x25 pseudo-
// terminal with TERM=xterm-256color: the bytes each sends for the first
// screen and for each key, the time from start to a complete first screen,
// the CPU each key costs, peak memory, and CPU and wake-ups while idle.
// The two run alternately, five times; the figures are medians, and each
// ratio is the median of the ratios of one Velor run to the less run after it.
// Start time and peak memory vary most from run to run (where the loader
// places the libraries decides how many of their pages are mapped), so they
// are measured over more starts, alternating too.
//
// The document: 499 lines of plain colours, five charts and descriptions,
// written for Velor and, with the same colours as SGR codes, for less.
//
// The floor is what a perfect painter would send for the same change: the
// characters of the cells that changed (inner blanks included), one colour
// sequence (5 bytes) where the colour changes between them, two bytes to
// reach the next row and four to skip an indent, three to erase the end of a
// row, for rows that only moved one byte each to scroll them and three to
// get to the scroll, and the cursor address that puts the cursor back where
// it rests (each program has its own resting place).
//
// Usage: bench_versus_less [runs, default 5]
//        bench_versus_less --documents FOLDER   (only writes the two documents)

#include "program/PtySession.hpp"

#include "display/drawPage.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string statusLine(statusText);
constexpr int Lines = 499;
constexpr int CpuKeys = 100;
constexpr int Starts = 21;

// One stored line of the document and the colour of each of its characters.
struct Line {
    std::string text;
    std::vector<int> colours;  // PC colour per character
};

int ansiForeground(int pc) {
    static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return (pc >= 8 ? 90 : 30) + ansi[pc % 8];
}

std::string words(int seed, std::size_t length) {
    // clang-format off
    static const char* vocabulary[] = {"steam", "valley", "quarry", "signal", "carriage", "timetable", "gauge",
                                       "summit", "station", "brake", "whistle", "platform", "engine", "water"};
    // clang-format on
    std::string text;
    for (int i = seed; text.size() < length; ++i) text += std::string(vocabulary[(i * 7) % 14]) + " ";
    text.resize(length);
    return text;
}

Line plain(const std::string& text, int colour) { return {text, std::vector<int>(text.size(), colour)}; }

// Runs as the viewer cuts a chart line: 1-34 red, 35-47 blue, 48-52 yellow,
// 53-65 green, the rest blue; a line starting with "^" is magenta.
Line chartLine(const std::string& text) {
    if (text[0] == '^') return plain(text, 5);
    Line line{text, {}};
    for (std::size_t i = 0; i < text.size(); ++i) {
        line.colours.push_back(i < 34 ? 4 : i < 47 ? 1 : i < 52 ? 14 : i < 65 ? 2 : 1);
    }
    return line;
}

Line descriptionLine(const std::string& text) {
    Line line{text, {}};
    for (std::size_t i = 0; i < text.size(); ++i) line.colours.push_back(i < 15 ? 4 : 9);
    return line;
}

// Writes the document for Velor (`dat`) and the same text in the same colours
// for less (`ansi`).
void writeDocuments(const fs::path& dat, const fs::path& ansi) {
    std::ofstream velor(dat, std::ios::binary);
    std::ofstream pager(ansi, std::ios::binary);
    std::vector<Line> lines;
    const int plainColours[] = {7, 11, 14, 15, 10};
    for (int block = 0; static_cast<int>(lines.size()) < Lines; ++block) {
        int kind = block % 4;
        if (kind == 1 && block / 4 < 5) {
            velor << "~CHARTBEGIN~\r\n";
            std::string heading = "^ TRAINS FROM ALDERBROOK, TABLE " + std::to_string(block / 4 + 1);
            velor << heading << "\r\n";
            lines.push_back(chartLine(heading));
            for (int i = 0; i < 20 && static_cast<int>(lines.size()) < Lines; ++i) {
                std::string row = words(block + i, 30) + "    " + std::to_string(9 + i % 9) + ".30        " +
                                  std::to_string(i % 4 + 1) + "    Bus " + std::to_string(10 + i) + "       Cafe";
                velor << row << "\r\n";
                lines.push_back(chartLine(row));
            }
            velor << "~CHARTEND~\r\n";
        } else if (kind == 3) {
            velor << "~DESBEGIN~\r\n";
            for (int i = 0; i < 12 && static_cast<int>(lines.size()) < Lines; ++i) {
                std::string row = words(block * 3 + i, 13) + "  " + words(block + 2 * i, 50);
                velor << row << "\r\n";
                lines.push_back(descriptionLine(row));
            }
            velor << "~DESEND~\r\n";
        } else {
            int colour = plainColours[block % 5];
            velor << "~F" << colour << "~\r\n";
            for (int i = 0; i < 16 && static_cast<int>(lines.size()) < Lines; ++i) {
                std::string row = "  " + words(block * 5 + i, 40 + (i * 13) % 30);
                velor << row << "\r\n";
                lines.push_back(plain(row, colour));
            }
        }
    }
    for (const Line& line : lines) {
        int colour = -1;
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            if (line.colours[i] != colour && line.text[i] != ' ') {
                colour = line.colours[i];
                pager << "\x1b[" << ansiForeground(colour) << 'm';
            }
            pager << line.text[i];
        }
        pager << "\x1b[m\n";
    }
}

// A snapshot of the screen, for the floor.
struct Snapshot {
    std::vector<std::vector<ScreenCell>> rows;

    std::size_t parkBytes;  // "ESC [ row ; column H"

    explicit Snapshot(const PtySession& session)
        : parkBytes(4 + std::to_string(session.cursorRow()).size() + std::to_string(session.cursorColumn()).size()) {
        for (int row = 1; row <= 25; ++row) {
            std::vector<ScreenCell> cells;
            for (int column = 1; column <= 80; ++column) cells.push_back(session.cell(column, row));
            rows.push_back(cells);
        }
    }
};

bool blank(const ScreenCell& cell) { return cell.text.empty() || cell.text == U" "; }

bool sameCell(const ScreenCell& a, const ScreenCell& b) {
    if (blank(a) && blank(b)) return std::max(a.background, 0) == std::max(b.background, 0);
    return a.text == b.text && a.foreground == b.foreground && std::max(a.background, 0) == std::max(b.background, 0);
}

bool sameRow(const std::vector<ScreenCell>& a, const std::vector<ScreenCell>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameCell(a[i], b[i])) return false;
    }
    return true;
}

std::size_t utf8Length(const std::u32string& text) {
    std::size_t length = 0;
    for (char32_t c : text) length += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    return std::max<std::size_t>(length, 1);
}

// What drawing one row over `before` costs at best: the changed span's characters,
// a colour sequence where the colour changes, a move to its start.
std::size_t rowFloor(const std::vector<ScreenCell>& before, const std::vector<ScreenCell>& after) {
    int first = -1;
    int last = -1;
    for (int i = 0; i < 80; ++i) {
        if (!sameCell(before[i], after[i])) {
            if (first < 0) first = i;
            last = i;
        }
    }
    if (first < 0) return 0;
    // Changed blanks at the end are one erase (3 bytes).
    std::size_t bytes = 2 + (first > 4 ? 4 : static_cast<std::size_t>(first));
    int lastText = last;
    while (lastText >= first && blank(after[lastText])) --lastText;
    if (lastText < last) bytes += 3;
    int colour = -2;
    for (int i = first; i <= lastText; ++i) {
        bytes += blank(after[i]) ? 1 : utf8Length(after[i].text);
        if (!blank(after[i]) && after[i].foreground != colour) {
            colour = after[i].foreground;
            bytes += 5;
        }
    }
    return bytes;
}

std::size_t floorBytes(const Snapshot& before, const Snapshot& after) {
    // The best scroll of the page rows, then the rows still different.
    int bestShift = 0;
    int bestMatches = -1;
    for (int shift = -23; shift <= 23; ++shift) {
        int matches = 0;
        for (int row = 0; row < 24; ++row) {
            int from = row + shift;
            if (from >= 0 && from < 24 && sameRow(before.rows[from], after.rows[row])) ++matches;
        }
        if (matches > bestMatches || (matches == bestMatches && shift == 0)) {
            bestMatches = matches;
            bestShift = shift;
        }
    }
    std::size_t bytes = bestShift == 0 ? 0 : 3 + static_cast<std::size_t>(std::abs(bestShift));
    std::vector<ScreenCell> empty(80);
    for (int row = 0; row < 25; ++row) {
        int from = row + bestShift;
        bool moved = row < 24 && from >= 0 && from < 24;
        const std::vector<ScreenCell>& was =
            moved ? before.rows[from] : (row < 24 && bestShift != 0 ? empty : before.rows[row]);
        bytes += rowFloor(was, after.rows[row]);
    }
    return bytes > 0 ? bytes + after.parkBytes : 0;
}

struct Program {
    const char* name;
    std::string path;
    std::vector<std::string> arguments;
    std::function<bool(const PtySession&)> firstScreenDone;
};

struct RunFigures {
    double startMilliseconds = 0;
    double firstScreen = 0, firstFloor = 0;
    double down = 0, downFloor = 0, up = 0, upFloor = 0;
    double pageDown = 0, pageDownFloor = 0, pageUp = 0, pageUpFloor = 0;
    double cpuMicrosecondsPerKey = 0;
    double peakKiB = 0;
    double idleCpuMilliseconds = 0, idleWakeUps = 0;
};

long long cpuNanoseconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
    long long nanoseconds = 0;
    stat >> nanoseconds;
    return nanoseconds;
}

long long wakeUps(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    long long count = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) count += std::stoll(line.substr(24));
        if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) count += std::stoll(line.substr(27));
    }
    return count;
}

double peakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
    }
    return 0;
}

// Sends `keys`, waits until row 1 shows `expected` and the output stops.
std::pair<std::size_t, std::size_t> keyBytes(PtySession& session, const char* keys, const std::string& expected) {
    Snapshot before(session);
    std::size_t start = session.output().size();
    session.send(keys);
    session.waitForRow(1, expected);
    session.settle(std::chrono::milliseconds(100));
    return {session.output().size() - start, floorBytes(before, Snapshot(session))};
}

RunFigures runOnce(const Program& program, const fs::path& folder, const std::vector<std::string>& firstColumn) {
    PtyOptions options;
    options.directory = folder.string();
    options.arguments = program.arguments;
    options.environment = {"LESS=", "LESSHISTFILE=-", "LESSOPEN=", "LESSCLOSE=", "LESSKEYIN="};
    RunFigures figures;
    PtySession session(program.path, options);
    session.waitUntil([&] { return program.firstScreenDone(session); });
    session.settle(std::chrono::milliseconds(100));
    figures.firstScreen = static_cast<double>(session.output().size());
    PtyOptions blankOptions;
    Snapshot empty(session);
    for (auto& row : empty.rows) row.assign(80, ScreenCell{});
    figures.firstFloor = static_cast<double>(floorBytes(empty, Snapshot(session)));

    auto [down, downFloor] = keyBytes(session, "\x1bOB", firstColumn[1]);
    auto [up, upFloor] = keyBytes(session, "\x1bOA", firstColumn[0]);
    auto [pageDown, pageDownFloor] = keyBytes(session, "\x1b[6~", firstColumn[24]);
    auto [pageUp, pageUpFloor] = keyBytes(session, "\x1b[5~", firstColumn[0]);
    figures.down = static_cast<double>(down);
    figures.downFloor = static_cast<double>(downFloor);
    figures.up = static_cast<double>(up);
    figures.upFloor = static_cast<double>(upFloor);
    figures.pageDown = static_cast<double>(pageDown);
    figures.pageDownFloor = static_cast<double>(pageDownFloor);
    figures.pageUp = static_cast<double>(pageUp);
    figures.pageUpFloor = static_cast<double>(pageUpFloor);

    long long cpuBefore = cpuNanoseconds(session.processId());
    for (int key = 1; key <= CpuKeys; ++key) {
        session.send("\x1bOB");
        session.waitForRow(1, firstColumn[key]);
    }
    session.settle(std::chrono::milliseconds(50));
    figures.cpuMicrosecondsPerKey =
        static_cast<double>(cpuNanoseconds(session.processId()) - cpuBefore) / 1000.0 / CpuKeys;

    long long idleCpu = cpuNanoseconds(session.processId());
    long long idleWakes = wakeUps(session.processId());
    session.settle(std::chrono::milliseconds(2000));
    figures.idleCpuMilliseconds = static_cast<double>(cpuNanoseconds(session.processId()) - idleCpu) / 1e6;
    figures.idleWakeUps = static_cast<double>(wakeUps(session.processId()) - idleWakes);
    return figures;
}

// One start: the time to a complete first screen, and the peak memory then.
void startOnce(const Program& program, const fs::path& folder, RunFigures& figures) {
    PtyOptions options;
    options.directory = folder.string();
    options.arguments = program.arguments;
    auto started = Clock::now();
    PtySession session(program.path, options);
    session.waitUntil([&] { return program.firstScreenDone(session); });
    figures.startMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    session.settle(std::chrono::milliseconds(50));
    figures.peakKiB = peakKiB(session.processId());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The first characters of each stored line, as row 1 shows them.
std::vector<std::string> rowStarts(const fs::path& ansi) {
    std::ifstream file(ansi);
    std::vector<std::string> starts;
    for (std::string line; std::getline(file, line);) {
        std::string plainText;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\x1b') {
                while (i < line.size() && line[i] != 'm') ++i;
                continue;
            }
            plainText += line[i];
        }
        plainText.erase(plainText.find_last_not_of(' ') + 1);
        starts.push_back(plainText);
    }
    return starts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--documents") {
        writeDocuments(fs::path(argv[2]) / "zun1995.dat", fs::path(argv[2]) / "document.ans");
        return 0;
    }
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (std::system("command -v less >/dev/null") != 0) {
        std::puts("installing less to compare with");
        if (std::system("apt-get install -y --no-install-recommends less >/dev/null 2>&1") != 0) {
            std::fputs("bench_versus_less: less is not installed and could not be\n", stderr);
            return 1;
        }
    }
    fs::path folder = fs::temp_directory_path() / ("velor-versus-less-" + std::to_string(getpid()));
    fs::create_directories(folder);
    writeDocuments(folder / "zun1995.dat", folder / "document.ans");
    std::vector<std::string> firstColumn = rowStarts(folder / "document.ans");

    Program velor{"velor", VELOR_PROGRAM, {}, [](const PtySession& s) { return s.row(25) == statusLine; }};
    std::string lineTwentyFour = firstColumn[23];
    Program less{"less -R", "/usr/bin/less", {"-R", "document.ans"}, [lineTwentyFour](const PtySession& s) {
                     return s.row(24) == lineTwentyFour && !s.row(25).empty();
                 }};

    std::vector<RunFigures> velorRuns;
    std::vector<RunFigures> lessRuns;
    for (int run = 0; run < runs; ++run) {
        velorRuns.push_back(runOnce(velor, folder, firstColumn));
        lessRuns.push_back(runOnce(less, folder, firstColumn));
    }
    std::vector<RunFigures> velorStarts(Starts);
    std::vector<RunFigures> lessStarts(Starts);
    for (int start = 0; start < Starts; ++start) {
        startOnce(velor, folder, velorStarts[start]);
        startOnce(less, folder, lessStarts[start]);
    }
    fs::remove_all(folder);

    struct Figure {
        const char* name;
        double RunFigures::*value;
        double RunFigures::*floor;
    };
    const Figure figures[] = {
        {"bytes of the first screen", &RunFigures::firstScreen, &RunFigures::firstFloor},
        {"bytes per Down (one-row scroll)", &RunFigures::down, &RunFigures::downFloor},
        {"bytes per Up", &RunFigures::up, &RunFigures::upFloor},
        {"bytes per PgDn", &RunFigures::pageDown, &RunFigures::pageDownFloor},
        {"bytes per PgUp", &RunFigures::pageUp, &RunFigures::pageUpFloor},
        {"start to first screen (ms)", &RunFigures::startMilliseconds, nullptr},
        {"CPU per Down key (us)", &RunFigures::cpuMicrosecondsPerKey, nullptr},
        {"peak RSS (VmHWM, KiB)", &RunFigures::peakKiB, nullptr},
        {"idle CPU over 2 s (ms)", &RunFigures::idleCpuMilliseconds, nullptr},
        {"idle wake-ups over 2 s", &RunFigures::idleWakeUps, nullptr},
    };
    std::printf("%d alternating runs (%d for start and memory), medians; TERM=xterm-256color, 80x25\n\n", runs, Starts);
    std::printf("%-34s %10s %10s %12s %10s %12s  %s\n", "figure", "velor", "less -R", "velor/less", "floor",
                "velor/floor", "target met");
    for (const Figure& figure : figures) {
        bool ofStarts = figure.value == &RunFigures::startMilliseconds || figure.value == &RunFigures::peakKiB;
        const std::vector<RunFigures>& velorSet = ofStarts ? velorStarts : velorRuns;
        const std::vector<RunFigures>& lessSet = ofStarts ? lessStarts : lessRuns;
        std::vector<double> ours, theirs, ratios, floors;
        for (std::size_t run = 0; run < velorSet.size(); ++run) {
            ours.push_back(velorSet[run].*figure.value);
            theirs.push_back(lessSet[run].*figure.value);
            double lessValue = lessSet[run].*figure.value;
            ratios.push_back(lessValue > 0 ? velorSet[run].*figure.value / lessValue
                                           : (velorSet[run].*figure.value > 0 ? 99 : 1));
            if (figure.floor) floors.push_back(velorSet[run].*figure.floor);
        }
        double ratio = median(ratios);
        bool met = ratio <= 1.0;
        if (figure.floor) {
            double floor = median(floors);
            double overFloor = median(ours) / floor;
            met = met && overFloor <= 1.15;
            std::printf("%-34s %10.0f %10.0f %12.2f %10.0f %12.2f  %s\n", figure.name, median(ours), median(theirs),
                        ratio, floor, overFloor, met ? "yes" : "NO");
        } else {
            bool idle = figure.value == &RunFigures::idleCpuMilliseconds || figure.value == &RunFigures::idleWakeUps;
            if (idle) met = median(ours) == 0;
            std::printf("%-34s %10.1f %10.1f %12.2f %10s %12s  %s\n", figure.name, median(ours), median(theirs), ratio,
                        "", "", met ? "yes" : "NO");
        }
    }
}
