#pragma once

#include "document/loadDocument.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// One thing the author should know about a line of the document.
struct Diagnostic {
    std::int64_t line;  // as editors count lines
    bool warning;       // else a note
    std::string message;
};

/// Watches the loader read a document and notes its traps as it goes: what
/// is cut, hidden, invisible or unreachable, and what acts on the screen.
/// What it notes is told at once, so that its memory does not grow with the
/// document; what it counts over the whole document is told at the end.
class DocumentChecker final : public LoadObserver {
public:
    explicit DocumentChecker(std::function<void(const Diagnostic&)> report) : report(std::move(report)) {}

    void readingChosen(const Reading& reading) override;
    void line(const LineEvent& event) override;
    void unreadLines(std::int64_t fileLine, std::int64_t count) override;
    void endedAtCtrlZ(std::int64_t fileLine, std::uint64_t bytesAfter) override;
    void byteOrderMark(bool utf8) override;
    /// Tells what was counted over the whole document.
    void finish();

private:
    void checkStoredLine(const LineEvent& event);
    void checkActingBytes(const LineEvent& event);
    void checkMarker(const LineEvent& event);
    void checkUnknownMarker(const LineEvent& event);
    void warn(std::int64_t line, std::string message) { report({line, true, std::move(message)}); }

    std::function<void(const Diagnostic&)> report;
    bool styleSet = false;
    std::int64_t invisibleLines = 0;
    std::int64_t firstInvisibleLine = 0;
    bool invisibleBeforeAnyStyle = false;
    /// The sections the author opened and has not closed, as the author
    /// meant them: the line and the begin marker of each.
    std::vector<std::pair<std::int64_t, std::string>> openSections;
    std::int64_t firstUnreadLine = 0;
    std::int64_t unreadCount = 0;
};

/// "FILE:LINE: warning: message", as compilers write it, for `file`.
std::string diagnosticLine(std::string_view file, const Diagnostic& diagnostic);

/// `number` and the word for as many `thing`s: "1 line", "2 lines".
std::string quantity(std::int64_t number, std::string_view thing);
