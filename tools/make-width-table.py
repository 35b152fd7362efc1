#!/usr/bin/env python3
"""Writes src/codepage/CharacterWidthTable.inc from the Unicode data that
Python's unicodedata module carries: for each range of characters that does
not take one column of its own, whether it combines with the character
before it (no column), takes two columns, or cannot be shown at all.

Run it again when moving to a newer Unicode version:
    python3 tools/make-width-table.py > src/codepage/CharacterWidthTable.inc
"""
import sys
import unicodedata

COMBINING, WIDE, UNSHOWABLE = "Combining", "Wide", "Unshowable"


def kind(code):
    character = chr(code)
    category = unicodedata.category(character)
    if category in ("Mn", "Me") or code in (0x200C, 0x200D):
        return COMBINING
    # Hangul vowels and final consonants join the syllable before them.
    if 0x1160 <= code <= 0x11FF or 0xD7B0 <= code <= 0xD7FF:
        return COMBINING
    if category in ("Cn", "Cs", "Cc") or (category == "Cf" and code != 0xAD):
        return UNSHOWABLE
    if unicodedata.east_asian_width(character) in ("W", "F"):
        return WIDE
    return None


def ranges():
    current = None
    for code in range(0xA0, 0x110000):
        k = kind(code)
        if current and current[2] == k and current[1] == code - 1:
            current[1] = code
            continue
        if current and current[2]:
            yield current
        current = [code, code, k]
    if current and current[2]:
        yield current


def main():
    out = sys.stdout
    out.write("// Written by tools/make-width-table.py from Unicode %s; do not edit.\n" % unicodedata.unidata_version)
    out.write("// The characters from U+00A0 on that do not take one column of their own.\n")
    for first, last, k in ranges():
        out.write("{0x%05X, 0x%05X, CharacterKind::%s},\n" % (first, last, k))


main()
