#include "viewer/runViewer.hpp"

#include "console/Colours.hpp"
#include "display/drawPage.hpp"
#include "document/loadDocument.hpp"
#include "viewer/ViewerState.hpp"

namespace {

void waitForKey(Console& console) {
    while (!console.keyReady()) {
    }
}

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
    state.lastDrawnTop = -1;
    viewDocument(console, document, state);
    sayGoodbye(console);
    console.endProgram(0);
}
