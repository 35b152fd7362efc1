#include "viewer/runViewer.hpp"

#include "console/BreakRequest.hpp"
#include "console/Colours.hpp"
#include "display/drawPage.hpp"
#include "document/loadDocument.hpp"
#include "viewer/ViewerState.hpp"

#include <algorithm>
#include <string>

namespace {

// Where the runtime-error report places a failure of `operation`.
ErrorLocation errorLocation(FileOperation operation) {
    switch (operation) {
    case FileOperation::Open: return {0x0001, 0x0010};
    case FileOperation::Read: return {0x0001, 0x0020};
    case FileOperation::Close: return {0x0001, 0x0030};
    }
    return {0x0001, 0x0000};
}

// A document that cannot be read ends Velor before the screen is touched,
// with the PC's report. A break while it is opened or read (a FIFO without a
// writer, a document that never ends) ends it as the break does, with
// nothing drawn.
void loadOrEnd(Console& console, Document& document) {
    Reading reading;
    std::optional<FileFailure> failure = loadDocument(DocumentSource{}, document, reading, breakRequested);
    if (!failure) return;
    if (failure->stopped) console.endProgram(BreakStatus);
    console.runtimeError(failure->code, errorLocation(failure->operation));
}

// The PC's screen in the window: 25 rows, or as many as it has, the page
// one less; the columns it has of 80, from where Left and Right put them.
// A change of size draws the page again.
void fitToWindow(Console& console, ViewerState& state) {
    WindowSize window = console.window();
    int rows = std::clamp(window.rows, SmallestWindow.rows, ScreenModel::FullRows);
    int columns = std::clamp(window.columns, SmallestWindow.columns, ScreenModel::Columns);
    int firstColumn = std::clamp(state.firstColumn, 0, ScreenModel::Columns - columns);
    if (rows - 1 != state.pageRows || columns != state.windowColumns) state.lastDrawnTop = -1;
    state.pageRows = rows - 1;
    state.windowColumns = columns;
    state.firstColumn = firstColumn;
    console.fitScreen(rows, firstColumn);
}

// One pass per key: redraw only when the view moved, then take a key and apply it.
void viewDocument(Console& console, const Document& document, ViewerState& state) {
    while (!state.quitRequested) {
        fitToWindow(console, state);
        if (state.topIndex != state.lastDrawnTop) {
            drawPage(console, document, state.topIndex);
            state.lastDrawnTop = state.topIndex;
        }
        applyKey(state, console.readKey(), document);
    }
}

// The farewell, light grey on black, leaving the cursor on row 6 for the shell.
void sayGoodbye(Console& console) {
    console.setForeground(LightGrey);
    console.setBackground(Black);
    console.clearAll();
    console.write("Thanks for using Velor.exe");
    console.newLine();
    console.write("For more info about Velor, mail:");
    console.newLine();
    console.newLine();
    console.write("The Velor team  --->  velor@example.org");
    console.newLine();
    console.newLine();
}

}  // namespace

void runViewer(Console& console) {
    Document& document = programDocument();
    console.setForeground(LightGrey);
    ViewerState state;
    loadOrEnd(console, document);
    // The first page takes the background the console started with.
    console.clearAll();
    viewDocument(console, document, state);
    sayGoodbye(console);
    console.endProgram(0);
}
