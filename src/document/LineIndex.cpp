#include "document/LineIndex.hpp"

#include "document/PlainLines.hpp"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int64_t BlockLines = 1024;
constexpr std::uint64_t BlockBytes = 1024 * 1024;
constexpr std::uint64_t LongLine = 64 * 1024;

// A PC document begins in colour 0, black, until its first marker; one
// written on Linux begins in light grey, so that plain text shows.
constexpr LineStyle LinuxStartStyle = 7;

// Finding lines and finding a block's lines again never overlap: one
// buffer serves both, and a page of memory is touched once.
std::array<char, 128 * 1024>& lineBuffer() {
    static std::array<char, 128 * 1024> buffer;
    return buffer;
}

// The text ends at the first Ctrl-Z: the bytes before it.
std::string_view beforeCtrlZ(std::string_view bytes, bool& found) {
    auto* at = static_cast<const char*>(std::memchr(bytes.data(), EndOfText, bytes.size()));
    found = at != nullptr;
    return found ? bytes.substr(0, static_cast<std::size_t>(at - bytes.data())) : bytes;
}

}  // namespace

LineIndex::LineIndex(TextSource& text, const Reading& reading, std::uint64_t start)
    : text(text),
      carriageReturnBreaks(!reading.unixLineEnds),
      splitter(!reading.unixLineEnds, start),
      rules(reading.unixLineEnds || reading.utf8 ? LinuxStartStyle : 0) {}

std::optional<FileFailure> LineIndex::readOn(const std::function<bool()>& enough, const std::function<bool()>& goOn) {
    while (!ended && !enough()) {
        if (std::optional<FileFailure> failure = readPiece()) return failure;
        if (!goOn()) break;
    }
    return std::nullopt;
}

std::optional<FileFailure> LineIndex::readPiece() {
    std::array<char, 128 * 1024>& buffer = lineBuffer();
    // The first pieces are small, so that the first screen reads little of a
    // big document; then they grow to the whole buffer. A stream's bytes that
    // were looked at before it was indexed are kept, and taken from there.
    std::span<char> piece = std::span(buffer).first(pieceSize);
    pieceSize = std::min(pieceSize * 2, buffer.size());
    TextBytes got = text.bytesFrom(splitter.offset(), piece);
    if (got.failure) return got.failure;
    bool ctrlZ = false;
    scan(beforeCtrlZ(got.bytes, ctrlZ));
    if (got.bytes.empty() || ctrlZ) {
        splitter.finish([this](const FoundLine& line) { return take(line); });
        ended = true;
    }
    return std::nullopt;
}

// The plain lines are counted in bulk, and every other line, or a line that
// is due a checkpoint, is taken one by one.
void LineIndex::scan(std::string_view bytes) {
    while (!bytes.empty()) {
        if (!checkpointNext && splitter.atLineStart()) {
            const Checkpoint& last = checkpoints.back();
            std::int64_t linesLeft = BlockLines - 1 - (lines - last.line);
            std::uint64_t bytesLeft = last.offset + BlockBytes - std::min(splitter.offset(), last.offset + BlockBytes);
            PlainRun run = countPlainLines(bytes, carriageReturnBreaks, linesLeft, bytesLeft, LongLine);
            if (run.lines > 0) {
                lines += run.lines;
                rules.passedText();
                splitter.passOver(run.bytes);
                bytes.remove_prefix(run.bytes);
            }
        }
        bytes.remove_prefix(splitter.feed(bytes, [this](const FoundLine& line) {
            take(line);
            return false;
        }));
    }
}

// One line of the text, by the marker rules: a mark noted, a stored line
// counted, and a checkpoint where one is due.
bool LineIndex::take(const FoundLine& line) {
    // A stored line changes no style: the styles before it are those after.
    MarkerRules::Outcome outcome = rules.take(line.prefix, line.length);
    if (outcome.marker && outcome.marker->action == MarkerAction::Mark) {
        ++allMarks;
        if (firstMarks.size() < static_cast<std::size_t>(MarkCapacity)) firstMarks.push_back(lines + 1);
    }
    if (outcome.fate != LineFate::Stored) return true;
    ++lines;
    bool isLong = line.length >= LongLine;
    bool due = checkpointNext || lines - checkpoints.back().line >= BlockLines ||
               line.start - checkpoints.back().offset >= BlockBytes;
    // A long line stands alone in its block, so that finding the lines of a
    // block never reads one.
    if (due || isLong) checkpoints.push_back({line.start, lines, rules.current(), rules.saved()});
    checkpointNext = isLong;
    return true;
}

