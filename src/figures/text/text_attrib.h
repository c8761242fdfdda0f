// The records that describe a text to lay out: which font, and the text with
// its spacing, direction, alignment and arrangement along a baseline path.
// Text figures store one; the text panel keeps the user's defaults in the
// data folder's "Text_Attrib.dat".
#pragma once

#include "foundation/geometry/bezier_node.h"

#include <cstdint>
#include <string>

class CArchive;

class CFontStyle {
public:
    std::string faceName = "Arial"; // empty: the first outline family installed
    int32_t width = 144;            // average character width x 2, pixels; below 4 counts as 4
    int32_t height = 144;           // character height, pixels; below 4 counts as 4
    int32_t italic = 0;             // the low byte is the italic flag
    int32_t bold = 0;               // non-zero: weight 900, else 500
};

// Values of CTextAttrib::alignment.
enum : int32_t {
    kAlignLeft = 0,
    kAlignCenter = 1,
    kAlignRight = 2,
    kAlignJustify = 3, // both ends: the gaps grow to fill the widest line
};

// Values of CTextAttrib::arrangement.
enum : int32_t {
    kArrangeNormal = 0,
    kArrangeCircle = 1,      // on the arc through the three baseline anchors
    kArrangeCurve = 2,       // the whole block bent along the baseline
    kArrangeTopCurve = 3,    // tops on the path, bottoms on a line below it
    kArrangeBottomCurve = 4, // bottoms on the path, tops on a line above it
    kArrangeSymmetry = 5,    // bottoms on the path, tops on its mirror image
    kArrangeTopBottom = 6,   // bottoms on the path, tops on it raised by the height
};

// Document versions from which a text's attributes store a field.
constexpr uint16_t kTextSymbolModeSince = 7;
constexpr uint16_t kTextArrangementSince = 22; // rotation, order, arrangement, baseline

class CTextAttrib {
public:
    // Assigns every field; the baseline is copied node by node.
    CTextAttrib& Copy(const CTextAttrib& other);

    std::string text = "Motion"; // UTF-8; lines end with CR LF or LF
    float pitch = 5.0f;          // pixels added between two characters of a line
    float lineDistance = 0.0f;   // pixels added between two lines
    int32_t vertical = 0;        // 1: lines become columns
    int32_t alignment = kAlignLeft;
    CFontStyle fontStyle;
    int32_t symbolMode = 0;       // 1: one character of a symbol font, made at twice the width
    int32_t rotateChar = 1;       // circle arrangement: glyphs turn to follow the arc
    int32_t reverseCharOrder = 0; // circle arrangement: 0 places the last glyph first
    int32_t arrangement = kArrangeNormal;
    CBezierNodeArray baseline; // the arrangement path
};

// Face name, width, height, italic, bold.
CArchive& operator<<(CArchive& ar, const CFontStyle& style);
CArchive& operator>>(CArchive& ar, CFontStyle& style);

// text, pitch, lineDistance, vertical, alignment, the font style, then
// symbolMode, then rotateChar, reverseCharOrder, arrangement and the baseline
// (int32 count; per node int32 smooth, anchor, inHandle, outHandle as float
// pairs, int32 selected). The writer always writes every field; the reader
// takes symbolMode from document version 7, the arrangement block from 22 and
// the nodes' selected word from 57, and leaves the fields a record lacks as
// they were.
CArchive& operator<<(CArchive& ar, const CTextAttrib& attrib);
CArchive& operator>>(CArchive& ar, CTextAttrib& attrib);

// 1 for the characters that lie on their side in a vertical column (Latin
// letters, digits, space, the ASCII signs # $ % & ' ( ) * < = > @ [ ] { }
// and the full-width quotes, brackets, parentheses and braces); 0 for the
// rest, which are turned upright (ideographs, kana, hangul, other signs).
int IsSidewaysChar(char32_t code);

// Font type of an outline family in a family enumeration.
constexpr int kTrueTypeFontType = 4;
// Family enumeration callback: copies the family's name into buffer when the
// family is an outline font and buffer is still empty. Always 1 (continue),
// so the first outline family wins.
int FirstTrueTypeFaceProc(const std::string& familyName, int fontType, std::string& buffer);
// The first outline family installed; empty when there is none.
std::string GetFirstTrueTypeFace();

// Fills attrib from "Text_Attrib.dat" in the data folder: 1 when it was read,
// 0 when the file does not exist or cannot be read (a damaged file is
// reported), leaving attrib unchanged.
int LoadDefaultTextAttrib(CTextAttrib& attrib);
// Writes "Text_Attrib.dat", creating the data folder when needed: 1 when the
// file was written, 0 (after a report) when it could not be.
int SaveDefaultTextAttrib(const CTextAttrib& attrib);
