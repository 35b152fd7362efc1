#include "terminal/Terminfo.hpp"

#include "codepage/VisibleText.hpp"
#include "terminal/TerminfoEntry.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Where terminfo's standard order (term.h's) puts the capabilities Velor
// reads: flags, numbers and strings each count from 0.
namespace flag {
constexpr std::size_t am = 1, xenl = 4, hc = 7, msgr = 14, bce = 28;
}
namespace number {
constexpr std::size_t cols = 0, lines = 2, colors = 13;
}
namespace text {
constexpr std::size_t bel = 1, cr = 2, csr = 3, hpa = 8, cup = 10, cud1 = 11, home = 12, cub1 = 14, cnorm = 16,
                      cuu1 = 19, smacs = 25, blink = 26, bold = 27, smcup = 28, rev = 34, rmacs = 38, sgr0 = 39,
                      rmcup = 40, el = 6, clear = 5, kbs = 55, kdch1 = 59, kcud1 = 61, kf1 = 66, kf10 = 67, kf2 = 68,
                      kf3 = 69, kf4 = 70, kf5 = 71, kf6 = 72, kf7 = 73, kf8 = 74, kf9 = 75, khome = 76, kich1 = 77,
                      kcub1 = 79, knp = 81, kpp = 82, kcuf1 = 83, kcuu1 = 87, rmkx = 88, smkx = 89, cuf = 112,
                      vpa = 127, ind = 129, ri = 130, ka1 = 139, ka3 = 140, kb2 = 141, kc1 = 142, kc3 = 143, acsc = 146,
                      kcbt = 148, enacs = 155, kend = 164, kent = 165, kfnd = 167, kslt = 193, kf11 = 216, kf12 = 217,
                      op = 297, setaf = 359, setab = 360;
}

struct LoadedEntry {
    const TerminfoEntry& entry;

    std::string string(std::size_t index) const { return withoutPadding(std::string(entry.string(index))); }
    // Kept as terminfo writes them: padding goes when they are filled in.
    std::string pattern(std::size_t index) const { return std::string(entry.string(index)); }
    bool flag(std::size_t index) const { return entry.flag(index); }
    int number(std::size_t index) const { return std::max(0, entry.number(index)); }
};

struct KeyCapability {
    std::size_t index;
    ConsoleKey key;
};

// The keys terminfo names, as the PC keyboard reports them. Vt220-style
// entries (the Linux console's among them) call Home and End Find and
// Select, after the keys in their places; the keypad's corners and centre
// are the PC keypad's Home, PgUp, End, PgDn and 5.
// clang-format off
constexpr KeyCapability keyCapabilities[] = {
    {text::kcuu1, {KeyExtended, ScanUp}},     {text::kcud1, {KeyExtended, ScanDown}},
    {text::kcub1, {KeyExtended, ScanLeft}},   {text::kcuf1, {KeyExtended, ScanRight}},
    {text::kpp, {KeyExtended, ScanPgUp}},     {text::knp, {KeyExtended, ScanPgDn}},
    {text::khome, {KeyExtended, ScanHome}},   {text::kend, {KeyExtended, ScanEnd}},
    {text::kfnd, {KeyExtended, ScanHome}},    {text::kslt, {KeyExtended, ScanEnd}},
    {text::ka1, {KeyExtended, ScanHome}},     {text::ka3, {KeyExtended, ScanPgUp}},
    {text::kc1, {KeyExtended, ScanEnd}},      {text::kc3, {KeyExtended, ScanPgDn}},
    {text::kb2, {KeyExtended, ScanKeypadCentre}},
    {text::kich1, {KeyExtended, ScanInsert}}, {text::kdch1, {KeyExtended, ScanDelete}},
    {text::kcbt, {KeyExtended, ScanShiftTab}},
    {text::kf1, {KeyExtended, ScanF1}},       {text::kf2, {KeyExtended, ScanF1 + 1}},
    {text::kf3, {KeyExtended, ScanF1 + 2}},   {text::kf4, {KeyExtended, ScanF1 + 3}},
    {text::kf5, {KeyExtended, ScanF1 + 4}},   {text::kf6, {KeyExtended, ScanF1 + 5}},
    {text::kf7, {KeyExtended, ScanF1 + 6}},   {text::kf8, {KeyExtended, ScanF1 + 7}},
    {text::kf9, {KeyExtended, ScanF1 + 8}},   {text::kf10, {KeyExtended, ScanF10}},
    {text::kf11, {KeyExtended, ScanF11}},     {text::kf12, {KeyExtended, ScanF12}},
    {text::kbs, {KeyBackspace}},              {text::kent, {KeyEnter}},
};
// clang-format on

