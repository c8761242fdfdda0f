#include "foundation/geometry/bezier_curve.h"
#include "foundation/text/glyph_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>

#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Record {
    uint16_t type;
    std::vector<CFPoint> points;
};

struct Contour {
    CFPoint start;
    std::vector<Record> records;
};

// Parses an outline polygon block, failing the test on a malformed one.
Contour Parse(const std::vector<uint8_t>& block) {
    Contour c{};
    EXPECT_GE(block.size(), 12u);
    int32_t size = 0;
    std::memcpy(&size, block.data(), 4);
    EXPECT_EQ(size_t(size), block.size());
    std::memcpy(&c.start, block.data() + 4, 8);
    size_t at = 12;
    while (at + 4 <= block.size()) {
        Record r{};
        uint16_t count = 0;
        std::memcpy(&r.type, block.data() + at, 2);
        std::memcpy(&count, block.data() + at + 2, 2);
        at += 4;
        EXPECT_LE(at + 8 * size_t(count), block.size());
        r.points.resize(count);
        std::memcpy(r.points.data(), block.data() + at, 8 * size_t(count));
        at += 8 * size_t(count);
        c.records.push_back(r);
    }
    EXPECT_EQ(at, block.size());
    return c;
}

std::vector<CFPoint> AllPoints(const CGlyphOutline& g) {
    std::vector<CFPoint> out;
    for (const auto& block : g.contours) {
        const Contour c = Parse(block);
        out.push_back(c.start);
        for (const Record& r : c.records)
            out.insert(out.end(), r.points.begin(), r.points.end());
    }
    return out;
}

CFRect Box(const CGlyphOutline& g) {
    const std::vector<CFPoint> points = AllPoints(g);
    EXPECT_FALSE(points.empty());
    return BoundingRectOfPoints(points.data(), int(points.size()));
}

std::unique_ptr<CFont> Font(const std::string& face, int height, int width = 0,
                            int weight = FW_MEDIUM, int italic = 0) {
    LOGFONT lf;
    lf.lfFaceName = face;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = weight;
    lf.lfItalic = uint8_t(italic);
    std::unique_ptr<CFont> font = CFont::CreateFontIndirect(lf);
    EXPECT_TRUE(font) << face;
    return font;
}

CGlyphOutline Glyph(const CFont& font, char32_t code, int turned = 0) {
    CGlyphOutline g;
    EXPECT_TRUE(font.GetGlyphOutline(code, turned, g)) << uint32_t(code);
    return g;
}

TEST(GlyphFont, FamiliesResolveToMetricCompatibleFaces) {
    struct Case {
        const char* request;
        const char* family;
    };
    const Case cases[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Liberation Mono", "Liberation Mono"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Font(c.request, -40)->GetFamilyName(), c.family) << c.request;
        EXPECT_FALSE(Font(c.request, -40)->IsFamilySubstituted()) << c.request;
    }
    // Unknown names take fontconfig's default, as an empty name does, and
    // say that they stand in.
    EXPECT_EQ(Font("No Such Family 1234", -40)->GetFamilyName(), Font("", -40)->GetFamilyName());
    EXPECT_TRUE(Font("No Such Family 1234", -40)->IsFamilySubstituted());
    EXPECT_FALSE(Font("", -40)->IsFamilySubstituted());
}

TEST(GlyphFont, HeightsSizeTheEmOrTheCell) {
    const auto em = Font("Arial", -144);
    // Arial's cell is 1854 + 434 units of a 2048-unit em.
    EXPECT_EQ(em->GetAscent(), 130);
    EXPECT_EQ(em->GetDescent(), 31);
    const auto cell = Font("Arial", em->GetAscent() + em->GetDescent());
    EXPECT_NEAR(Glyph(*cell, 'H').advance, Glyph(*em, 'H').advance, 0.2f);
    // The capital H stands on the baseline, its top at the cap height
    // (1409 units) above it.
    const CFRect box = Box(Glyph(*em, 'H'));
    EXPECT_NEAR(box.bottom, 0.0f, 0.01f);
    EXPECT_NEAR(box.top, -1409.0f * 144 / 2048, 0.01f);
}

// The width a request asks for is the average of the face's lower-case
// letters and space, weighted as the platform's fonts count it; Arial's
// comes to 904 of 2048 units, whatever average its substitute stores.
TEST(GlyphFont, AverageWidthIsTheWeightedLowerCaseAdvance) {
    const auto natural = Font("Arial", -2048);
    const auto asked = Font("Arial", -2048, 904);
    EXPECT_NEAR(Glyph(*asked, U'M').advance, Glyph(*natural, U'M').advance, 0.5f);
    EXPECT_NEAR(Glyph(*asked, U'M').advance, 1706.0f, 0.5f);
}

