#include "terminal/Terminfo.hpp"

#include "codepage/VisibleText.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <term.h>
#include <unistd.h>

namespace {

constexpr int TerminfoOk = 0;

std::string stringCapability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return withoutPadding(value);
}

// Kept as terminfo writes them: padding goes when they are filled in.
std::string patternCapability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

bool flagCapability(const char* name) { return tigetflag(name) > 0; }

int numberCapability(const char* name) { return std::max(0, tigetnum(name)); }

struct KeyCapability {
    const char* name;
    ConsoleKey key;
};

// The keys terminfo names, as the PC keyboard reports them. Vt220-style
// entries (the Linux console's among them) call Home and End Find and
// Select, after the keys in their places; the keypad's corners and centre
// are the PC keypad's Home, PgUp, End, PgDn and 5.
// clang-format off
constexpr KeyCapability keyCapabilities[] = {
    {"kcuu1", {KeyExtended, ScanUp}},     {"kcud1", {KeyExtended, ScanDown}},
    {"kcub1", {KeyExtended, ScanLeft}},   {"kcuf1", {KeyExtended, ScanRight}},
    {"kpp", {KeyExtended, ScanPgUp}},     {"knp", {KeyExtended, ScanPgDn}},
    {"khome", {KeyExtended, ScanHome}},   {"kend", {KeyExtended, ScanEnd}},
    {"kfnd", {KeyExtended, ScanHome}},    {"kslt", {KeyExtended, ScanEnd}},
    {"ka1", {KeyExtended, ScanHome}},     {"ka3", {KeyExtended, ScanPgUp}},
    {"kc1", {KeyExtended, ScanEnd}},      {"kc3", {KeyExtended, ScanPgDn}},
    {"kb2", {KeyExtended, ScanKeypadCentre}},
    {"kich1", {KeyExtended, ScanInsert}}, {"kdch1", {KeyExtended, ScanDelete}},
    {"kcbt", {KeyExtended, ScanShiftTab}},
    {"kf1", {KeyExtended, ScanF1}},       {"kf2", {KeyExtended, ScanF1 + 1}},
    {"kf3", {KeyExtended, ScanF1 + 2}},   {"kf4", {KeyExtended, ScanF1 + 3}},
    {"kf5", {KeyExtended, ScanF1 + 4}},   {"kf6", {KeyExtended, ScanF1 + 5}},
    {"kf7", {KeyExtended, ScanF1 + 6}},   {"kf8", {KeyExtended, ScanF1 + 7}},
    {"kf9", {KeyExtended, ScanF1 + 8}},   {"kf10", {KeyExtended, ScanF10}},
    {"kf11", {KeyExtended, ScanF11}},     {"kf12", {KeyExtended, ScanF12}},
    {"kbs", {KeyBackspace}},              {"kent", {KeyEnter}},
};
// clang-format on

TerminalDescription describeLoadedTerminal() {
    TerminalDescription d;
    d.clearScreen = stringCapability("clear");
    d.clearToEndOfLine = stringCapability("el");
    d.attributesOff = stringCapability("sgr0");
    d.bold = stringCapability("bold");
    d.blink = stringCapability("blink");
    d.reverse = stringCapability("rev");
    d.lineDrawingOn = stringCapability("smacs");
    d.lineDrawingOff = stringCapability("rmacs");
    d.enableLineDrawing = stringCapability("enacs");
    d.carriageReturn = stringCapability("cr");
    d.cursorDown = stringCapability("cud1");
    d.cursorUp = stringCapability("cuu1");
    d.cursorLeft = stringCapability("cub1");
    d.cursorHome = stringCapability("home");
    d.scrollForward = stringCapability("ind");
    d.scrollReverse = stringCapability("ri");
    d.ringBell = stringCapability("bel");
    d.enterFullScreen = stringCapability("smcup");
    d.leaveFullScreen = stringCapability("rmcup");
    d.keypadOn = stringCapability("smkx");
    d.keypadOff = stringCapability("rmkx");
    d.cursorNormal = stringCapability("cnorm");
    d.originalColours = stringCapability("op");
    d.cursorAddress = patternCapability("cup");
    d.columnAddress = patternCapability("hpa");
    d.rowAddress = patternCapability("vpa");
    d.cursorRight = patternCapability("cuf");
    d.scrollRegion = patternCapability("csr");
    d.setForeground = patternCapability("setaf");
    d.setBackground = patternCapability("setab");
    d.autoMargin = flagCapability("am");
    d.eatsNewline = flagCapability("xenl");
    d.backColourErase = flagCapability("bce");
    d.moveInAttributes = flagCapability("msgr");
    d.colourCount = numberCapability("colors");
    d.rowCount = numberCapability("lines");
    d.columnCount = numberCapability("cols");

    std::string pairs = stringCapability("acsc");
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        auto letter = static_cast<unsigned char>(pairs[i]);
        if (letter < d.lineDrawing.size()) d.lineDrawing[letter] = pairs[i + 1];
    }
    for (const KeyCapability& capability : keyCapabilities) {
        std::string sequence = stringCapability(capability.name);
        if (!sequence.empty()) d.keys.push_back({sequence, capability.key});
    }
    return d;
}

}  // namespace

std::string withoutPadding(std::string text) {
    for (std::size_t at; (at = text.find("$<")) != std::string::npos;) {
        std::size_t end = text.find('>', at);
        if (end == std::string::npos) break;
        text.erase(at, end - at + 1);
    }
    return text;
}

