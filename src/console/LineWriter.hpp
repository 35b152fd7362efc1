#pragma once

#include <string_view>

/// What drawing a document line needs of a screen: a foreground colour and
/// the output of bytes by the PC's rules. The console implements it for the
/// screen, where every write can end the program on a break; a growing
/// screen model implements it for the exports, which never scroll.
class LineWriter {
public:
    /// n 0..15: that foreground, blink off; n of 16 or more: n AND 15, blink on.
    virtual void setForeground(int n) = 0;
    /// Outputs each byte in turn by the console's rules.
    virtual void write(std::string_view bytes) = 0;

protected:
    ~LineWriter() = default;
};