TEST(GlyphFont, WidthStretchesAcross) {
    const auto natural = Font("Arial", -144);
    const auto narrow = Font("Arial", -144, 36);
    const auto wide = Font("Arial", -144, 144);
    EXPECT_FLOAT_EQ(narrow->GetAverageWidth(), 36.0f);
    EXPECT_FLOAT_EQ(wide->GetAverageWidth(), 144.0f);
    for (char32_t code : {U'M', U'i', U'w'}) {
        const CGlyphOutline a = Glyph(*narrow, code), b = Glyph(*wide, code);
        EXPECT_NEAR(b.advance / a.advance, 4.0f, 1e-4f);
        const CFRect boxA = Box(a), boxB = Box(b);
        EXPECT_NEAR(boxB.Width() / boxA.Width(), 4.0f, 1e-3f);
        // Heights stay.
        EXPECT_FLOAT_EQ(boxA.top, boxB.top);
        EXPECT_FLOAT_EQ(boxA.bottom, boxB.bottom);
        EXPECT_LT(a.advance, Glyph(*natural, code).advance);
    }
}

TEST(GlyphFont, OutlinesAreClosedQuadraticContours) {
    struct Case {
        const char* face;
        char32_t code;
        size_t contours;
    };
    const Case cases[] = {
        {"Arial", U'O', 2}, {"Arial", U'l', 1},       {"Arial", U'B', 3},
        {"Arial", U'i', 2}, {"Nimbus Sans", U'O', 2}, {"Nimbus Sans", U'8', 3},
    };
    for (const Case& c : cases) {
        const auto font = Font(c.face, -100);
        const CGlyphOutline g = Glyph(*font, c.code);
        EXPECT_EQ(g.contours.size(), c.contours) << c.face << " " << char(c.code);
        for (const auto& block : g.contours) {
            const Contour contour = Parse(block);
            ASSERT_FALSE(contour.records.empty());
            for (const Record& r : contour.records) {
                EXPECT_TRUE(r.type == 1 || r.type == 2) << r.type;
                EXPECT_GE(r.points.size(), r.type == 2 ? 2u : 1u);
            }
        }
    }
}

// CFF faces hold cubic outlines; they arrive as quadratic splines.
TEST(GlyphFont, CubicFacesArriveAsQuadratics) {
    const auto font = Font("Nimbus Sans", -200);
    ASSERT_EQ(font->GetFamilyName(), "Nimbus Sans") << "fonts-urw-base35 is needed";
    const CGlyphOutline g = Glyph(*font, U'O');
    size_t splines = 0;
    for (const auto& block : g.contours) {
        for (const Record& r : Parse(block).records)
            splines += r.type == 2;
    }
    EXPECT_GT(splines, 8u);
    const CFRect box = Box(g);
    EXPECT_GT(box.Width(), 100.0f);
    EXPECT_LT(box.top, -130.0f);
}

// Distance from p to the cubic: the nearest of a dense sampling, refined by
// a ternary search between its neighbours.
float DistanceToCubic(const CFPoint* cubic, const CFPoint& p) {
    constexpr int kSamples = 400;
    int best = 0;
    float bestDistance = 1e30f;
    for (int i = 0; i <= kSamples; ++i) {
        const float d = FPointDistance(p, BezierPointAt(cubic, float(i) / kSamples));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    double lo = std::max(0, best - 1) / double(kSamples);
    double hi = std::min(kSamples, best + 1) / double(kSamples);
    for (int step = 0; step < 60; ++step) {
        const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        if (FPointDistance(p, BezierPointAt(cubic, float(a))) <
            FPointDistance(p, BezierPointAt(cubic, float(b))))
            hi = b;
        else
            lo = a;
    }
    return std::min(bestDistance, FPointDistance(p, BezierPointAt(cubic, float(lo))));
}

// Largest distance from points of the quadratic pieces to the cubic.
float LargestDeviation(const CFPoint* cubic, const std::vector<CFPoint>& pieces) {
    float worst = 0;
    CFPoint from = cubic[0];
    for (size_t k = 0; k + 1 < pieces.size(); k += 2) {
        const CFPoint q = pieces[k], to = pieces[k + 1];
        for (int i = 0; i <= 16; ++i) {
            const float t = float(i) / 16;
            const CFPoint p = from * ((1 - t) * (1 - t)) + q * (2 * t * (1 - t)) + to * (t * t);
            worst = std::max(worst, DistanceToCubic(cubic, p));
        }
        from = to;
    }
    return worst;
}

TEST(GlyphFont, CubicsBecomeQuadraticsWithinTolerance) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> coordinate(-300.0f, 300.0f);
    for (int n = 0; n < 12; ++n) {
        CFPoint cubic[4];
        for (CFPoint& p : cubic)
            p = CFPoint(coordinate(random), coordinate(random));
        for (float tolerance : {0.1f, 0.5f}) {
            std::vector<CFPoint> pieces;
            AppendCubicAsQuadratics(cubic, tolerance, pieces);
            ASSERT_EQ(pieces.size() % 2, 0u);
            ASSERT_FALSE(pieces.empty());
            EXPECT_EQ(pieces.back(), cubic[3]);
            EXPECT_LE(LargestDeviation(cubic, pieces), tolerance + 0.005f) << "seed case " << n;
        }
    }
    // A cubic that is a quadratic in disguise needs one piece.
    const CFPoint q0(0, 0), q1(50, 100), q2(100, 0);
    const CFPoint raised[4] = {q0, q0 + (q1 - q0) * (2.0f / 3), q2 + (q1 - q2) * (2.0f / 3), q2};
    std::vector<CFPoint> pieces;
    AppendCubicAsQuadratics(raised, 0.1f, pieces);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0].x, 50.0f, 1e-3f);
    EXPECT_NEAR(pieces[0].y, 100.0f, 1e-3f);
}

