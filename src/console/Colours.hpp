#pragma once

// The PC's sixteen colours by number. Backgrounds take only 0 to 7.
inline constexpr int Black = 0;
inline constexpr int Blue = 1;
inline constexpr int Green = 2;
inline constexpr int Cyan = 3;
inline constexpr int Red = 4;
inline constexpr int Magenta = 5;
inline constexpr int Brown = 6;
inline constexpr int LightGrey = 7;
inline constexpr int DarkGrey = 8;
inline constexpr int LightBlue = 9;
inline constexpr int LightGreen = 10;
inline constexpr int LightCyan = 11;
inline constexpr int LightRed = 12;
inline constexpr int LightMagenta = 13;
inline constexpr int Yellow = 14;
inline constexpr int White = 15;

/// The ANSI index of PC colour 0..15: the PC counts blue, green, cyan, red where
/// ANSI counts red, green, yellow, blue; the bright ones are 8 to 15 in both.
int ansiColour(int pcColour);