[[gnu::hot]] std::optional<LineLocation> LineIndex::locate(std::int64_t line) {
    if (line < 1 || line > lines) return std::nullopt;
    auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), line,
                                  [](std::int64_t wanted, const Checkpoint& c) { return wanted < c.line; });
    auto checkpoint = static_cast<std::size_t>(after - checkpoints.begin() - 1);
    Block& block = blockOf(checkpoint);
    auto within = static_cast<std::size_t>(line - checkpoints[checkpoint].line);
    if (within >= block.lines.size()) {
        if (fill(block, checkpoint) || within >= block.lines.size()) return std::nullopt;
    }
    return block.lines[within];
}

std::optional<std::int64_t> LineIndex::lineAt(std::uint64_t offset) {
    auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), offset,
                                  [](std::uint64_t wanted, const Checkpoint& c) { return wanted < c.offset; });
    if (after == checkpoints.begin()) return std::nullopt;
    auto checkpoint = static_cast<std::size_t>(after - checkpoints.begin() - 1);
    Block& block = blockOf(checkpoint);
    std::int64_t next = checkpoint + 1 < checkpoints.size() ? checkpoints[checkpoint + 1].line : lines + 1;
    if (static_cast<std::int64_t>(block.lines.size()) < next - checkpoints[checkpoint].line) {
        if (fill(block, checkpoint)) return std::nullopt;
    }
    auto within = std::upper_bound(block.lines.begin(), block.lines.end(), offset,
                                   [](std::uint64_t wanted, const LineLocation& l) { return wanted < l.offset; });
    return checkpoints[checkpoint].line + (within - block.lines.begin()) - 1;
}

// The block kept for `checkpoint`, or the one least lately used, emptied for it.
[[gnu::hot]] LineIndex::Block& LineIndex::blockOf(std::size_t checkpoint) {
    Block* chosen = &blocks[0];
    for (Block& block : blocks) {
        if (block.checkpoint == checkpoint) {
            chosen = &block;
            break;
        }
        if (block.lastUse < chosen->lastUse) chosen = &block;
    }
    if (chosen->checkpoint != checkpoint) {
        chosen->checkpoint = checkpoint;
        chosen->lines.clear();
    }
    chosen->lastUse = ++uses;
    return *chosen;
}

// Finds the block's lines again, from its checkpoint on, as far as they are
// known. A block of one line needs no reading: it starts at the checkpoint.
std::optional<FileFailure> LineIndex::fill(Block& block, std::size_t checkpoint) {
    const Checkpoint& from = checkpoints[checkpoint];
    std::int64_t next = checkpoint + 1 < checkpoints.size() ? checkpoints[checkpoint + 1].line : lines + 1;
    auto count = static_cast<std::size_t>(next - from.line);
    block.lines.clear();
    if (count == 1) {
        block.lines.push_back({from.offset, from.style});
        return std::nullopt;
    }
    LineSplitter lineEnds(carriageReturnBreaks, from.offset);
    MarkerRules blockRules(from.style, from.saved);
    auto found = [&](const FoundLine& line) {
        LineStyle style = blockRules.current();
        if (blockRules.take(line.prefix, line.length).fate == LineFate::Stored)
            block.lines.push_back({line.start, style});
        return block.lines.size() < count;
    };
    std::array<char, 128 * 1024>& buffer = lineBuffer();
    while (block.lines.size() < count) {
        TextBytes got = text.bytesFrom(lineEnds.offset(), buffer);
        if (got.failure) return got.failure;
        bool ctrlZ = false;
        lineEnds.feed(beforeCtrlZ(got.bytes, ctrlZ), found);
        if (got.bytes.empty() || ctrlZ) {
            lineEnds.finish(found);
            break;
        }
    }
    return std::nullopt;
}
