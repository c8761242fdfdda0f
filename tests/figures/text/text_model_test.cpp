#include "figures/text/style_font.h"
#include "figures/text/text_model.h"
#include "foundation/raster/byte_mask.h"
#include "foundation/raster/outline_raster.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979;

CTextAttrib Attrib(const std::string& text, int size = 48) {
    CTextAttrib a;
    a.text = text;
    a.fontStyle.height = size;
    a.fontStyle.width = size;
    return a;
}

std::unique_ptr<CTextModel> Build(const CTextAttrib& a) {
    auto model = std::make_unique<CTextModel>();
    model->SetTextAttrib(a);
    EXPECT_EQ(model->Rebuild(), 1);
    return model;
}

std::vector<const CTextShape*> Glyphs(const CTextModel& model) {
    std::vector<const CTextShape*> out;
    for (const auto& line : model.GetLines())
        for (const auto& g : line->glyphs)
            out.push_back(g.get());
    return out;
}

// Box of the anchors of a run of contours.
CFRect AnchorBox(const std::vector<std::unique_ptr<CContour>>& contours, size_t first,
                 size_t count) {
    CFRect r;
    r.SetRect(1e30f, 1e30f, -1e30f, -1e30f);
    for (size_t c = first; c < first + count; ++c) {
        for (const CBezierNode& n : contours[c]->nodes) {
            r.left = std::min(r.left, n.anchor.x);
            r.right = std::max(r.right, n.anchor.x);
            r.top = std::min(r.top, n.anchor.y);
            r.bottom = std::max(r.bottom, n.anchor.y);
        }
    }
    return r;
}

CFRect GlyphBox(const CTextShape& g) {
    return AnchorBox(g.contours, 0, g.contours.size());
}

// The boxes of each glyph's copy in the model's own contours.
std::vector<CFRect> ModelGlyphBoxes(const CTextModel& model) {
    std::vector<CFRect> out;
    size_t at = 0;
    for (const CTextShape* g : Glyphs(model)) {
        if (!g->contours.empty())
            out.push_back(AnchorBox(model.contours, at, g->contours.size()));
        at += g->contours.size();
    }
    EXPECT_EQ(at, model.contours.size());
    return out;
}

void ExpectBoundsHoldTheContours(const CTextModel& model) {
    const CFRect ink = model.GetControlBounds();
    const RECT b = model.GetBounds();
    EXPECT_LE(b.left, ink.left);
    EXPECT_GE(b.right, ink.right);
    EXPECT_LE(b.top, ink.top);
    EXPECT_GE(b.bottom, ink.bottom);
}

// The box of the pixels the model's mask covers more than half, in the
// model's coordinates (pixel centres).
CFRect InkBox(CTextModel& model) {
    const RECT b = model.GetBounds();
    CByteMask mask(RectWidth(b), RectHeight(b));
    mask.left = b.left;
    mask.top = b.top;
    model.RasterizeToMask(mask, 1, 0, 0, 0);
    CFRect ink;
    ink.SetRect(1e30f, 1e30f, -1e30f, -1e30f);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.Data()[y * mask.width + x] > 127) {
                ink.left = std::min(ink.left, float(x + b.left));
                ink.right = std::max(ink.right, float(x + b.left));
                ink.top = std::min(ink.top, float(y + b.top));
                ink.bottom = std::max(ink.bottom, float(y + b.top));
            }
    return ink;
}

// The mask's ink matches the contours to the pixel.
// The mask's ink matches the contours to about a pixel (a curve's extreme
// may cover less than half of its last pixel).
void ExpectInkOnTheContours(CTextModel& model) {
    const CFRect ink = InkBox(model), outline = model.GetControlBounds();
    EXPECT_NEAR(ink.left, outline.left, 1.5f);
    EXPECT_NEAR(ink.right, outline.right, 1.5f);
    EXPECT_NEAR(ink.top, outline.top, 1.5f);
    EXPECT_NEAR(ink.bottom, outline.bottom, 1.5f);
}

