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

    /// One cell as the terminal shows it. An erased cell is a blank in the
    /// background it was erased with.
    struct ShownCell {
        std::uint8_t byte = ' ';
        CellLook look;
        bool known = false;
    };

    enum class Toggle : std::uint8_t { Off, On, Unknown };

    /// The terminal's cursor and drawing state. Rows and columns count from
    /// 1; 0 means not known.
    struct Pen {
        int row = 0;
        int column = 0;
        CellLook look;
        bool lookKnown = false;
        Toggle lineDrawing = Toggle::Unknown;
        int regionTop = 0;  // 0: the scroll region is not known
        int regionBottom = 0;
    };

    struct Shown {
        std::array<ShownCell, Rows * Columns> cells;
        Pen pen;

        ShownCell& at(int row, int column) { return cells[(row - 1) * Columns + (column - 1)]; }
        const ShownCell& at(int row, int column) const { return cells[(row - 1) * Columns + (column - 1)]; }
    };

private:
    friend class Stroke;

    void paintTooSmall(std::string& out);
    void paintFrame(const ScreenModel& screen, std::string& out);
    const std::string& cursorAddress(int row, int column) const;

    const TerminalDescription& terminal;
    const GlyphTable& glyphs;
    ColourSupport colours;
    int terminalRows = Rows;
    int terminalColumns = Columns;
    bool showingTooSmall = false;
    Shown shown;
    mutable std::array<std::string, Rows * Columns> cursorAddresses;
};
