#pragma once

#include <string>
#include <string_view>

/// `text` as it may safely be printed on a terminal: a control byte (0 to 31,
/// 127, and the C1 controls U+0080 to U+009F) or a byte that is no part of a
/// valid UTF-8 character is shown as a backslash and three octal digits
/// ("\033" for Esc), so that a file name, an option or a setting can never
/// send the terminal a sequence. Everything else is left as it is.
std::string visibleText(std::string_view text);