CFPoint Centre(const CFRect& r) {
    return CFPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

CBezierNode Corner(float x, float y) {
    return CBezierNode{{x, y}, {x, y}, {x, y}, 0, 0};
}

std::unique_ptr<CFont> FontOf(const CTextAttrib& a) {
    return CreateStyleFont(&a.fontStyle);
}

std::unique_ptr<CTextShape> MarkerGlyph(int left, int right) {
    auto g = std::make_unique<CTextShape>();
    g->SetGlyphMetrics(RECT{left, -30, right, 8});
    auto c = std::make_unique<CContour>();
    c->nodes.push_back(CBezierNode{{0, 0}, {0, 0}, {0, 0}, 1, 0});
    g->contours.push_back(std::move(c));
    return g;
}

CTextLine MarkerLine(const std::vector<std::pair<int, int>>& cells) {
    CTextLine line;
    for (const auto& [left, right] : cells)
        line.glyphs.push_back(MarkerGlyph(left, right));
    return line;
}

std::vector<float> Origins(const CTextLine& line) {
    std::vector<float> out;
    for (const auto& g : line.glyphs)
        out.push_back(g->contours[0]->nodes[0].anchor.x);
    return out;
}

TEST(TextModel, SplitsTheTextIntoLines) {
    struct Case {
        const char* text;
        std::vector<size_t> glyphs; // per line
    };
    const Case cases[] = {
        {"", {}},
        {"abc", {3}},
        {"abc\n", {3}},
        {"abc\n\n", {3, 1}},
        {"a\r\nb", {1, 1}},
        {"\n", {1}},
        {"a\rb", {2}},
        {"ab\r", {2}},
        {"\n\nx", {1, 1, 1}},
        {"Motion", {6}},
        {"M\xC3\xB6\nx", {2, 1}},
        {"a b", {3}},
    };
    for (const Case& c : cases) {
        const auto model = Build(Attrib(c.text, 24));
        ASSERT_EQ(size_t(model->GetLineCount()), c.glyphs.size()) << c.text;
        size_t most = 0;
        for (size_t i = 0; i < c.glyphs.size(); ++i) {
            EXPECT_EQ(model->GetLines()[i]->glyphs.size(), c.glyphs[i]) << c.text << " " << i;
            most = std::max(most, c.glyphs[i]);
        }
        EXPECT_EQ(size_t(model->GetMaxLineLength()), most) << c.text;
    }
    // Empty text: no lines and no contours.
    const auto empty = Build(Attrib(""));
    EXPECT_TRUE(empty->contours.empty());
    // An empty line holds a space: no contours, but the font's height.
    const auto blank = Build(Attrib("abc\n\n", 24));
    const CTextShape& space = *blank->GetLines()[1]->glyphs[0];
    EXPECT_TRUE(space.contours.empty());
    int ascent, descent;
    EXPECT_EQ(blank->GetLines()[1]->GetExtents(0, ascent, descent), 1);
    const auto font = FontOf(Attrib("", 24));
    EXPECT_EQ(ascent, font->GetAscent());
    EXPECT_EQ(descent, font->GetDescent());
}

TEST(TextLine, WidthAndExtents) {
    CTextLine empty;
    int ascent = 7, descent = 7;
    EXPECT_EQ(empty.GetWidth(5), 0);
    EXPECT_EQ(empty.GetExtents(0, ascent, descent), 0);
    EXPECT_EQ(ascent, 0);
    EXPECT_EQ(descent, 0);
    CTextLine line = MarkerLine({{0, 10}, {2, 14}, {0, 7}});
    line.glyphs[1]->metrics.top = -41;
    line.glyphs[2]->metrics.bottom = 12;
    EXPECT_EQ(line.GetWidth(5), 10 + 12 + 7 + 2 * 5);
    EXPECT_EQ(line.GetWidth(-3), 29 - 6);
    EXPECT_EQ(line.GetExtents(0, ascent, descent), 3);
    EXPECT_EQ(ascent, 41);
    EXPECT_EQ(descent, 12);
}

TEST(TextLine, Alignments) {
    struct Case {
        int alignment;
        std::vector<std::pair<int, int>> cells; // left, right
        int pitch;
        int width;
        std::vector<float> origins;
    };
    const Case cases[] = {
        // Widths 10 and 12 with pitch 5: the second glyph starts at 15.
        {kAlignLeft, {{0, 10}, {0, 12}}, 5, 100, {0, 15}},
        {kAlignLeft, {{2, 12}, {3, 10}}, 5, 100, {-2, 12}},
        {kAlignCenter, {{0, 10}, {0, 12}}, 5, 100, {36, 51}},
        {kAlignCenter, {{0, 10}, {0, 12}}, 5, 20, {-3, 12}},
        {kAlignRight, {{0, 10}, {0, 12}}, 5, 100, {-27, -12}},
        {kAlignRight, {{2, 12}, {3, 10}}, 5, 100, {-24, -10}},
        // 3 glyphs 40 wide in 100 with pitch 5: gaps of 5 + 60 / 2 = 35.
        {kAlignJustify, {{0, 10}, {0, 10}, {0, 10}}, 5, 100, {0, 45, 90}},
        {kAlignJustify, {{0, 10}, {0, 10}, {0, 10}}, 5, 101, {0, 45, 90}},
        {kAlignJustify, {{0, 10}}, 5, 100, {45}},
        {7, {{0, 10}, {0, 12}}, 5, 100, {0, 0}},
        {-1, {{0, 10}}, 5, 100, {0}},
    };
    for (const Case& c : cases) {
        CTextLine line = MarkerLine(c.cells);
        const int vertical = 0;
        line.Align(&vertical, &c.alignment, c.pitch, c.width);
        EXPECT_EQ(Origins(line), c.origins) << c.alignment << " " << c.width;
        // The cells never move.
        EXPECT_EQ(line.glyphs[0]->metrics.left, c.cells[0].first);
    }
    CTextLine empty;
    const int left = kAlignLeft;
    empty.Align(&left, &left, 5, 100);
    EXPECT_TRUE(empty.glyphs.empty());
}

// "Motion" over "Mo", laid out left, centre and right.
TEST(TextModel, AlignsAndStacksLines) {
    for (int alignment : {kAlignLeft, kAlignCenter, kAlignRight}) {
        CTextAttrib a = Attrib("Motion\nMo");
        a.alignment = alignment;
        a.lineDistance = 10.7f;
        const auto model = Build(a);
        ASSERT_EQ(model->GetLineCount(), 2);
        const auto font = FontOf(a);
        const int pitch = 5;
        const int widest = model->GetLines()[0]->GetWidth(pitch);
        EXPECT_EQ(model->GetMaxLineWidth(), widest);
        EXPECT_GT(widest, model->GetLines()[1]->GetWidth(pitch));
        // Baselines: 0 for the first line, then descent + ascent + the
        // distance truncated to 10. The M of each line stands on its baseline.
        const float baseline1 = float(font->GetDescent() + font->GetAscent() + 10);
        const float baselines[2] = {0, baseline1};
        for (int l = 0; l < 2; ++l) {
            const CTextLine& line = *model->GetLines()[size_t(l)];
            EXPECT_NEAR(GlyphBox(*line.glyphs[0]).bottom, baselines[l], 1e-3f);
            CFRect box = GlyphBox(*line.glyphs[0]);
            for (const auto& g : line.glyphs) {
                const CFRect r = GlyphBox(*g);
                box.left = std::min(box.left, r.left);
                box.right = std::max(box.right, r.right);
            }
            // The ink lies within the advances, a few pixels of side
            // bearing short of the line's ends.
            switch (alignment) {
            case kAlignLeft:
                EXPECT_GE(box.left, 0.0f);
                EXPECT_LE(box.left, 6.0f);
                break;
            case kAlignCenter:
                EXPECT_NEAR((box.left + box.right) / 2, widest / 2.0f, 4.0f) << l;
                break;
            default:
                EXPECT_LE(box.right, 0.0f);
                EXPECT_GE(box.right, -6.0f);
                break;
            }
            // Glyphs follow each other in text order without overlapping.
            for (size_t i = 1; i < line.glyphs.size(); ++i)
                EXPECT_GT(GlyphBox(*line.glyphs[i]).left, GlyphBox(*line.glyphs[i - 1]).left);
        }
        // The model holds a copy of every glyph contour, and its bounds
        // hold them all.
        ExpectBoundsHoldTheContours(*model);
        const CFRect all = model->GetControlBounds();
        // "Mo" has no descender: the block ends on the second baseline.
        EXPECT_NEAR(all.bottom, baseline1, 1.5f);
    }
}

TEST(TextModel, MasksFollowTheLayout) {
    for (int alignment : {kAlignLeft, kAlignCenter, kAlignRight}) {
        CTextAttrib a = Attrib("Motion");
        a.alignment = alignment;
        const auto model = Build(a);
        ExpectInkOnTheContours(*model);
        // "Motion" has no descender: the ink ends on the baseline row.
        EXPECT_NEAR(InkBox(*model).bottom, 0.0f, 1.0f);
    }
}

// Spaces have no outline and add nothing to the bounds, wherever they are.
TEST(TextModel, SpacesDoNotWidenTheBounds) {
    CTextAttrib a = Attrib("Mo tion");
    a.arrangement = kArrangeCircle;
    a.baseline = {Corner(400, 500), Corner(500, 400), Corner(600, 500)};
    const auto model = Build(a);
    ExpectBoundsHoldTheContours(*model);
    const CFRect ink = model->GetControlBounds();
    const RECT b = model->GetBounds();
    EXPECT_LE(ink.left - b.left, 3.0f);
    EXPECT_LE(ink.top - b.top, 3.0f);
    // Text of spaces only keeps the spaces' boxes.
    const auto blank = Build(Attrib("  "));
    EXPECT_EQ(blank->GetBounds(), (RECT{-2, -2, 3, 3}));
}

TEST(TextModel, EmptyLinesKeepTheirHeight) {
    CTextAttrib a = Attrib("M\n\nM");
    const auto model = Build(a);
    ASSERT_EQ(model->GetLineCount(), 3);
    const auto font = FontOf(a);
    const float line = float(font->GetAscent() + font->GetDescent());
    EXPECT_NEAR(GlyphBox(*model->GetLines()[2]->glyphs[0]).bottom, 2 * line, 1e-3f);
    // The ink of the last M stands on the third baseline.
    EXPECT_NEAR(InkBox(*model).bottom, 2 * line, 1.0f);
}

TEST(TextModel, VerticalTextTurnsOnlyUprightCharacters) {
    // M lies on its side along the column; the Greek capital omega is
    // turned upright.
    CTextAttrib a = Attrib("M\xCE\xA9");
    const auto flat = Build(a);
    const std::vector<CFRect> across = ModelGlyphBoxes(*flat);
    a.vertical = 1;
    const auto column = Build(a);
    const std::vector<CFRect> down = ModelGlyphBoxes(*column);
    ASSERT_EQ(across.size(), 2u);
    ASSERT_EQ(down.size(), 2u);
    // M: width and height exchanged.
    EXPECT_NEAR(down[0].Width(), across[0].Height(), 0.01f);
    EXPECT_NEAR(down[0].Height(), across[0].Width(), 0.01f);
    // Omega: upright, the same size.
    EXPECT_NEAR(down[1].Width(), across[1].Width(), 0.01f);
    EXPECT_NEAR(down[1].Height(), across[1].Height(), 0.01f);
    // The column runs down.
    EXPECT_GT(down[1].top, down[0].bottom - 1);
    // A second column stands left of the first.
    a.text = "M\nM";
    const std::vector<CFRect> columns = ModelGlyphBoxes(*Build(a));
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_LT(columns[1].right, columns[0].left);
    // The bounds turned with the text, and the mask shows it.
    const auto turned = Build(a);
    ExpectBoundsHoldTheContours(*turned);
    ExpectInkOnTheContours(*turned);
    a.text = "Motion";
    const CFRect ink = InkBox(*Build(a));
    EXPECT_GT(ink.Height(), 3 * ink.Width());
}

TEST(TextModel, VerticalGlyphsTurnWithTheBlock) {
    CTextAttrib a = Attrib("Motion\nAB");
    a.vertical = 1;
    const auto column = Build(a);
    const CFRect block = column->GetControlBounds();
    ASSERT_GT(block.Height(), block.Width());
    auto expectNear = [](const CFRect& got, const CFRect& want, float slack) {
        EXPECT_NEAR(got.left, want.left, slack);
        EXPECT_NEAR(got.top, want.top, slack);
        EXPECT_NEAR(got.right, want.right, slack);
        EXPECT_NEAR(got.bottom, want.bottom, slack);
    };

    // The Figure Text outline made from the glyphs covers the columns.
    CFigureTextOutline outline;
    column->GetOutline(outline);
    ASSERT_FALSE(outline.empty());
    CFRect points;
    points.SetRect(1e30f, 1e30f, -1e30f, -1e30f);
    for (const CFigureTextSegment& segment : outline) {
        for (const CFigureTextPoint& p : segment) {
            points.left = std::min(points.left, p.pos.x);
            points.right = std::max(points.right, p.pos.x);
            points.top = std::min(points.top, p.pos.y);
            points.bottom = std::max(points.bottom, p.pos.y);
        }
    }
    expectNear(points, block, 2.0f);

    // Bent along a straight line through the middle of the block, from its
    // left to its right edge, the columns stay where they stood.
    const RECT b = column->CalcBounds();
    const float middle = float(b.top + b.bottom) * 0.5f;
    a.arrangement = kArrangeCurve;
    a.baseline = {Corner(float(b.left), middle), Corner(float(b.right), middle)};
    expectNear(Build(a)->GetControlBounds(), block, 3.0f);
}

TEST(TextModel, CircleArrangement) {
    const float radius = 200;
    for (int reverse : {0, 1}) {
        CTextAttrib a = Attrib("Motion");
        a.arrangement = kArrangeCircle;
        a.reverseCharOrder = reverse;
        a.baseline = {Corner(-radius, 0), Corner(0, -radius), Corner(radius, 0)};
        const auto model = Build(a);
        const std::vector<const CTextShape*> glyphs = Glyphs(*model);
        ASSERT_EQ(glyphs.size(), 6u);
        const auto font = FontOf(a);
        for (size_t j = 0; j < glyphs.size(); ++j) {
            // Slot i runs from the first anchor (angle pi) over the top to
            // the last (2 pi); without the reverse flag the last glyph takes
            // the first slot.
            const size_t slot = reverse ? j : glyphs.size() - 1 - j;
            const double theta = kPi + kPi * double(slot) / 5;
            const CFPoint c = Centre(GlyphBox(*glyphs[j]));
            double angle = std::atan2(double(c.y), double(c.x));
            if (angle < 0.5)
                angle += 2 * kPi;
            EXPECT_NEAR(angle, theta, 0.06) << reverse << " glyph " << j;
            // Baseline on the circle, tops facing away from the centre.
            const double distance = std::hypot(c.x, c.y);
            EXPECT_GT(distance, radius + 5) << j;
            EXPECT_LT(distance, radius + font->GetAscent()) << j;
        }
        // The ink rises over the arc: from the first anchor's glyph on the
        // left to the last one's on the right, above the centre.
        ExpectInkOnTheContours(*model);
        const CFRect ink = InkBox(*model);
        EXPECT_LT(ink.left, -radius);
        EXPECT_GT(ink.right, radius);
        EXPECT_LT(ink.top, -radius);
        EXPECT_LT(ink.bottom, 40.0f);
    }
}

// Unaligned glyphs all stand at the origin.
TEST(TextModel, CircleArrangementWithoutACircleLeavesTheGlyphs) {
    for (const std::vector<CBezierNode>& baseline :
         {std::vector<CBezierNode>{Corner(0, 0), Corner(50, 50), Corner(100, 100)},
          std::vector<CBezierNode>{Corner(0, 0), Corner(100, 0)},
          std::vector<CBezierNode>{Corner(0, 0), Corner(0, -2000), Corner(1, 0)}}) {
        CTextAttrib c = Attrib("Motion");
        c.arrangement = kArrangeCircle;
        c.baseline = baseline;
        const auto model = Build(c);
        for (const CTextShape* g : Glyphs(*model)) {
            const CFRect box = GlyphBox(*g);
            EXPECT_GE(box.left, -1.0f);
            EXPECT_LE(box.left, 6.0f);
            EXPECT_NEAR(box.bottom, 0.0f, 1.5f);
        }
    }
}

TEST(TextModel, CurveArrangementBendsTheBlock) {
    // A straight path: the block stretches from its start to its end, its
    // middle on the path.
    CTextAttrib a = Attrib("Motion");
    a.arrangement = kArrangeCurve;
    a.baseline = {CBezierNode{{0, 300}, {0, 300}, {200, 300}, 0, 0},
                  CBezierNode{{600, 300}, {400, 300}, {600, 300}, 0, 0}};
    const auto straight = Build(a);
    const CFRect block = straight->GetControlBounds();
    // The reference box is one pixel wider than the block on each side,
    // stretched like the block (about three times).
    EXPECT_NEAR(block.left, 0.0f, 6.0f);
    EXPECT_NEAR(block.right, 600.0f, 6.0f);
    EXPECT_NEAR((block.top + block.bottom) / 2, 300.0f, 2.0f);
    ExpectBoundsHoldTheContours(*straight);

    // An arch: glyphs follow it in text order, the middle ones higher.
    a.baseline = {CBezierNode{{0, 300}, {0, 300}, {0, 0}, 0, 0},
                  CBezierNode{{600, 300}, {600, 0}, {600, 300}, 0, 0}};
    const auto arch = Build(a);
    const std::vector<CFRect> boxes = ModelGlyphBoxes(*arch);
    ASSERT_EQ(boxes.size(), 6u);
    for (size_t j = 1; j < boxes.size(); ++j)
        EXPECT_GT(Centre(boxes[j]).x, Centre(boxes[j - 1]).x) << j;
    EXPECT_LT(Centre(boxes[2]).y, Centre(boxes[0]).y - 50);
    EXPECT_LT(Centre(boxes[3]).y, Centre(boxes[5]).y - 50);
    ExpectBoundsHoldTheContours(*arch);
    ExpectInkOnTheContours(*arch);
}

// Inside the convex quadrilateral a, b, c, d (either winding), with slack.
bool InsideQuad(const CFPoint& p, const CFPoint* q, float slack) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const CFPoint e = q[(i + 1) % 4] - q[i];
        const float cross = e.x * (p.y - q[i].y) - e.y * (p.x - q[i].x);
        const float distance = cross / e.Length();
        if (std::fabs(distance) <= slack)
            continue;
        const int s = distance > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return true;
}

