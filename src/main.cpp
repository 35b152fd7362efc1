#include "console/Console.hpp"
#include "console/TtyTerminal.hpp"
#include "viewer/runViewer.hpp"

// Arguments are ignored: Velor always shows zun1995.dat from the current directory.
int main() {
    // Outside the stack, which would take memory for all of them at once.
    static TtyTerminal terminal;
    static Console console(terminal);
    runViewer(console);
}
