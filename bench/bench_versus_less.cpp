// Velor beside `less -R` on the same colour document, in pseudo-terminals
// of 80x25 and 200x60 with TERM=xterm-256color, for both of Velor's views:
// the PC program (no FILE) and the view of a named document (velor FILE).
// For each: the bytes sent for the first screen and for each key (Down,
// Up, PgDn, PgUp, End, Home), the CPU each key costs, the time from start to
// a complete first screen, peak memory, and CPU and wake-ups while idle.
// The programs run alternately, five times; the figures are medians, and
// each ratio is the median of the ratios of one Velor run to the less run
// after it. In a run, the CPU of a key is the median of its 20 presses.
// Start time and peak memory vary most from run to run (where the loader
// places the libraries decides how many of their pages are mapped), so they
// are measured over more starts, alternating too.
//
// The PC program keeps its 80x25 screen in any larger window, and pages by
// 24 lines where less pages by the window's height less one: at 200x60 its
// figures are for less work, and shown for what they are.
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

#include "LessAtHand.hpp"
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
constexpr int CpuRounds = 20;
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

// A window's size, and the rows a program's page takes in it.
struct Window {
    int rows;
    int columns;
};

// A snapshot of the screen, for the floor.
struct Snapshot {
    std::vector<std::vector<ScreenCell>> rows;

    std::size_t parkBytes;  // "ESC [ row ; column H"

