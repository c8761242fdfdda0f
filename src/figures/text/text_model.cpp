/*
 * Turns a text and its attributes into placed glyph outlines. Rebuild decodes the text, makes a
 * shape for each character, lays the shapes out in lines or along the baseline path, and copies
 * their contours into the model. The glyphs owned by m_lines are the source and the model's
 * contours are copies, so a step that moves one has to move or recollect the other. The layout
 * steps add relative offsets to glyphs that still sit at their own origin, so they run once per
 * build, in the order Rebuild gives.
 */
#include "figures/text/text_model.h"

#include "figures/text/style_font.h"
#include "foundation/geometry/angles.h"
#include "foundation/geometry/bezier_chain.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/grid_warp.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/geometry/matrix.h"
#include "foundation/geometry/path_sampler.h"
#include "foundation/geometry/quad_warp.h"
#include "foundation/io/archive.h"
#include "foundation/io/report.h"
#include "foundation/raster/outline_raster.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char32_t kCarriageReturn = 13;
constexpr char32_t kLineFeed = 10;
constexpr char32_t kSpace = 32;
constexpr char32_t kReplacement = 0xFFFD;

int GlyphWidth(const CTextShape& g) {
    return g.metrics.right - g.metrics.left;
}

} // namespace

// The lead byte gives the length and the highest bits of the code; each continuation byte shifts
// in six more. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        int length = 0;
        char32_t code = 0;
        if (c < 0x80) {
            length = 1;
            code = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        }
        // Length 0 marks a byte that cannot start a sequence. The length test keeps a sequence cut
        // off by the end of the text from being read past the buffer.
        bool ok = length > 0 && i + size_t(length) <= n;
        for (int k = 1; ok && k < length; ++k) {
            if ((s[i + size_t(k)] & 0xC0) != 0x80)
                ok = false;
            else
                code = (code << 6) | (s[i + size_t(k)] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if (ok && ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
                   (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF))
            ok = false;
        // Only the lead byte is consumed, so decoding resumes at the very next byte: a text ending
        // in E2 82 gives two replacement characters.
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(code);
        i += size_t(length);
    }
    return out;
}

// --- CTextLine ---------------------------------------------------------------

int CTextLine::GetWidth(int pitch) const {
    if (glyphs.empty())
        return 0;
    // The count is unsigned, so the empty line has to be gone before 1 is subtracted. Cells of 10,
    // 12 and 8 with pitch 5 give 10 + 30 = 40.
    int64_t w = int64_t(pitch) * int64_t(glyphs.size() - 1);
    for (const auto& g : glyphs)
        w += GlyphWidth(*g);
    // Sums of pixel widths, kept in range however long the line.
    return SaturateInt(double(w));
}

int CTextLine::GetExtents(int, int& ascent, int& descent) const {
    ascent = 0;
    descent = 0;
    for (const auto& g : glyphs) {
        ascent = std::max(ascent, std::abs(g->metrics.top));
        descent = std::max(descent, std::abs(g->metrics.bottom));
    }
    return int(glyphs.size());
}

void CTextLine::Offset(int dx, int dy) {
    const CMatrix3 move = TranslationMatrix(CFPoint(float(dx), float(dy)));
    for (const auto& g : glyphs)
        g->Transform(move);
}

// Offsets are relative and the positions are worked out from the cell metrics alone, so the glyphs
// must still be at their own origin; a second call would add to the first.
void CTextLine::Align(const int*, const int* alignment, int pitch, int width) {
    const size_t n = glyphs.size();
    if (n == 0)
        return;
    const int w = GetWidth(pitch);
    // x is the origin of the current glyph. The next origin lies past this cell's right edge, the
    // gap and the next glyph's reach to the left: cells (-1, 10) and (-2, 8) with gap 5 and x = 1
    // put the second origin at 1 + 10 + 5 + 2 = 18.
    auto place = [&](int64_t x, int64_t gap) {
        for (size_t i = 0; i < n; ++i) {
            glyphs[i]->Offset(float(x), 0);
            x += glyphs[i]->metrics.right;
            if (i + 1 < n)
                x += gap - glyphs[i + 1]->metrics.left;
        }
    };
    const int64_t left0 = glyphs[0]->metrics.left;
    const int64_t centred = (int64_t(width) - w) / 2 - left0;
    switch (*alignment) {
    case kAlignLeft:
        place(-left0, pitch);
        return;
    case kAlignCenter:
        place(centred, pitch);
        return;
    // Works backwards from the last glyph, whose cell ends at x = 0. Right-aligned lines therefore
    // share the edge x = 0 and reach into negative x; width plays no part.
    case kAlignRight: {
        int64_t x = -int64_t(glyphs[n - 1]->metrics.right);
        for (size_t i = n; i-- > 0;) {
            glyphs[i]->Offset(float(x), 0);
            x += glyphs[i]->metrics.left - pitch;
            if (i > 0)
                x -= glyphs[i - 1]->metrics.right;
        }
        return;
    }
    case kAlignJustify:
        // A single glyph has no gap to widen, and n - 1 would be a division by zero below.
        if (n == 1) {
            place(centred, pitch);
            return;
        }
        place(-left0, pitch + (int64_t(width) - w) / int64_t(n - 1));
        return;
    default:
        return;
    }
}

