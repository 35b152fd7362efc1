#include "console/Console.hpp"
#include "console/CursesTerminal.hpp"
#include "viewer/runViewer.hpp"

// Arguments are ignored: Velor always shows zun1995.dat from the current directory.
int main() {
    CursesTerminal terminal;
    Console console(terminal);
    runViewer(console);
}
