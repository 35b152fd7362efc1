#pragma once

#include "document/loadDocument.hpp"

#include <string>
#include <vector>

/// One thing the author should know about a line of the document.
struct Diagnostic {
    std::int64_t line;
    bool warning;  // else a note
    std::string message;
};

/// Watches the loader read a document and notes its traps: what is cut,
/// hidden, invisible or unreachable, and what acts on the screen.
class DocumentChecker final : public LoadObserver {
public:
    void line(const LineEvent& event) override;
    void endedAtCtrlZ(std::int64_t fileLine, std::uint64_t bytesAfter) override;

    /// All that was noted, in the order of the lines, with the reading used.
    std::vector<Diagnostic> diagnostics(const Reading& reading) const;

private:
    void checkStoredLine(const LineEvent& event);
    void checkMarker(const LineEvent& event);
    void checkUnknownMarker(const LineEvent& event);
    void note(int line, std::string message) { found.push_back({line, true, std::move(message)}); }

    std::vector<Diagnostic> found;
    bool styleSet = false;
    std::int64_t invisibleLines = 0;
    std::int64_t firstInvisibleLine = 0;
    bool invisibleBeforeAnyStyle = false;
    /// The sections the author opened and has not closed, as the author
    /// meant them: the line and the begin marker of each.
    std::vector<std::pair<std::int64_t, std::string>> openSections;
    std::int64_t firstUnreadLine = 0;
    std::int64_t unreadLines = 0;
};

/// "FILE:LINE: warning: message", as compilers write it, for `file`.
std::string diagnosticLine(const std::string& file, const Diagnostic& diagnostic);