TEST(TextModel, CurveArrangementsPlaceEachGlyphInItsShare) {
    // A sloped straight path from (0, 100) to (600, 200): 6 glyphs, each in
    // its sixth of the path (pitch 0), or in the part of its sixth from half
    // to three quarters (pitch 24 with width 48).
    const float height = 48;
    for (int arrangement :
         {kArrangeTopCurve, kArrangeBottomCurve, kArrangeSymmetry, kArrangeTopBottom}) {
        for (float pitch : {0.0f, 24.0f}) {
            for (int reverse : {0, 1}) {
                CTextAttrib a = Attrib("Motion");
                a.arrangement = arrangement;
                a.pitch = pitch;
                a.reverseCharOrder = reverse;
                a.baseline = {CBezierNode{{0, 100}, {0, 100}, {200, 133.33333f}, 0, 0},
                              CBezierNode{{600, 200}, {400, 166.66667f}, {600, 200}, 0, 0}};
                const auto model = Build(a);
                const std::vector<const CTextShape*> glyphs = Glyphs(*model);
                ASSERT_EQ(glyphs.size(), 6u);
                for (size_t j = 0; j < 6; ++j) {
                    const float from = pitch == 0 ? 100.0f * j : 100.0f * j + 50;
                    const float to = pitch == 0 ? 100.0f * (j + 1) : 100.0f * j + 75;
                    const CFPoint A(from, 100 + from / 6), B(to, 100 + to / 6);
                    CFPoint quad[4];
                    switch (arrangement) {
                    case kArrangeTopCurve:
                        quad[0] = A, quad[1] = CFPoint(A.x, 200 + height),
                        quad[2] = CFPoint(B.x, 200 + height), quad[3] = B;
                        break;
                    case kArrangeBottomCurve:
                        quad[0] = CFPoint(A.x, 100 - height), quad[1] = A, quad[2] = B,
                        quad[3] = CFPoint(B.x, 100 - height);
                        break;
                    case kArrangeSymmetry:
                        quad[0] = CFPoint(A.x, 200 - A.y - height), quad[1] = A, quad[2] = B,
                        quad[3] = CFPoint(B.x, 200 - B.y - height);
                        break;
                    default:
                        quad[0] = CFPoint(A.x, A.y - height), quad[1] = A, quad[2] = B,
                        quad[3] = CFPoint(B.x, B.y - height);
                        break;
                    }
                    const CFRect box = GlyphBox(*glyphs[j]);
                    for (const auto& c : glyphs[j]->contours)
                        for (const CBezierNode& n : c->nodes)
                            EXPECT_TRUE(InsideQuad(n.anchor, quad, 1.0f))
                                << arrangement << " pitch " << pitch << " glyph " << j << " at "
                                << n.anchor.x << "," << n.anchor.y;
                    // Even the narrow i fills a good part of its share.
                    EXPECT_GT(box.Width(), (to - from) * 0.4f) << arrangement << " " << j;
                }
            }
        }
    }
}