TEST(GlyphFont, GlyphsWithoutContoursKeepTheirWidths) {
    const auto font = Font("Arial", -144);
    const CGlyphOutline space = Glyph(*font, U' ');
    EXPECT_TRUE(space.contours.empty());
    // Arial's space advances 569 units.
    EXPECT_NEAR(space.advance, 569.0f * 144 / 2048, 1e-3f);
    EXPECT_NEAR(space.abcA + space.abcB + space.abcC, space.advance, 1e-3f);
    const CGlyphOutline h = Glyph(*font, U'H');
    EXPECT_NEAR(h.abcA + h.abcB + h.abcC, h.advance, 1e-3f);
    EXPECT_GT(h.abcA, 0.0f);
    EXPECT_NEAR(h.abcB, Box(h).Width(), 1e-3f);
}

void Put16(std::string& s, uint32_t v) {
    s += char((v >> 8) & 0xFF);
    s += char(v & 0xFF);
}

void Put32(std::string& s, uint32_t v) {
    Put16(s, v >> 16);
    Put16(s, v);
}

// A copy of the TrueType face whose characters 0x20 to 0x7E are reached
// only through the Microsoft Symbol encoding (codes 0xF020 to 0xF07E), as in
// the platform's symbol faces, under its own family name. Empty when the
// face cannot be read.
std::string SymbolOnlyFace(const std::string& path, const std::string& family) {
    std::ifstream in(path, std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto get = [&font](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = v << 8 | uint8_t(font.at(at + size_t(i)));
        return v;
    };
    if (font.size() < 12)
        return {};
    std::map<std::string, std::string> tables;
    for (uint32_t i = 0; i < get(4, 2); ++i) {
        const size_t entry = 12 + 16 * size_t(i);
        tables[font.substr(entry, 4)] = font.substr(get(entry + 8, 4), get(entry + 12, 4));
    }
    // The glyphs the face gives the characters.
    std::vector<uint32_t> glyphs;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return {};
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        for (char32_t c = 0x20; c <= 0x7E; ++c)
            glyphs.push_back(FT_Get_Char_Index(face, c));
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    if (glyphs.empty())
        return {};

    // cmap: one (3, 0) subtable of format 4, a segment through the glyph
    // array and the closing one.
    std::string map;
    Put16(map, 4);
    Put16(map, uint32_t(16 + 4 * 4 + 2 * glyphs.size()));
    Put16(map, 0);
    Put16(map, 4); // two segments
    Put16(map, 4);
    Put16(map, 1);
    Put16(map, 0);
    Put16(map, 0xF07E);
    Put16(map, 0xFFFF);
    Put16(map, 0);
    Put16(map, 0xF020);
    Put16(map, 0xFFFF);
    Put16(map, 0);
    Put16(map, 1);
    Put16(map, 4); // from its own place to the glyph array
    Put16(map, 0);
    for (const uint32_t g : glyphs)
        Put16(map, g);
    std::string& cmap = tables["cmap"];
    cmap.clear();
    Put16(cmap, 0);
    Put16(cmap, 1);
    Put16(cmap, 3);
    Put16(cmap, 0);
    Put32(cmap, 12);
    cmap += map;

    // name: family, style, full name and PostScript name.
    const std::pair<int, std::string> names[] = {
        {1, family}, {2, "Regular"}, {4, family}, {6, "QuorvaneSymbolTest"}};
    std::string records, strings;
    for (const auto& [id, text] : names) {
        std::string wide;
        for (const char c : text)
            Put16(wide, uint8_t(c));
        for (const uint32_t v :
             {3u, 1u, 0x409u, uint32_t(id), uint32_t(wide.size()), uint32_t(strings.size())})
            Put16(records, v);
        strings += wide;
    }
    std::string& name = tables["name"];
    name.clear();
    Put16(name, 0);
    Put16(name, uint32_t(std::size(names)));
    Put16(name, uint32_t(6 + records.size()));
    name += records + strings;

    std::string out;
    Put32(out, 0x00010000);
    Put16(out, uint32_t(tables.size()));
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    std::string data;
    const size_t first = 12 + 16 * tables.size();
    for (const auto& [tag, bytes] : tables) {
        out += tag;
        Put32(out, 0);
        Put32(out, uint32_t(first + data.size()));
        Put32(out, uint32_t(bytes.size()));
        data += bytes;
        data.append((4 - data.size() % 4) % 4, '\0');
    }
    return out + data;
}

// A face written to the temporary folder and known to fontconfig while the
// object lives; the other tests see the installed faces only.
struct CAppFace {
    CAppFace(const std::string& bytes, const std::string& name)
        : path(::testing::TempDir() + name) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
        }
        ok = FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()));
    }
    ~CAppFace() {
        FcConfigAppFontClear(nullptr);
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    CAppFace(const CAppFace&) = delete;
    CAppFace& operator=(const CAppFace&) = delete;
    std::string path;
    bool ok = false;
};

