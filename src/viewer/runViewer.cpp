#include "viewer/runViewer.hpp"

#include "console/Colours.hpp"
#include "display/drawPage.hpp"
#include "document/loadDocument.hpp"
#include "viewer/ViewerState.hpp"

namespace {

// keyReady sleeps in the console while no key waits, so this loop does not spin.
void waitForKey(Console& console) {
    while (!console.keyReady()) {
    }
}

// One pass per key: redraw only when the view moved, then take a key and apply it.
void viewDocument(Console& console, const Document& document, ViewerState& state) {
    while (!state.quitRequested) {
        if (state.topIndex != state.lastDrawnTop) {
            drawPage(console, document, state.topIndex);
            state.lastDrawnTop = state.topIndex;
        }
        waitForKey(console);
        state.lastKey = console.getKey();
        KeyKind kind = KeyKind::Character;
        if (state.lastKey == KeyExtended) {
            state.lastKey = console.getKey();
            kind = KeyKind::Extended;
        }
        applyKey(state, document, kind);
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
    Document document;
    console.setForeground(LightGrey);
    ViewerState state;
    loadDocument(DocumentFileName, document, console);
    // The first page takes the background the console started with.
    console.clearAll();
    viewDocument(console, document, state);
    sayGoodbye(console);
    console.endProgram(0);
}