TEST(TextModel, UnknownArrangementIsReportedOnce) {
    CCapturingReportSink sink;
    CTextAttrib a = Attrib("Motion");
    a.arrangement = 9;
    a.baseline = {Corner(0, 0), Corner(100, 0), Corner(200, 0)};
    const auto model = Build(a);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "error");
    EXPECT_EQ(Glyphs(*model).size(), 6u);
    EXPECT_FALSE(model->contours.empty());
}

// A text whose family is not installed here is drawn with another face:
// the user hears of it once for that family, and the name stays the
// text's. Families the system maps to a metric-compatible face (Arial to
// Liberation Sans) draw as meant and warn of nothing.
TEST(TextModel, AMissingFamilyIsNamedOnceWithItsStandIn) {
    struct Case {
        const char* family;
        bool warned;
    };
    const Case cases[] = {
        {"Arial", false},
        {"Times New Roman", false},
        {"liberation  SANS", false},
        {"Quorvane Missing Face 7261", true},
    };
    for (const Case& c : cases) {
        CCapturingReportSink sink;
        CTextAttrib a = Attrib("Motion");
        a.fontStyle.faceName = c.family;
        const auto model = Build(a);
        EXPECT_FALSE(model->contours.empty()) << c.family;
        EXPECT_EQ(model->GetTextAttrib().fontStyle.faceName, c.family);
        ASSERT_EQ(sink.entries.size(), c.warned ? 1u : 0u) << c.family;
        if (!c.warned)
            continue;
        const std::unique_ptr<CFont> fallback = CreateStyleFont(&a.fontStyle);
        ASSERT_TRUE(fallback);
        EXPECT_EQ(sink.entries[0].kind, ReportKind::Warning);
        EXPECT_EQ(sink.entries[0].text, std::string("The font \"") + c.family +
                                            "\" is not installed: the text is drawn with \"" +
                                            fallback->GetFamilyName() + "\".");
        // Typing on in the same text, or another text of that family, says
        // nothing more.
        a.text = "Motion picture";
        Build(a);
        EXPECT_EQ(sink.entries.size(), 1u) << c.family;
    }
}

