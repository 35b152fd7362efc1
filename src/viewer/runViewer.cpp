#include "viewer/runViewer.hpp"

#include "console/BreakRequest.hpp"
#include "console/Colours.hpp"
#include "display/drawPage.hpp"
#include "document/DocumentFile.hpp"
#include "document/loadDocument.hpp"
#include "viewer/ViewerState.hpp"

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

// A document that cannot be read ends Velor before the screen is touched: the
// PC's report for the default document; for one the user named, the system's
// words, as any Linux program gives them, with the PC's code as status. A
// break while it is opened or read (a FIFO without a writer, a document that
// never ends) ends it as the break does, with nothing drawn.
void loadOrEnd(Console& console, const DocumentSource& source, Document& document) {
    Reading reading;
    std::optional<FileFailure> failure = loadDocument(source, document, reading, breakRequested);
    if (!failure) return;
    if (failure->stopped) console.endProgram(BreakStatus);
    if (source.kind == DocumentSource::Kind::DefaultFile)
        console.runtimeError(failure->code, errorLocation(failure->operation));
    console.failWith(failure->code, unreadableDocumentMessage(source.path, *failure));
}

// One pass per key: redraw only when the view moved, then take a key and apply it.
void viewDocument(Console& console, const Document& document, ViewerState& state) {
    while (!state.quitRequested) {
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

void runViewer(Console& console, const DocumentSource& source) {
    Document& document = programDocument();
    console.setForeground(LightGrey);
    ViewerState state;
    state.pagerKeys = source.kind != DocumentSource::Kind::DefaultFile;
    loadOrEnd(console, source, document);
    // The first page takes the background the console started with.
    console.clearAll();
    viewDocument(console, document, state);
    sayGoodbye(console);
    console.endProgram(0);
}