// A symbol face has no Unicode charmap, and FreeType selects none for it: its
// characters are reached through its symbol encoding, as the platform does
// for Wingdings, Webdings and Symbol, and draw the face's own glyphs.
TEST(GlyphFont, SymbolFacesDrawTheirOwnGlyphs) {
    const std::string source = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    if (!std::filesystem::exists(source))
        GTEST_SKIP() << source << " is not installed";
    const std::string family = "Quorvane Symbol Test";
    const std::string bytes = SymbolOnlyFace(source, family);
    ASSERT_FALSE(bytes.empty());
    const CAppFace added(bytes, "quorvane_symbol_test.ttf");
    ASSERT_TRUE(added.ok);
    std::unique_ptr<CFont> symbols = Font(family, -100);
    std::unique_ptr<CFont> plain = Font("Liberation Sans", -100);
    ASSERT_TRUE(symbols && plain);
    EXPECT_EQ(symbols->GetFamilyName(), family);
    for (const char32_t c : {U'A', U'g', U'&', U'~'}) {
        const CGlyphOutline ours = Glyph(*symbols, c), theirs = Glyph(*plain, c);
        EXPECT_EQ(ours.contours.size(), theirs.contours.size()) << uint32_t(c);
        EXPECT_TRUE(ours.contours == theirs.contours) << "the outline of " << uint32_t(c);
        EXPECT_FLOAT_EQ(ours.advance, theirs.advance) << uint32_t(c);
    }
    // The symbol codes themselves reach the same glyphs.
    EXPECT_TRUE(Glyph(*symbols, 0xF041).contours == Glyph(*plain, U'A').contours);
}

// fontconfig finds a family whatever the case of its letters, accented
// ones too: a face found by its own name in other letters is the family
// itself, not a stand-in.
TEST(GlyphFont, AFamilyNamedInOtherCaseIsNotAStandIn) {
    const std::string source = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    if (!std::filesystem::exists(source))
        GTEST_SKIP() << source << " is not installed";
    // The name table takes Latin-1: "Quorvane Été Test".
    const std::string bytes = SymbolOnlyFace(source, "Quorvane \xC9t\xC9 Test");
    ASSERT_FALSE(bytes.empty());
    const CAppFace added(bytes, "quorvane_accent_test.ttf");
    ASSERT_TRUE(added.ok);
    const std::string family = "Quorvane \xC3\x89t\xC3\x89 Test"; // UTF-8
    for (const std::string& request : {family, std::string("quorvane \xC3\xA9t\xC3\xA9 test"),
                                       std::string("QUORVANE\xC3\x89T\xC3\x89TEST")}) {
        const std::unique_ptr<CFont> font = Font(request, -40);
        ASSERT_TRUE(font) << request;
        EXPECT_EQ(font->GetFamilyName(), family) << request;
        EXPECT_FALSE(font->IsFamilySubstituted()) << request;
    }
}

