#include "console/Console.hpp"
#include "console/TtyTerminal.hpp"
#include "viewer/runViewer.hpp"

// Arguments are ignored: Velor always shows zun1995.dat from the current directory.
int main() {
    TtyTerminal terminal;
    Console console(terminal);
    runViewer(console);
}
