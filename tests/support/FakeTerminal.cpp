/*
 * Implements the scripted terminal. Each wait takes the next step off the front of the queue,
 * while keyWaiting, typedWithin and followWindow only take a step marked as typed ahead, so a key
 * queued with type stays there for waitForKey. Every screen shown is kept in order. Where a real
 * terminal would end the process, the status is recorded and ProgramEnded is thrown instead. Break
 * requests are withdrawn when each fake is made and destroyed, so a break from a pressBreak step
 * does not outlive it.
 */
#include "support/FakeTerminal.hpp"

#include "console/BreakRequest.hpp"

#include <gtest/gtest.h>

FakeTerminal::FakeTerminal(int rows, int columns, bool unicode) : size{rows, columns}, unicode(unicode) {
    withdrawBreakRequest();
}

FakeTerminal::~FakeTerminal() { withdrawBreakRequest(); }

void FakeTerminal::typeText(const char* text) {
    // Each byte becomes a plain key. The cast to uint8_t stops bytes above 127 from turning
    // negative.
    for (; *text; ++text) type(ConsoleKey{static_cast<std::uint8_t>(*text)});
}

void FakeTerminal::show(const CellGrid& screen) { screens.push_back(screen); }

std::optional<ConsoleKey> FakeTerminal::keyWaiting() {
    if (script.empty() || !script.front().typedAhead || !script.front().key) return std::nullopt;
    Step step = script.front();
    script.pop_front();
    return step.key;
}

// The timeout is ignored. A resizeAhead step at the front has no key, so it gives false here.
bool FakeTerminal::typedWithin(int) { return !script.empty() && script.front().typedAhead && script.front().key; }

bool FakeTerminal::followWindow() {
    if (script.empty() || !script.front().typedAhead || !script.front().resize) return false;
    size = *script.front().resize;
    script.pop_front();
    return true;
}

// A program that waits for more keys than the script holds would wait forever.
std::optional<ConsoleKey> FakeTerminal::waitForKey() {
    if (script.empty()) {
        ADD_FAILURE() << "the program waits for a key, but the script has none left";
        throw ProgramEnded{-1};
    }
    Step step = script.front();
    script.pop_front();
    // A pressBreak step requests the break and returns no key, so the program sees a wait that
    // ended without a key.
    if (step.breakKey) requestBreak(true);
    if (step.resize) size = *step.resize;
    return step.key;
}

void FakeTerminal::discardKeys() {
    // Every step left in the script is counted, resizes and breaks included, not only keys.
    keysDiscarded += static_cast<int>(script.size());
    script.clear();
}

void FakeTerminal::exitProcess(int status) {
    exitStatus = status;
    throw ProgramEnded{status};
}