TerminalDescription describe(const LoadedEntry& e) {
    TerminalDescription d;
    d.clearScreen = e.string(text::clear);
    d.clearToEndOfLine = e.string(text::el);
    d.attributesOff = e.string(text::sgr0);
    d.bold = e.string(text::bold);
    d.blink = e.string(text::blink);
    d.reverse = e.string(text::rev);
    d.lineDrawingOn = e.string(text::smacs);
    d.lineDrawingOff = e.string(text::rmacs);
    d.enableLineDrawing = e.string(text::enacs);
    d.carriageReturn = e.string(text::cr);
    d.cursorDown = e.string(text::cud1);
    d.cursorUp = e.string(text::cuu1);
    d.cursorLeft = e.string(text::cub1);
    d.cursorHome = e.string(text::home);
    d.scrollForward = e.string(text::ind);
    d.scrollReverse = e.string(text::ri);
    d.ringBell = e.string(text::bel);
    d.enterFullScreen = e.string(text::smcup);
    d.leaveFullScreen = e.string(text::rmcup);
    d.keypadOn = e.string(text::smkx);
    d.keypadOff = e.string(text::rmkx);
    d.cursorNormal = e.string(text::cnorm);
    d.originalColours = e.string(text::op);
    d.cursorAddress = e.pattern(text::cup);
    d.columnAddress = e.pattern(text::hpa);
    d.rowAddress = e.pattern(text::vpa);
    d.cursorRight = e.pattern(text::cuf);
    d.scrollRegion = e.pattern(text::csr);
    d.setForeground = e.pattern(text::setaf);
    d.setBackground = e.pattern(text::setab);
    d.autoMargin = e.flag(flag::am);
    d.eatsNewline = e.flag(flag::xenl);
    d.backColourErase = e.flag(flag::bce);
    d.moveInAttributes = e.flag(flag::msgr);
    d.colourCount = e.number(number::colors);
    d.rowCount = e.number(number::lines);
    d.columnCount = e.number(number::cols);

    std::string pairs = e.string(text::acsc);
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        auto letter = static_cast<unsigned char>(pairs[i]);
        if (letter < d.lineDrawing.size()) d.lineDrawing[letter] = pairs[i + 1];
    }
    for (const KeyCapability& capability : keyCapabilities) {
        std::string sequence = e.string(capability.index);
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

// A number printed as printf would, by %[[:]flags][width[.precision]]
// followed by d, o, x or X, from `at` (just after the %) on; `at` is left on
// the conversion's letter. False for anything else (a string's %s among
// them: Velor's patterns take numbers only).
bool printNumber(std::string_view pattern, std::size_t& at, int value, std::string& out) {
    std::string format = "%";
    if (pattern[at] == ':') ++at;
    while (at < pattern.size() && std::strchr("-+# ", pattern[at]) && pattern[at] != '\0') format += pattern[at++];
    std::size_t digits = 0;
    while (at < pattern.size() && ((pattern[at] >= '0' && pattern[at] <= '9') || pattern[at] == '.')) {
        format += pattern[at++];
        if (++digits > 5) return false;
    }
    if (at >= pattern.size() || !std::strchr("doxX", pattern[at]) || pattern[at] == '\0') return false;
    format += pattern[at];
    char printed[128];
    int length = std::snprintf(printed, sizeof printed, format.c_str(), value);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof printed) return false;
    out.append(printed, static_cast<std::size_t>(length));
    return true;
}

}  // namespace

// Fills in a terminfo pattern as terminfo(5) describes: a stack machine over
// %p1 and %p2, constants, variables, arithmetic, comparisons, %d and %c,
// %? %t %e %; conditions, and printf's forms of a number. Nothing for a pattern that
// holds a string (%s, %l) or what terminfo does not know.
std::optional<std::string> fillPattern(std::string_view pattern, int first, int second) {
    int parameters[2] = {first, second};
    int variables[52] = {};
    bool incremented = false;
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
        case 'c': {
            // A NUL would end the string on the way: terminfo sends 0x80, which terminals take as 0.
            auto character = static_cast<char>(pop());
            out += character != '\0' ? character : '\x80';
            break;
        }
        case 'i':
            // Once only, however often the pattern says it.
            if (!incremented) {
                parameters[0] = arithmetic('+', parameters[0], 1);
                parameters[1] = arithmetic('+', parameters[1], 1);
            }
            incremented = true;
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
        case 'P':
        case 'g': {
            // Variables a to z and A to Z, each 0 until set; none outlives the filling.
            if (++at >= pattern.size() || !std::isalpha(static_cast<unsigned char>(pattern[at]))) return std::nullopt;
            char letter = pattern[at];
            int& variable = variables[letter >= 'a' ? letter - 'a' : 26 + letter - 'A'];
            if (code == 'P') {
                variable = pop();
            } else {
                push(variable);
            }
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
        default:
            if (!printNumber(pattern, at, pop(), out)) return std::nullopt;
        }
    }
    return out;
}

std::string expandSequence(const std::string& pattern, int first, int second) {
    if (pattern.empty()) return {};
    std::optional<std::string> filled = fillPattern(pattern, first, second);
    return filled ? withoutPadding(*filled) : std::string{};
}

std::optional<TerminalDescription> readTerminfo(const char* type, std::string& problem) {
    if (type == nullptr || *type == '\0') {
        problem = "TERM is not set, so the terminal cannot be driven";
        return std::nullopt;
    }
    int error = 0;
    std::optional<std::string> bytes = readTerminfoEntry(type, error);
    if (!bytes) {
        if (error != 0) {
            problem =
                "cannot read the description of terminal type \"" + visibleText(type) + "\": " + std::strerror(error);
        } else {
            problem = "terminal type \"" + visibleText(type) + "\" is unknown to terminfo";
        }
        return std::nullopt;
    }
    std::optional<TerminfoEntry> entry = TerminfoEntry::parse(std::move(*bytes));
    if (!entry) {
        problem = "the terminfo description of terminal type \"" + visibleText(type) + "\" is damaged";
        return std::nullopt;
    }
    LoadedEntry loaded{*entry};
    if (loaded.pattern(text::cup).empty() || loaded.flag(flag::hc)) {
        problem = "terminal type \"" + visibleText(type) + "\" cannot move the cursor, which Velor needs";
        return std::nullopt;
    }
    return describe(loaded);
}