TEST(TextModel, OutlineOfTheGlyphs) {
    const auto model = Build(Attrib("Motion\nab"));
    CFigureTextOutline outline(3);
    model->GetOutline(outline);
    size_t contours = 0;
    for (const CTextShape* g : Glyphs(*model))
        contours += size_t(g->GetRaster()->ContourCount());
    ASSERT_EQ(outline.size(), contours);
    ASSERT_EQ(outline.size(), model->contours.size());
    // Each segment closes on its contour's start, the model's first node.
    for (size_t i = 0; i < outline.size(); ++i) {
        ASSERT_FALSE(outline[i].empty());
        const CFPoint start = model->contours[i]->nodes[0].anchor;
        EXPECT_NEAR(outline[i].back().pos.x, start.x, 1e-3f) << i;
        EXPECT_NEAR(outline[i].back().pos.y, start.y, 1e-3f) << i;
    }
    // Made back into a shape it has the model's contours and extent.
    CShape shape;
    shape.CreateFromOutline(outline);
    EXPECT_EQ(shape.contours.size(), model->contours.size());
    const CFRect a = shape.GetControlBounds(), b = model->GetControlBounds();
    EXPECT_NEAR(a.left, b.left, 1e-3f);
    EXPECT_NEAR(a.bottom, b.bottom, 1e-3f);
}