namespace {

// The arithmetic of a pattern, on 32 bits that wrap as the library's do,
// never overflowing, and with nothing for a division by zero.
int arithmetic(char code, int left, int right) {
    auto wrapped = [](long long value) { return static_cast<int>(static_cast<std::uint32_t>(value)); };
    switch (code) {
    case '+': return wrapped(static_cast<long long>(left) + right);
    case '-': return wrapped(static_cast<long long>(left) - right);
    case '*': return wrapped(static_cast<long long>(left) * right);
    case '/': return right != 0 ? wrapped(static_cast<long long>(left) / right) : 0;
    case 'm': return right != 0 ? wrapped(static_cast<long long>(left) % right) : 0;
    case '&': return left & right;
    case '|': return left | right;
    case '^': return left ^ right;
    case '=': return left == right;
    case '>': return left > right;
    case '<': return left < right;
    case 'A': return left && right;
    default: return left || right;  // 'O'
    }
}

// A constant %{n}: its digits, as many as fit.
int constantOf(std::string_view digits) {
    long long value = 0;
    bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    for (char c : digits) {
        if (c < '0' || c > '9' || value > 0x7FFFFFFF) break;
        value = value * 10 + (c - '0');
    }
    return static_cast<int>(static_cast<std::uint32_t>(negative ? -value : value));
}

// Skips to the %e or %; that closes the current part of a condition (with
// `orElse`, a %e stops it too); `at` is left on its letter.
void skipConditionPart(std::string_view pattern, std::size_t& at, bool orElse) {
    int nesting = 0;
    for (; at + 1 < pattern.size(); ++at) {
        if (pattern[at] != '%') continue;
        char code = pattern[++at];
        if (code == '?') ++nesting;
        if (code == ';' && nesting-- == 0) return;
        if (code == 'e' && nesting == 0 && orElse) return;
    }
    at = pattern.size();
}

}  // namespace

// Fills in a terminfo pattern as terminfo(5) describes: a stack machine over
// %p1 and %p2, constants, arithmetic, comparisons, %d and %c, and %? %t %e %;
// conditions. Nothing for a pattern with what Velor's patterns never hold
// (strings, printf widths); the library fills those in.
std::optional<std::string> fillPattern(std::string_view pattern, int first, int second) {
    int parameters[2] = {first, second};
    int stack[16];
    int depth = 0;
    std::string out;
    auto pop = [&]() { return depth > 0 ? stack[--depth] : 0; };
    auto push = [&](int value) {
        if (depth < 16) stack[depth++] = value;
    };
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        if (pattern[at] != '%') {
            out += pattern[at];
            continue;
        }
        if (++at >= pattern.size()) return std::nullopt;
        char code = pattern[at];
        switch (code) {
        case '%': out += '%'; break;
        case 'd': out += std::to_string(pop()); break;
        case 'c': out += static_cast<char>(pop()); break;
        case 'i':
            parameters[0] = arithmetic('+', parameters[0], 1);
            parameters[1] = arithmetic('+', parameters[1], 1);
            break;
        case 'p':
            if (++at >= pattern.size() || pattern[at] < '1' || pattern[at] > '9') return std::nullopt;
            push(pattern[at] <= '2' ? parameters[pattern[at] - '1'] : 0);
            break;
        case '\'': {
            if (at + 2 >= pattern.size() || pattern[at + 2] != '\'') return std::nullopt;
            push(static_cast<unsigned char>(pattern[at + 1]));
            at += 2;
            break;
        }
        case '{': {
            std::size_t close = pattern.find('}', at);
            if (close == std::string_view::npos) return std::nullopt;
            push(constantOf(pattern.substr(at + 1, close - at - 1)));
            at = close;
            break;
        }
        // clang-format off
        case '+': case '-': case '*': case '/': case 'm': case '&': case '|': case '^':
        case '=': case '>': case '<': case 'A': case 'O': {
            // clang-format on
            int right = pop();
            int left = pop();
            push(arithmetic(code, left, right));
            break;
        }
        case '!': push(!pop()); break;
        case '~': push(~pop()); break;
        case '?': break;
        case 't':
            if (!pop()) skipConditionPart(pattern, ++at, true);
            break;
        case 'e': skipConditionPart(pattern, ++at, false); break;
        case ';': break;
        default: return std::nullopt;
        }
    }
    return out;
}

std::string expandSequence(const std::string& pattern, int first, int second) {
    if (pattern.empty()) return {};
    if (auto filled = fillPattern(pattern, first, second)) return withoutPadding(*filled);
    const char* filled = tiparm(pattern.c_str(), first, second);
    return filled ? withoutPadding(filled) : std::string{};
}

std::optional<TerminalDescription> readTerminfo(const char* type, std::string& problem) {
    if (type == nullptr || *type == '\0') {
        problem = "TERM is not set, so the terminal cannot be driven";
        return std::nullopt;
    }
    int status = 0;
    if (setupterm(type, STDERR_FILENO, &status) != TerminfoOk) {
        // The library tells only that it found no description. Where the
        // process can open no file at all, that is the reason to give.
        int spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        int cause = errno;
        if (spare >= 0) ::close(spare);
        if (spare < 0 && (cause == EMFILE || cause == ENFILE)) {
            problem =
                "cannot read the description of terminal type \"" + std::string(type) + "\": " + std::strerror(cause);
        } else {
            problem = "terminal type \"" + visibleText(type) + "\" is unknown to terminfo";
        }
        return std::nullopt;
    }
    bool drivable = !patternCapability("cup").empty() && !flagCapability("hc");
    TerminalDescription description = describeLoadedTerminal();
    del_curterm(cur_term);
    cur_term = nullptr;
    if (!drivable) {
        problem = "terminal type \"" + visibleText(type) + "\" cannot move the cursor, which Velor needs";
        return std::nullopt;
    }
    return description;
}