// --- CTextModel --------------------------------------------------------------

CTextModel::CTextModel() = default;
CTextModel::~CTextModel() = default;

void CTextModel::SetTextAttrib(const CTextAttrib& attrib) {
    m_attrib.Copy(attrib);
}

int CTextModel::GetMaxLineLength() const {
    size_t most = 0;
    for (const auto& line : m_lines)
        most = std::max(most, line->glyphs.size());
    return int(most);
}

void CTextModel::DeleteLines() {
    m_lines.clear();
}

// The contours are copies of the glyphs, so both are moved; otherwise GetOutline, which reads the
// glyphs, would no longer match the drawn shape.
void CTextModel::Offset(float dx, float dy) {
    CShape::Offset(dx, dy);
    for (const auto& line : m_lines) {
        for (const auto& g : line->glyphs)
            g->Offset(dx, dy);
    }
}

void CTextModel::GetOutline(CFigureTextOutline& outline) const {
    outline.clear();
    CFigureTextOutline glyphOutline;
    for (const auto& line : m_lines) {
        for (const auto& g : line->glyphs) {
            if (!g->GetRaster())
                continue;
            // Segments come from each glyph's raster, not from the model's contours, so they
            // follow the layout only because every glyph move carries the raster along.
            g->GetRaster()->ToFigureTextOutline(glyphOutline);
            for (CFigureTextSegment& segment : glyphOutline)
                outline.push_back(std::move(segment));
        }
    }
}

// Contours are cleared first because CollectGlyphs appends. The normal and curve arrangements need
// lines aligned and stacked; the others put each glyph on the path straight from its own origin,
// so line breaks have no effect there.
int CTextModel::Rebuild() {
    RemoveAllContours();
    BuildLines();
    const int arrangement = m_attrib.arrangement;
    if (arrangement == kArrangeNormal || arrangement == kArrangeCurve) {
        AlignLines();
        StackLines();
    } else {
        ArrangeOnPath();
    }
    const bool placed = CollectGlyphs();
    // Vertical text is laid out as ordinary lines and then turned as a block by 90 degrees, which
    // makes columns of them. A box of left 0, top -100, right 300, bottom 20 becomes left -20, top
    // 0, right 100, bottom 300.
    if (m_attrib.vertical == 1 && placed) {
        CMatrix3 turn;
        turn.SetRotation(90);
        Transform(turn);
        // The glyphs turn with the block: the Figure Text outline and the
        // curve arrangement below are made from them.
        for (const auto& line : m_lines) {
            for (const auto& g : line->glyphs)
                g->Transform(turn);
        }
        // The block turned: (x, y) goes to (-y, x), and its box with it.
        bounds = RECT{-bounds.bottom, bounds.left, -bounds.top, bounds.right};
    }
    // The bend is measured from the model's finished contours, so it comes after collecting and
    // turning. The glyphs change under it, hence the contours are dropped and collected again;
    // without the removal the straight block would remain beside the bent one.
    if (arrangement == kArrangeCurve) {
        ArrangeOnPath();
        RemoveAllContours();
        CollectGlyphs();
    }
    return 1;
}

bool CTextModel::CollectGlyphs() {
    // A glyph without contours (a space) has only the small box around the
    // origin that every empty shape reports, wherever the layout put it: it
    // counts only when no glyph has an outline.
    bool any = false, inked = false;
    for (const auto& line : m_lines) {
        for (const auto& g : line->glyphs) {
            g->AppendContoursTo(*this);
            const RECT r = g->CalcBounds();
            const bool hasInk = !g->contours.empty();
            // The first glyph sets the box, and the first one with ink replaces whatever the blank
            // ones before it gave. In a space followed by A, the result is the box of A alone.
            if (!any || (hasInk && !inked))
                bounds = r;
            else if (hasInk || !inked)
                UnionRect(bounds, bounds, r);
            any = true;
            inked = inked || hasInk;
        }
    }
    return any;
}