TEST(TextModel, OffsetMovesContoursAndGlyphs) {
    const auto model = Build(Attrib("Mo"));
    const CFPoint node = model->contours[0]->nodes[0].anchor;
    const CFPoint glyphNode = Glyphs(*model)[1]->contours[0]->nodes[0].anchor;
    model->Offset(10, -20);
    EXPECT_EQ(model->contours[0]->nodes[0].anchor, node + CFPoint(10, -20));
    EXPECT_EQ(Glyphs(*model)[1]->contours[0]->nodes[0].anchor, glyphNode + CFPoint(10, -20));
}

TEST(TextModel, SymbolModeDoublesTheWidth) {
    CTextAttrib a = Attrib("W");
    const auto narrow = Build(a);
    a.symbolMode = 1;
    const auto wide = Build(a);
    EXPECT_NEAR(GlyphBox(*Glyphs(*wide)[0]).Width(), 2 * GlyphBox(*Glyphs(*narrow)[0]).Width(),
                0.01f);
    EXPECT_EQ(wide->GetTextAttrib().fontStyle.width, 48);
}

TEST(TextModel, RebuildReplacesEverything) {
    CTextModel model;
    model.SetTextAttrib(Attrib("Motion"));
    model.Rebuild();
    const size_t contours = model.contours.size();
    model.Rebuild();
    EXPECT_EQ(model.contours.size(), contours);
    model.SetTextAttrib(Attrib("o"));
    EXPECT_EQ(model.contours.size(), contours); // nothing until the rebuild
    model.Rebuild();
    EXPECT_EQ(model.contours.size(), 2u);
    EXPECT_EQ(model.GetLineCount(), 1);
    model.DeleteLines();
    EXPECT_EQ(model.GetLineCount(), 0);
    EXPECT_EQ(model.GetMaxLineLength(), 0);
}

TEST(TextModel, DecodesUtf8) {
    EXPECT_EQ(DecodeUtf8("a\xC3\xB6\xE4\xB8\xAD\xF0\x9F\x98\x80"),
              (std::u32string{U'a', 0xF6, 0x4E2D, 0x1F600}));
    // Malformed bytes stand for U+FFFD one by one.
    EXPECT_EQ(DecodeUtf8("\xC3"), std::u32string{0xFFFD});
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::u32string{0xFFFD, 0xFFFD}));
    EXPECT_EQ(DecodeUtf8("\xED\xA0\x80x"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD, U'x'}));
    EXPECT_EQ(DecodeUtf8("\xF4\x90\x80\x80"), std::u32string(4, 0xFFFD));
    EXPECT_EQ(DecodeUtf8(""), std::u32string());
}

} // namespace