    Snapshot(const PtySession& session, Window window)
        : parkBytes(4 + std::to_string(session.cursorRow()).size() + std::to_string(session.cursorColumn()).size()) {
        for (int row = 1; row <= window.rows; ++row) {
            std::vector<ScreenCell> cells;
            for (int column = 1; column <= window.columns; ++column) cells.push_back(session.cell(column, row));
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
    for (int i = 0; i < static_cast<int>(after.size()); ++i) {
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

// `pageRows` rows of text scroll; the rows below them do not.
std::size_t floorBytes(const Snapshot& before, const Snapshot& after, int pageRows) {
    // The best scroll of the page rows, then the rows still different.
    int bestShift = 0;
    int bestMatches = -1;
    for (int shift = 1 - pageRows; shift < pageRows; ++shift) {
        int matches = 0;
        for (int row = 0; row < pageRows; ++row) {
            int from = row + shift;
            if (from >= 0 && from < pageRows && sameRow(before.rows[from], after.rows[row])) ++matches;
        }
        if (matches > bestMatches || (matches == bestMatches && shift == 0)) {
            bestMatches = matches;
            bestShift = shift;
        }
    }
    std::size_t bytes = bestShift == 0 ? 0 : 3 + static_cast<std::size_t>(std::abs(bestShift));
    std::vector<ScreenCell> empty(after.rows.front().size());
    for (int row = 0; row < static_cast<int>(after.rows.size()); ++row) {
        int from = row + bestShift;
        bool moved = row < pageRows && from >= 0 && from < pageRows;
        const std::vector<ScreenCell>& was =
            moved ? before.rows[from] : (row < pageRows && bestShift != 0 ? empty : before.rows[row]);
        bytes += rowFloor(was, after.rows[row]);
    }
    return bytes > 0 ? bytes + after.parkBytes : 0;
}

struct Program {
    const char* name;
    std::string path;
    std::vector<std::string> arguments;
    /// The rows a page takes in `window`: the page keys move by as many.
    std::function<int(Window)> pageRows;
    /// Whether the first screen is complete.
    std::function<bool(const PtySession&, Window)> firstScreenDone;
    /// 1 where the last page ends with an empty row.
    int endsWithAnEmptyRow;
};

// A key and where it puts the page: the stored line (from 1) on row 1.
struct Key {
    const char* name;
    const char* bytes;
    std::function<int(int pageRows)> topLine;
};

// Each key after the one before it. Velor's last page ends with one empty
// row, as the PC's did; less's ends with the last line: End puts the page
// one line further down in Velor, which the key's line allows for.
const Key keys[] = {
    {"Down", "\x1bOB", [](int) { return 2; }},
    {"Up", "\x1bOA", [](int) { return 1; }},
    {"PgDn", "\x1b[6~", [](int page) { return 1 + page; }},
    {"PgUp", "\x1b[5~", [](int) { return 1; }},
    {"End", "\x1bOF", [](int page) { return Lines + 1 - page; }},
    {"Home", "\x1bOH", [](int) { return 1; }},
};
constexpr int EndKey = 4;
constexpr int KeyCount = sizeof keys / sizeof keys[0];

struct RunFigures {
    double startMilliseconds = 0;
    double peakKiB = 0;
    double firstScreen = 0, firstFloor = 0;
    double keyBytes[KeyCount] = {}, keyFloor[KeyCount] = {}, keyCpu[KeyCount] = {};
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

PtyOptions optionsFor(const Program& program, const fs::path& folder, Window window) {
    PtyOptions options;
    options.directory = folder.string();
    options.arguments = program.arguments;
    options.rows = window.rows;
    options.columns = window.columns;
    options.environment = {"LESS=", "LESSHISTFILE=-", "LESSOPEN=", "LESSCLOSE=", "LESSKEYIN="};
    return options;
}

// Sends the key and waits until row 1 shows its line and the output stops.
void press(PtySession& session, const Program& program, const Key& key, int pageRows,
           const std::vector<std::string>& firstColumn, std::chrono::milliseconds quiet) {
    session.send(key.bytes);
    int top = key.topLine(pageRows) + (&key == &keys[EndKey] ? program.endsWithAnEmptyRow : 0);
    if (!session.waitForRow(1, firstColumn[top - 1])) {
        std::fprintf(stderr, "after %s, row 1 is not line %d:\n%s", key.name, top, session.dump().c_str());
        std::exit(1);
    }
    session.settle(quiet);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

RunFigures runOnce(const Program& program, const fs::path& folder, Window window,
                   const std::vector<std::string>& firstColumn) {
    RunFigures figures;
    PtySession session(program.path, optionsFor(program, folder, window));
    session.waitUntil([&] { return program.firstScreenDone(session, window); });
    session.settle(std::chrono::milliseconds(100));
    int pageRows = program.pageRows(window);
    figures.firstScreen = static_cast<double>(session.output().size());
    Snapshot empty(session, window);
    for (auto& row : empty.rows) row.assign(row.size(), ScreenCell{});
    figures.firstFloor = static_cast<double>(floorBytes(empty, Snapshot(session, window), pageRows));

    for (int key = 0; key < KeyCount; ++key) {
        Snapshot before(session, window);
        std::size_t start = session.output().size();
        press(session, program, keys[key], pageRows, firstColumn, std::chrono::milliseconds(100));
        figures.keyBytes[key] = static_cast<double>(session.output().size() - start);
        figures.keyFloor[key] = static_cast<double>(floorBytes(before, Snapshot(session, window), pageRows));
    }
    // The keys in their pairs, each pair leaving the page where it began. A
    // key's figure is the median of its rounds: a round that the machine
    // interrupted says nothing of the program.
    std::vector<double> rounds[KeyCount];
    for (int round = 0; round < CpuRounds; ++round) {
        for (int key = 0; key < KeyCount; ++key) {
            long long before = cpuNanoseconds(session.processId());
            press(session, program, keys[key], pageRows, firstColumn, std::chrono::milliseconds(20));
            rounds[key].push_back(static_cast<double>(cpuNanoseconds(session.processId()) - before) / 1000.0);
        }
    }
    for (int key = 0; key < KeyCount; ++key) figures.keyCpu[key] = median(rounds[key]);

    long long idleCpu = cpuNanoseconds(session.processId());
    long long idleWakes = wakeUps(session.processId());
    session.settle(std::chrono::milliseconds(2000));
    figures.idleCpuMilliseconds = static_cast<double>(cpuNanoseconds(session.processId()) - idleCpu) / 1e6;
    figures.idleWakeUps = static_cast<double>(wakeUps(session.processId()) - idleWakes);
    return figures;
}

// One start: the time to a complete first screen, and the peak memory then.
void startOnce(const Program& program, const fs::path& folder, Window window, RunFigures& figures) {
    auto started = Clock::now();
    PtySession session(program.path, optionsFor(program, folder, window));
    session.waitUntil([&] { return program.firstScreenDone(session, window); });
    figures.startMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    session.settle(std::chrono::milliseconds(50));
    figures.peakKiB = peakKiB(session.processId());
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

// One figure of the table: a member of RunFigures, or an element of one of
// its arrays, and its floor where it has one.
struct Figure {
    std::string name;
    std::function<double(const RunFigures&)> value;
    std::function<double(const RunFigures&)> floor;
    bool ofStarts = false;
    bool idle = false;
};

std::vector<Figure> figureList() {
    std::vector<Figure> list;
    list.push_back({"bytes of the first screen", [](const RunFigures& r) { return r.firstScreen; },
                    [](const RunFigures& r) { return r.firstFloor; }});
    for (int key = 0; key < KeyCount; ++key) {
        list.push_back({std::string("bytes per ") + keys[key].name,
                        [key](const RunFigures& r) { return r.keyBytes[key]; },
                        [key](const RunFigures& r) { return r.keyFloor[key]; }});
    }
    for (int key = 0; key < KeyCount; ++key) {
        list.push_back({std::string("CPU per ") + keys[key].name + " (us)",
                        [key](const RunFigures& r) { return r.keyCpu[key]; },
                        {}});
    }
    list.push_back({"start to first screen (ms)", [](const RunFigures& r) { return r.startMilliseconds; }, {}, true});
    list.push_back({"peak RSS (VmHWM, KiB)", [](const RunFigures& r) { return r.peakKiB; }, {}, true});
    list.push_back(
        {"idle CPU over 2 s (ms)", [](const RunFigures& r) { return r.idleCpuMilliseconds; }, {}, false, true});
    list.push_back({"idle wake-ups over 2 s", [](const RunFigures& r) { return r.idleWakeUps; }, {}, false, true});
    return list;
}

// Runs `velor` and `less` alternately in `window` and prints the table.
void compare(const Program& velor, const Program& less, const fs::path& folder, Window window, int runs,
             const std::vector<std::string>& firstColumn) {
    std::vector<RunFigures> velorRuns, lessRuns;
    for (int run = 0; run < runs; ++run) {
        velorRuns.push_back(runOnce(velor, folder, window, firstColumn));
        lessRuns.push_back(runOnce(less, folder, window, firstColumn));
    }
    std::vector<RunFigures> velorStarts(Starts), lessStarts(Starts);
    for (int start = 0; start < Starts; ++start) {
        startOnce(velor, folder, window, velorStarts[start]);
        startOnce(less, folder, window, lessStarts[start]);
    }
    std::printf("\n%s beside less -R, %dx%d: page of %d rows beside %d\n", velor.name, window.columns, window.rows,
                velor.pageRows(window), less.pageRows(window));
    std::printf("%-30s %10s %10s %12s %10s %12s  %s\n", "figure", "velor", "less -R", "velor/less", "floor",
                "velor/floor", "target met");
    for (const Figure& figure : figureList()) {
        const std::vector<RunFigures>& velorSet = figure.ofStarts ? velorStarts : velorRuns;
        const std::vector<RunFigures>& lessSet = figure.ofStarts ? lessStarts : lessRuns;
        std::vector<double> ours, theirs, ratios, floors;
        for (std::size_t run = 0; run < velorSet.size(); ++run) {
            double mine = figure.value(velorSet[run]);
            double lessValue = figure.value(lessSet[run]);
            ours.push_back(mine);
            theirs.push_back(lessValue);
            ratios.push_back(lessValue > 0 ? mine / lessValue : (mine > 0 ? 99 : 1));
            if (figure.floor) floors.push_back(figure.floor(velorSet[run]));
        }
        double ratio = median(ratios);
        bool met = figure.idle ? median(ours) == 0 : ratio <= 1.0;
        if (figure.floor) {
            double floor = median(floors);
            double overFloor = floor > 0 ? median(ours) / floor : 1;
            std::printf("%-30s %10.0f %10.0f %12.2f %10.0f %12.2f  %s\n", figure.name.c_str(), median(ours),
                        median(theirs), ratio, floor, overFloor, met ? "yes" : "NO");
        } else {
            std::printf("%-30s %10.1f %10.1f %12.2f %10s %12s  %s\n", figure.name.c_str(), median(ours), median(theirs),
                        ratio, "", "", met ? "yes" : "NO");
        }
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--documents") {
        writeDocuments(fs::path(argv[2]) / "zun1995.dat", fs::path(argv[2]) / "document.ans");
        return 0;
    }
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!lessAtHand("bench_versus_less")) return 1;
    fs::path folder = fs::temp_directory_path() / ("velor-versus-less-" + std::to_string(getpid()));
    fs::create_directories(folder);
    writeDocuments(folder / "zun1995.dat", folder / "document.ans");
    std::vector<std::string> firstColumn = rowStarts(folder / "document.ans");

    auto textRowsDone = [firstColumn](const PtySession& s, Window window) {
        int lastPageRow = window.rows - 1;
        return s.row(lastPageRow) == firstColumn[lastPageRow - 1] && !s.row(window.rows).empty();
    };
    Program pcProgram{
        "velor (the PC program)",
        VELOR_PROGRAM,
        {},
        [](Window) { return 24; },
        [firstColumn](const PtySession& s, Window) { return s.row(24) == firstColumn[23] && s.row(25) == statusLine; },
        1};
    Program namedView{"velor zun1995.dat", VELOR_PROGRAM,
                      {"zun1995.dat"},     [](Window window) { return window.rows - 1; },
                      textRowsDone,        1};
    Program less{
        "less -R", "/usr/bin/less", {"-R", "document.ans"}, [](Window window) { return window.rows - 1; }, textRowsDone,
        0};

    std::printf("%d alternating runs (%d for start and memory), medians; TERM=xterm-256color\n", runs, Starts);
    for (Window window : {Window{25, 80}, Window{60, 200}}) {
        for (const Program* velor : {&pcProgram, &namedView}) compare(*velor, less, folder, window, runs, firstColumn);
    }
    fs::remove_all(folder);
}