TEST(GlyphFont, MissingStylesAreSynthesised) {
    struct Case {
        const char* face;
        int weight;
        int italic;
        bool bold;
        bool oblique;
    };
    const Case cases[] = {
        {"Arial", FW_MEDIUM, 0, false, false},  {"Arial", FW_HEAVY, 0, false, false},
        {"Arial", FW_MEDIUM, 1, false, false},  {"D050000L", FW_MEDIUM, 0, false, false},
        {"D050000L", FW_HEAVY, 0, true, false}, {"D050000L", FW_MEDIUM, 1, false, true},
        {"D050000L", FW_HEAVY, 1, true, true},
    };
    for (const Case& c : cases) {
        const auto font = Font(c.face, -100, 0, c.weight, c.italic);
        EXPECT_EQ(font->IsBoldSynthesised(), c.bold) << c.face << " " << c.weight;
        EXPECT_EQ(font->IsItalicSynthesised(), c.oblique) << c.face << " " << c.italic;
    }
    // Arial's own bold face is wider than its regular one.
    EXPECT_GT(Glyph(*Font("Arial", -100, 0, FW_HEAVY), 'n').advance,
              Glyph(*Font("Arial", -100), 'n').advance);

    // Synthetic bold grows the glyph and its advance by a 24th of the em;
    // synthetic italic slants it: the top moves right, the baseline stays.
    const char32_t dingbat = U'H'; // a symbol face: the code picks a dingbat
    const auto plain = Font("D050000L", -240);
    ASSERT_EQ(plain->GetFamilyName(), "D050000L") << "fonts-urw-base35 is needed";
    const CGlyphOutline g = Glyph(*plain, dingbat);
    const CGlyphOutline bold = Glyph(*Font("D050000L", -240, 0, FW_HEAVY), dingbat);
    EXPECT_NEAR(bold.advance - g.advance, 10.0f, 0.2f);
    // Sharp corners grow further than the stroke weight (mitred joins).
    EXPECT_GE(Box(bold).Width() - Box(g).Width(), 9.5f);
    const CGlyphOutline slanted = Glyph(*Font("D050000L", -240, 0, FW_MEDIUM, 1), dingbat);
    const std::vector<CFPoint> a = AllPoints(g), b = AllPoints(slanted);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(b[i].x, a[i].x - 0.2f * a[i].y, 1e-3f);
        EXPECT_FLOAT_EQ(b[i].y, a[i].y);
    }
}

TEST(GlyphFont, TurnedGlyphsLieOnTheirSide) {
    const auto font = Font("Arial", -100);
    for (char32_t code : {U'L', U'g', U'O'}) {
        const std::vector<CFPoint> upright = AllPoints(Glyph(*font, code));
        const std::vector<CFPoint> turned = AllPoints(Glyph(*font, code, 1));
        ASSERT_EQ(upright.size(), turned.size());
        for (size_t i = 0; i < upright.size(); ++i) {
            EXPECT_FLOAT_EQ(turned[i].x, -upright[i].y);
            EXPECT_FLOAT_EQ(turned[i].y, upright[i].x);
        }
    }
}

TEST(GlyphFont, CacheKeepsSizesAndStylesApart) {
    ClearGlyphCache();
    ASSERT_TRUE(IsGlyphCacheEnabled());
    const auto small = Font("Arial", -20), large = Font("Arial", -80);
    const auto bold = Font("Arial", -20, 0, FW_HEAVY);
    const std::vector<CFPoint> s1 = AllPoints(Glyph(*small, 'R'));
    const std::vector<CFPoint> l1 = AllPoints(Glyph(*large, 'R'));
    const std::vector<CFPoint> b1 = AllPoints(Glyph(*bold, 'R'));
    ASSERT_EQ(s1.size(), l1.size());
    for (size_t i = 0; i < s1.size(); ++i)
        EXPECT_FLOAT_EQ(l1[i].x, s1[i].x * 4);
    EXPECT_NE(b1, s1);
    // Served again from the cache, and the same without it.
    EXPECT_EQ(AllPoints(Glyph(*small, 'R')), s1);
    SetGlyphCacheEnabled(false);
    EXPECT_EQ(AllPoints(Glyph(*small, 'R')), s1);
    EXPECT_EQ(AllPoints(Glyph(*large, 'R')), l1);
    SetGlyphCacheEnabled(true);
}

} // namespace
