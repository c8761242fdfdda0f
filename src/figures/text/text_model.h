// Text laid out into character outlines: lines of glyph shapes, spaced,
// aligned, stacked, turned for vertical text and arranged along a baseline
// path. The model is a shape whose contours are copies of every placed glyph.
#pragma once

#include "figures/text/text_attrib.h"
#include "figures/text/text_shape.h"
#include "foundation/raster/shape.h"

#include <memory>
#include <string>
#include <vector>

class CFont;

// One line of glyphs in text order; it owns them.
class CTextLine {
public:
    // Sum of the glyph widths (right - left of their cells) plus pitch
    // between neighbours; 0 for an empty line.
    int GetWidth(int pitch) const;
    // Largest |top| and |bottom| of the glyph cells (0 for an empty line);
    // returns the glyph count.
    int GetExtents(int, int& ascent, int& descent) const;
    // Moves every glyph by (dx, dy).
    void Offset(int dx, int dy);
    // Places the glyphs along x from their cells: alignment left, centre,
    // right or both ends within width (the widest line), pitch between them.
    void Align(const int* vertical, const int* alignment, int pitch, int width);

    std::vector<std::unique_ptr<CTextShape>> glyphs;
};

class CTextModel : public CShape {
public:
    CTextModel();
    ~CTextModel() override;

    // Copies the attributes; nothing is rebuilt.
    void SetTextAttrib(const CTextAttrib& attrib);
    const CTextAttrib& GetTextAttrib() const { return m_attrib; }
    // Lays the text out anew: lines, glyphs, contours and bounds. Always 1.
    int Rebuild() override;
    // Moves the model's contours and every glyph.
    void Offset(float dx, float dy) override;

    int GetLineCount() const { return int(m_lines.size()); }
    // Most glyphs in one line; 0 without lines.
    int GetMaxLineLength() const;
    // Width of the widest line of the last build.
    int GetMaxLineWidth() const { return m_maxLineWidth; }
    const std::vector<std::unique_ptr<CTextLine>>& GetLines() const { return m_lines; }
    // Replaces the outline by the outline segments of every glyph, line by
    // line, in text order.
    void GetOutline(CFigureTextOutline& outline) const;
    void DeleteLines();

private:
    void BuildLines();
    std::unique_ptr<CTextLine> BuildLine(const std::u32string& codes, const CFont& font) const;
    void AlignLines();
    void StackLines();
    void ArrangeOnPath();
    // Copies every glyph's contours into the model and unites their bounds;
    // false (bounds untouched) when there is no glyph.
    bool CollectGlyphs();

    CTextAttrib m_attrib;
    std::vector<std::unique_ptr<CTextLine>> m_lines;
    int32_t m_maxLineWidth = 0;
};

// The code points of UTF-8 text; a malformed byte stands for U+FFFD.
std::u32string DecodeUtf8(const std::string& text);
