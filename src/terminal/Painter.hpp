#pragma once

// Brings a terminal from what it shows to what a screen of cells holds, in
// as few bytes as it can find: only the cells that differ, the colour that
// changed and not the other, the shortest cursor move terminfo offers, a
// cleared tail or a cleared screen where that is shorter, and a scroll of the
// rows that moved, inside a scroll region that stays set from one frame to
// the next. It keeps a copy of what the terminal shows, and of its cursor,
// attributes and scroll region, so that nothing already there is sent again.
//
// The same painter paints the full screen while Velor runs and the copy left
// on the terminal's main screen when it ends. It writes to a string and never
// touches a terminal; its bytes depend on the terminal's description alone.

#include "console/CellGrid.hpp"
#include "terminal/Glyphs.hpp"
#include "terminal/PaintState.hpp"
#include "terminal/TerminalColours.hpp"
#include "terminal/TerminalDescription.hpp"

#include <cstdint>
#include <string>
#include <vector>

struct Plan;
class CostGuess;
class Stroke;

class Painter {
public:
    Painter(const TerminalDescription& terminal, const GlyphTable& glyphs, ColourSupport colours);

    /// The terminal's size in rows and columns. A screen is painted at its
    /// top left; a screen larger than the terminal shows a line saying what
    /// it needs instead.
    void setTerminalSize(int rows, int columns);

    /// Forgets what the terminal shows, after a take-over, a resize or a
    /// return from a suspend: the next paint starts afresh.
    void forget();
    /// Forgets the screen's cells, cursor and attributes after a switch between
    /// the alternate and the main screen; the scroll region stays known.
    void forgetScreen();

    /// Appends to `out` what makes the terminal show `screen`, its cursor and
    /// `bells` new bells included.
    void paint(const CellGrid& screen, unsigned bells, std::string& out);

    /// Appends what puts the terminal's scroll region and attributes back to
    /// their normal state; the cursor stays where it is.
    void restoreNormal(std::string& out);

    /// The sequence that sets the scroll region to the whole terminal.
    std::string wholeScreenRegion() const;

private:
    void paintTooSmall(const CellGrid& screen, std::string& out);
    void paintFrame(const CellGrid& screen, std::string& out);
    void paintCheapest(std::vector<Plan>& plans, const CostGuess& guess, std::string& out);
    void runPlan(Stroke& stroke, const Plan& plan, const CostGuess& guess) const;
    void paintPlan(const Plan& plan, const CostGuess& guess, std::string& out);
    void keepRowKeys();

    const TerminalDescription& terminal;
    const GlyphTable& glyphs;
    ColourSupport colours;
    CellAppearances appearances;
    SequenceCache sequences;
    PaintContext context;
    bool showingTooSmall = false;
    ShownScreen shown;
    /// The key of the screen's row that each shown row shows, where it shows
    /// one exactly; 0 where not known. From row 1.
    std::vector<std::uint64_t> shownRowKeys;
    PaintTarget target;
};