// LF ends a line and CR is skipped unless it is the last character. "A", LF, LF, "B" gives three
// lines, the middle one a space; a closing LF adds no further line. The widest line is measured
// here, since AlignLines needs it before any glyph moves.
void CTextModel::BuildLines() {
    DeleteLines();
    const std::u32string codes = DecodeUtf8(TextToUtf8(m_attrib.text));
    if (codes.empty())
        return;
    m_maxLineWidth = 0;
    // A copy, so that doubling the width for a symbol does not change the stored attributes.
    CFontStyle style = m_attrib.fontStyle;
    // A symbol is made at twice the width.
    if (m_attrib.symbolMode)
        style.width = int32_t(std::clamp<int64_t>(int64_t(style.width) * 2, INT32_MIN, INT32_MAX));
    std::unique_ptr<CFont> font = CreateStyleFont(&style);
    // Without a font there are no lines, so the later steps find no glyph and the model stays
    // without contours.
    if (!font) {
        ReportMessage("The text's font could not be made.", ReportKind::Warning,
                      "no outline font for \"" + style.faceName + "\"");
        return;
    }
    WarnIfFamilySubstituted(*font);
    const int pitch = SaturateInt(m_attrib.pitch);
    std::u32string line;
    auto endLine = [&] {
        // An empty line still has the font's ascent and descent.
        if (line.empty())
            line.push_back(kSpace);
        std::unique_ptr<CTextLine> built = BuildLine(line, *font);
        m_maxLineWidth = std::max(m_maxLineWidth, built->GetWidth(pitch));
        m_lines.push_back(std::move(built));
        line.clear();
    };
    for (size_t i = 0; i < codes.size(); ++i) {
        const bool last = i + 1 == codes.size();
        const char32_t c = codes[i];
        if (c == kCarriageReturn) {
            if (last)
                endLine();
            continue;
        }
        if (c == kLineFeed) {
            endLine();
            continue;
        }
        line.push_back(c);
        if (last)
            endLine();
    }
    DeleteStyleFont(font);
}

// For vertical text the characters that should stand upright are turned by -90 degrees here, which
// the 90 degree turn of the whole block in Rebuild later cancels. Sideways characters are left
// alone and end up lying on their side.
std::unique_ptr<CTextLine> CTextModel::BuildLine(const std::u32string& codes,
                                                 const CFont& font) const {
    auto line = std::make_unique<CTextLine>();
    line->glyphs.reserve(codes.size());
    CMatrix3 upright;
    upright.SetRotation(-90);
    for (const char32_t c : codes) {
        auto glyph = std::make_unique<CTextShape>();
        glyph->CreateGlyph(c, font, 0);
        if (m_attrib.vertical == 1 && !IsSidewaysChar(c)) {
            // Turned upright for the column: centred across it in the ratio
            // of the font's ascent to its descent.
            const RECT m = glyph->metrics;
            const float height = float(m.bottom - m.top);
            // k is the part of the width that falls below the line. A cell of left 0, top -80,
            // right 100, bottom 20 gives 100 * 20 / 100 = 20. A cell without height would divide
            // by zero, so k is then 0.
            const float k = height != 0 ? float(m.right - m.left) * float(m.bottom) / height : 0;
            const int32_t kWhole = SaturateInt(k);
            glyph->Offset(float(-m.left) - k, 0);
            glyph->Transform(upright);
            // The cell is turned with the outline: its old top and bottom become left and right,
            // so the advance along the line is now the font height. The example cell above becomes
            // left -80, top -80, right 20, bottom 20.
            glyph->metrics = RECT{m.top, -(m.right - m.left - kWhole), m.bottom, kWhole};
        }
        line->glyphs.push_back(std::move(glyph));
    }
    return line;
}

void CTextModel::AlignLines() {
    // The pitch must be rounded as in BuildLines, since m_maxLineWidth was measured with that
    // value.
    const int pitch = SaturateInt(m_attrib.pitch);
    for (const auto& line : m_lines)
        line->Align(&m_attrib.vertical, &m_attrib.alignment, pitch, m_maxLineWidth);
}

