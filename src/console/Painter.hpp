#pragma once

// Brings a terminal from what it shows to what the screen model holds, in as
// few bytes as it can find: only the cells that differ, the colour that
// changed and not the other, the shortest cursor move terminfo offers, a
// cleared tail or a cleared screen where that is shorter, and a scroll of the
// rows that moved, inside a scroll region that stays set from one frame to
// the next. It keeps a copy of what the terminal shows, and of its cursor,
// attributes and scroll region, so that nothing already there is sent again.
//
// The same painter paints the full screen while Velor runs and the copy left
// on the terminal's main screen when it ends. It writes to a string and never
// touches a terminal; its bytes depend on the terminal's description alone.

#include "console/Glyphs.hpp"
#include "console/ScreenModel.hpp"
#include "console/TerminalColours.hpp"
#include "console/TerminalDescription.hpp"

#include <array>
#include <cstdint>
#include <string>

class Stroke;

class Painter {
public:
    Painter(const TerminalDescription& terminal, const GlyphTable& glyphs, ColourSupport colours);

    /// The terminal's size in rows and columns. Velor's screen takes its top
    /// left 80 by 25; a smaller terminal shows a line saying what it needs.
    void setTerminalSize(int rows, int columns);

    /// Forgets what the terminal shows, after a take-over, a resize or a
    /// return from a suspend: the next paint starts afresh.
    void forget();
    /// Forgets the screen's cells, cursor and attributes after a switch between
    /// the alternate and the main screen; the scroll region stays known.
    void forgetScreen();

    /// Appends to `out` what makes the terminal show `screen`, its cursor and
    /// `bells` new bells included.
    void paint(const ScreenModel& screen, unsigned bells, std::string& out);

    /// Appends what puts the terminal's scroll region and attributes back to
    /// their normal state; the cursor stays where it is.
    void restoreNormal(std::string& out);

    /// The sequence that sets the scroll region to the whole terminal.
    std::string wholeScreenRegion() const;

    static constexpr int Rows = ScreenModel::Rows;
    static constexpr int Columns = ScreenModel::Columns;

    /// How a cell shows, as one number: cells that look the same have the same
    /// number, whatever their bytes and colours (a blank shows only its
    /// background). 0 for a cell whose look is not known. It holds the byte
    /// and the look, so that a cell shown can be written again as it is.
    using Appearance = std::uint32_t;
    static bool blankIn(Appearance appearance) { return (appearance & 3) == 1; }
    static std::uint8_t byteIn(Appearance appearance) {
        return blankIn(appearance) ? ' ' : static_cast<std::uint8_t>(appearance >> 8);
    }
    static CellLook lookIn(Appearance appearance);

    enum class Toggle : std::uint8_t { Off, On, Unknown };

    /// The terminal's cursor and drawing state. Rows and columns count from
    /// 1; 0 means not known.
    struct Pen {
        int row = 0;
        int column = 0;
        /// Written into the terminal's last column: the cursor stays there,
        /// waiting to wrap, until it is moved (xenl).
        bool waitingToWrap = false;
        CellLook look;
        bool lookKnown = false;
        Toggle lineDrawing = Toggle::Unknown;
        int regionTop = 0;  // 0: the scroll region is not known
        int regionBottom = 0;
    };

    /// What the terminal shows: each cell's appearance (an erased cell is a
    /// blank in the background it was erased with), and the pen.
    struct Shown {
        std::array<Appearance, Rows * Columns> cells{};
        Pen pen;

        Appearance& at(int row, int column) { return cells[(row - 1) * Columns + (column - 1)]; }
        Appearance at(int row, int column) const { return cells[(row - 1) * Columns + (column - 1)]; }
    };

    /// The screen to paint, and a key of each of its rows.
    struct Target {
        const ScreenModel* screen = nullptr;
        std::array<std::uint64_t, Rows + 1> rowKeys;

        const Cell& cell(int row, int column) const { return screen->cell(column, row); }
    };

private:
    friend class Stroke;

    /// One way to paint a frame, with a guess at its cost in cells to send.
    struct Plan {
        enum Kind { AsItStands, Scroll, Clear } kind;
        int cost;
        int top = 0;
        int bottom = 0;
        int shift = 0;
        int background = 0;  // of the clear
        /// Rows that will show what they must without being painted.
        std::array<bool, Rows + 1> rowsInPlace{};
    };

    void paintTooSmall(std::string& out);
    void paintFrame(const ScreenModel& screen, std::string& out);
    void runPlan(Stroke& stroke, const Plan& plan) const;
    void paintPlan(const Plan& plan, std::string& out);
    void prepareTarget(const ScreenModel& screen);
    Appearance appearanceOf(std::uint8_t byte, const CellLook& look) const;
    Appearance appearanceOf(const Cell& cell) const;
    CellLook lookOf(const Cell& cell) const;
    static Appearance appearanceOf(std::uint8_t byte, const CellLook& look, bool blank);
    /// `pattern` filled with `first` and `second`, kept for the next time.
    const std::string& filled(const std::string& pattern, int first, int second = 0) const;

    const TerminalDescription& terminal;
    const GlyphTable& glyphs;
    ColourSupport colours;
    // By a cell's colours (foreground, background and blink in one byte):
    // its look, and the appearance of a blank and of a glyph (less its byte).
    std::array<CellLook, 256> looksByColours;
    std::array<Appearance, 256> blankByColours;
    std::array<Appearance, 256> glyphByColours;
    int terminalRows = Rows;
    int terminalColumns = Columns;
    bool showingTooSmall = false;
    Shown shown;
    /// The key of the screen model's row that each shown row shows, where it
    /// shows one exactly; 0 where not known.
    std::array<std::uint64_t, Rows + 1> shownRowKeys{};
    Target target;
    /// The sequences filled in last, by their pattern and parameters: a frame
    /// sends few, and mostly those of the frame before.
    struct FilledSequence {
        const std::string* pattern = nullptr;
        int first = 0;
        int second = 0;
        std::string bytes;
    };
    mutable std::array<FilledSequence, 256> filledSequences;
    std::array<bool, 256> blankBytes;
};