// The first baseline stays at y = 0 and y adds up to the baseline of each later line. With descent
// 20, ascent 80 and distance 10 the lines land at 0, 110 and 220. The sum is 64-bit and is
// narrowed only for the move.
void CTextModel::StackLines() {
    const int distance = SaturateInt(m_attrib.lineDistance);
    int64_t y = 0;
    for (size_t i = 1; i < m_lines.size(); ++i) {
        int ascent, descent, previousAscent, previousDescent;
        m_lines[i - 1]->GetExtents(0, previousAscent, previousDescent);
        m_lines[i]->GetExtents(0, ascent, descent);
        y += int64_t(distance) + previousDescent + ascent;
        m_lines[i]->Offset(0, SaturateInt(double(y)));
    }
}

// Treats the glyphs of all lines as one run. The curve arrangement expects the block already laid
// out and collected; the others expect each glyph at its own origin.
void CTextModel::ArrangeOnPath() {
    std::vector<CTextShape*> glyphs;
    for (const auto& line : m_lines) {
        for (const auto& g : line->glyphs)
            glyphs.push_back(g.get());
    }
    const size_t g = glyphs.size();
    if (g == 0)
        return;
    const CBezierNodeArray& baseline = m_attrib.baseline;
    const int arrangement = m_attrib.arrangement;
    if (arrangement < kArrangeCircle || arrangement > kArrangeTopBottom) {
        // One report for the whole text; the glyphs stay where they are.
        ReportMessage("error", ReportKind::Error,
                      "text arrangement " + std::to_string(arrangement) + " is not 1 to 6");
        return;
    }
    const CPathSampler sampler(baseline);
    const float total = sampler.GetTotalLength();

    CGridWarp bend;
    if (arrangement == kArrangeCurve && baseline.size() >= 2) {
        // The band is the box of the collected contours. The extra pixel on each side keeps it
        // from having no height or width when the block is flat.
        CFRect band = GetControlBounds();
        band.InflateRect(1.0f, 1.0f);
        const int segments = int(baseline.size()) - 1;
        std::vector<CFPoint> points = BuildControlPolygon(baseline, 0);
        // Running totals with a leading 0, so entry s is the length at which segment s starts:
        // segments of 100 and 50 give 0, 100, 150.
        std::vector<float> lengths{0.0f};
        for (int s = 0; s < segments; ++s)
            lengths.push_back(lengths.back() + GetBezierSegmentLength(&points[size_t(3 * s)]));
        bend.SetPath(segments, std::move(lengths), std::move(points), band);
    }

    // The circle through the three anchors, the first and last in the order
    // that runs the arc clockwise on screen.
    bool circle = false;
    float radius = 0;
    CFPoint centre(0, 0);
    double theta0 = 0, sweep = 0;
    if (arrangement == kArrangeCircle && baseline.size() == 3) {
        CFPoint p0 = baseline[0].anchor, p1 = baseline[1].anchor, p2 = baseline[2].anchor;
        const CFPoint d1 = p1 - p0, d2 = p2 - p1;
        // The sign of the cross product tells the turning sense, with y pointing down. Anchors
        // (0,0), (10,-10), (20,0) give 200 and keep their order; listed backwards they give -200
        // and are swapped.
        if (d2.y * d1.x - d2.x * d1.y < 0)
            std::swap(p0, p2);
        circle = !IsRectEmpty(GetArcBounds(p0, p1, p2, &radius, &centre));
        auto angle = [&](const CFPoint& p) {
            // Rounding can put an anchor slightly outside the radius, and asin of a ratio beyond 1
            // is not a number.
            const double dy = std::clamp(double(p.y - centre.y), -double(radius), double(radius));
            double a = std::asin(dy / double(radius));
            // asin covers the right half only; points left of the centre are folded over to reach
            // -180 to 180 degrees. A sine of 0.5 there turns 30 into 150, and -0.5 turns -30 into
            // -150.
            if (p.x - centre.x < 0)
                a = dy >= 0 ? kPiDouble - a : -kPiDouble - a;
            return a;
        };
        if (circle) {
            theta0 = angle(p0);
            const double theta1 = angle(p1), theta2 = angle(p2);
            // Ascending angles mean the arc does not cross the jump at 180 degrees; otherwise a
            // full turn is added. From 150 through 179 to -150 the sweep is -150 + 360 - 150 = 60.
            sweep = theta0 <= theta1 && theta1 <= theta2 ? theta2 - theta0
                                                         : theta2 + kTwoPiDouble - theta0;
        }
    }

    const RECT pathBox = sampler.GetBounds();
    const float height = float(m_attrib.fontStyle.height);
    // Widths below 4 count as 4, as in the font; the pitch's share of a
    // glyph's slot stays finite.
    const float fraction = m_attrib.pitch / float(std::max(m_attrib.fontStyle.width, int32_t(4)));

    for (size_t i = 0; i < g; ++i) {
        // The order matters for the circle only, where the angle comes from i. Elsewhere the slot
        // comes from j, so a glyph gets the same place either way.
        const size_t j = m_attrib.reverseCharOrder ? i : g - 1 - i;
        CTextShape& glyph = *glyphs[j];
        const float t0 = float(j) / float(g), t1 = float(j + 1) / float(g);
        if (arrangement == kArrangeCurve) {
            glyph.MapPoints(bend);
            continue;
        }
        if (arrangement == kArrangeCircle) {
            if (!circle)
                continue;
            // The first and last glyph sit on the ends of the arc. A lone glyph goes to its
            // middle, which also avoids dividing by zero.
            const double theta =
                g > 1 ? theta0 + sweep * double(i) / double(g - 1) : theta0 + sweep * 0.5;
            const CFPoint q(centre.x + radius * float(std::cos(theta)),
                            centre.y + radius * float(std::sin(theta)));
            const RECT box = glyph.CalcBounds();
            // Centred in x only, so the baseline stays at y = 0 and ends up on the circle. The
            // turn is about the origin and must therefore come before the move to q.
            glyph.Offset(float(-((int64_t(box.left) + box.right) / 2)), 0);
            if (m_attrib.rotateChar) {
                CMatrix3 turn;
                // At the top of the circle theta is -90 degrees, so the turn is 0 and the glyph
                // stands upright. The cast cuts to whole degrees.
                turn.SetRotation(float(int((theta + kHalfPiDouble) * kRadToDegDouble)));
                glyph.Transform(turn);
            }
            glyph.Offset(q.x, q.y);
            continue;
        }
        // Each glyph owns an equal share of the path, trimmed at both ends by the pitch. With four
        // glyphs, j = 1 and fraction 0.1, the slot 0.25 to 0.5 shrinks to 0.275 and 0.5 - 0.1 *
        // 0.225 = 0.4775.
        const float start = t0 + fraction * (t1 - t0);
        const float end = t1 - fraction * (t1 - start);
        const CFPoint a = sampler.GetPointAtLength(start * total);
        const CFPoint b = sampler.GetPointAtLength(end * total);
        // The order is top left, bottom left, bottom right, top right, and each case has to keep
        // it or the glyph comes out flipped.
        CFPoint corners[4];
        switch (arrangement) {
        case kArrangeTopCurve: {
            // The lower line is one height below the lowest point of the path, so glyphs on higher
            // parts are stretched further down to meet it.
            const float low = float(pathBox.bottom) + height;
            corners[0] = a;
            corners[1] = CFPoint(a.x, low);
            corners[2] = CFPoint(b.x, low);
            corners[3] = b;
            break;
        }
        case kArrangeBottomCurve: {
            const float high = float(pathBox.top) - height;
            corners[0] = CFPoint(a.x, high);
            corners[1] = a;
            corners[2] = b;
            corners[3] = CFPoint(b.x, high);
            break;
        }
        case kArrangeSymmetry:
            // The top mirrors the path about its highest point and is raised by the height. With
            // path top 100 and height 50, a point at y = 130 gets its top at 200 - 130 - 50 = 20,
            // while one at 100 gets 50.
            corners[0] = CFPoint(a.x, 2 * float(pathBox.top) - a.y - height);
            corners[1] = a;
            corners[2] = b;
            corners[3] = CFPoint(b.x, 2 * float(pathBox.top) - b.y - height);
            break;
        default: // top and bottom
            corners[0] = CFPoint(a.x, a.y - height);
            corners[1] = a;
            corners[2] = b;
            corners[3] = CFPoint(b.x, b.y - height);
            break;
        }
        CQuadWarp warp;
        // The glyph's own outline box is fitted to the corners, not its cell, so a low character
        // is stretched to the full slot like a tall one.
        warp.Init(glyph.CalcBounds(), corners);
        glyph.MapPoints(warp);
    }
}
