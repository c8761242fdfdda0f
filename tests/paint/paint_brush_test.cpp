/*
 * Pins down how a brush record is archived, and how it is interpolated, copied and prepared for
 * drawing. Expected bytes are built by hand with a small byte builder, or taken from the record's
 * own stored form, then compared with what storing and loading give. Loads depend on a document
 * version, so one test feeds an older layout while the others use the program's current one.
 * Damaged counts and unusable numbers are patched in, either in the bytes or in the record before
 * storing, and must make the load fail. The last test covers the curve table that the pressure
 * settings use.
 */
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "paint/paint_brush.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Little-endian byte builder for expected archive forms.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& I(int32_t v) {
        // Copies the four bytes in the host's own order, so the expected forms are little-endian
        // only when the tests run on a little-endian machine.
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        data.insert(data.end(), p, p + 4);
        return *this;
    }
    Bytes& U(uint32_t v) { return I(int32_t(v)); }
    Bytes& F(float v) {
        // Takes the float's exact bit pattern, so the comparison is bit for bit and has no
        // rounding tolerance.
        int32_t bits;
        std::memcpy(&bits, &v, 4);
        return I(bits);
    }
    Bytes& S(const std::string& s) { // short strings: one length byte
        // The cast keeps just the low eight bits of the length, so this builder suits only names
        // and paths short enough for the one-byte form.
        data.push_back(uint8_t(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    // The path sits between the amount and the scale. With the empty path written here a blend
    // takes 4 + 1 + 4 + 4 = 13 bytes.
    Bytes& Blend(float amount, float scale, int32_t mode) {
        return F(amount).S("").F(scale).I(mode);
    }
    // Two points, (0, y0) and (255, y1), between the count and a closing word: 24 bytes in all.
    // The damaged-count test relies on this size to find a table from the end of the record.
    Bytes& Table(float y0, float y1) { return I(2).F(0).F(y0).F(255).F(y1).I(0); }
};

std::vector<uint8_t> Store(CPaintBrush& record) {
    return StoreToBytes(record);
}

// Reports just success or failure. Tests that need the error text, or more data from the same
// stream, open their own archive instead.
bool Load(const std::vector<uint8_t>& bytes, CPaintBrush& record, uint16_t version) {
    return LoadFromBytes(bytes, record, version);
}

// The default record in the newest layout, field by field.
std::vector<uint8_t> DefaultRecordBytes() {
    // The damaged-count test patches this form by offset: seven four-byte words come before the
    // curve count, which puts it at byte 28. A field added or resized ahead of it moves that
    // offset.
    Bytes b;
    b.I(0).F(16).F(1).F(30).F(0).F(10).F(10); // shape, size, aspect, spacing, angle, transitions
    b.I(2).I(-1).F(0).F(255).F(255).F(0);     // curve count, tip id, two points
    b.I(0).I(0);                              // linear, track direction
    b.Blend(0.5f, 100, 1).Blend(50, 100, 1).Blend(50, 100, 1);
    b.I(0).I(1).F(0.5f).F(0.9f).S(""); // style, texture scale, distribute, density, name
    b.Table(0, 255).Table(0, 255);
    b.I(0).U(0xFF0000FF).I(0).I(0).I(0).S("NoEffect"); // solid blue paint, no parts
    return b.data;
}

TEST(PaintBrush, DefaultRecordArchivesByteExactly) {
    CPaintBrush brush;
    EXPECT_EQ(Store(brush), DefaultRecordBytes());
}

// The receiver starts with a different name, so a field that loading left alone would show up.
// Comparing the two stored forms covers the archived fields together, and a freshly read brush
// must have no dab yet.
TEST(PaintBrush, DefaultRecordReadsBackWithTheSameFields) {
    CPaintBrush written;
    written.name = "Brush_3";
    written.size = 40;
    written.style = CPaintBrush::kCharCoal;
    written.tone.path = "dots.tga";
    written.alphaSensitivity.points[1] = CFPoint(255, 100);
    written.paint.SetSolidColour(0xFF00FF00);
    CPaintBrush read;
    read.name = "old";
    ASSERT_TRUE(Load(Store(written), read, kProgramDocumentVersion));
    EXPECT_EQ(Store(read), Store(written));
    EXPECT_EQ(read.name, "Brush_3");
    EXPECT_EQ(read.GetDab(), nullptr);
}

// The file holds as many points as the count says, so reading must fill the slots below the count
// and leave the rest of the array as the receiver had it.
TEST(PaintBrush, WritesOnlyThePointsInUseAndKeepsTheRestOnRead) {
    CPaintBrush brush;
    brush.transparencyCount = 5;
    for (int i = 0; i < 5; ++i)
        brush.transparencyPoints[size_t(i)] = CFPoint(float(i * 60), float(255 - i * 60));
    // Five points instead of the default two add three pairs of floats, 3 x 8 = 24 bytes.
    const std::vector<uint8_t> bytes = Store(brush);
    EXPECT_EQ(bytes.size(), DefaultRecordBytes().size() + 3 * 8);

    CPaintBrush read;
    read.transparencyPoints[7] = CFPoint(1, 2);
    ASSERT_TRUE(Load(bytes, read, kProgramDocumentVersion));
    EXPECT_EQ(read.transparencyCount, 5);
    // The last point in use, from i = 4: x = 4 x 60 = 240 and y = 255 - 240 = 15.
    EXPECT_EQ(read.transparencyPoints[4], CFPoint(240, 15));
    // Slot 5 still has its constructed value, and slot 7 the mark set before the load.
    EXPECT_EQ(read.transparencyPoints[5], CFPoint(5 / 255.0f, 1.0f));
    EXPECT_EQ(read.transparencyPoints[7], CFPoint(1, 2));
}

// A version 44 record has no transitions, direction flag, material or tone textures, or pressure
// tables. Reading one of these by mistake would take bytes from the next field, so a known word is
// placed after the record to show that reading stopped exactly at its end.
TEST(PaintBrush, Version44RecordSkipsLaterFieldsAndStaysAligned) {
    Bytes b;
    b.I(1).F(20).F(0.5f).F(50).F(45); // no transitions before 45
    b.I(2).I(-1).F(0).F(200).F(255).F(0);
    b.I(1);                  // linear flag (from 43), no direction flag
    b.F(0.25f).S("tex.tga"); // shape texture: amount and path only
    b.I(2).I(0).F(0.3f).F(0.7f).S("Old");
    b.I(0).U(0xFFFF0000).I(0).I(0).I(0); // paint without a texture reference
    b.I(0x5EA1);                         // the next record's first word
    CPaintBrush read;
    CDocumentVersionScope scope(44);
    // The archive is opened here by hand because the word after the record has to come from the
    // same stream.
    CMemFile file(b.data.data(), b.data.size());
    CArchive ar(&file, CArchive::load);
    read.Serialize(ar);
    int32_t next = 0;
    ar >> next;
    ASSERT_TRUE(ar.IsOk());
    EXPECT_EQ(next, 0x5EA1);
    EXPECT_EQ(read.shape, 1);
    EXPECT_EQ(read.angle, 45.0f);
    // Fields that version 44 does not store keep the values the constructor gave them, here both
    // transitions at 10.
    EXPECT_EQ(read.endTransition, 10.0f);
    EXPECT_EQ(read.startTransition, 10.0f);
    EXPECT_EQ(read.transparencyLinear, 1);
    EXPECT_EQ(read.trackStrokeDirection, 0);
    EXPECT_EQ(read.shapeTexture.path, "tex.tga");
    EXPECT_EQ(read.shapeTexture.scale, 100.0f);
    EXPECT_EQ(read.materialTexture.amount, 50.0f);
    EXPECT_EQ(read.textureScale, 0);
    EXPECT_EQ(read.name, "Old");
    EXPECT_EQ(read.alphaSensitivity.points[1], CFPoint(255, 255));
    EXPECT_EQ(read.paint.colour, 0xFFFF0000u);
}

// A count read from a file decides how many points are read into a fixed array. Negative, one too
// many and the largest int must all fail the load, and the count left in the record must still fit
// the array of 256.
TEST(PaintBrush, DamagedPointCountsFailTheLoadCleanly) {
    struct Case {
        size_t offset; // of the count word in the default record
        int32_t count;
    } cases[] = {
        {28, 257}, {28, -1}, {28, 0x7FFFFFFF}, // transparency curve
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = DefaultRecordBytes();
        std::memcpy(&bytes[c.offset], &c.count, 4);
        CPaintBrush read;
        EXPECT_FALSE(Load(bytes, read, kProgramDocumentVersion)) << c.count;
        EXPECT_LE(read.transparencyCount, 256);
    }
    // A pressure table's count.
    CPaintBrush brush;
    std::vector<uint8_t> bytes = Store(brush);
    // Counts back from the end: the paint takes five words and the nine bytes of "NoEffect" with
    // its length, 29 in all, and the two tables take 48. That leaves the count word of the first
    // table.
    const size_t tableOffset = bytes.size() - (5 * 4 + 9) - 2 * 24;
    // Checks that the offset really lands on a count of 2 before overwriting it, so a layout
    // change fails here rather than damaging some other field.
    ASSERT_EQ(bytes[tableOffset], 2);
    const int32_t huge = 1000;
    std::memcpy(&bytes[tableOffset], &huge, 4);
    CPaintBrush read;
    EXPECT_FALSE(Load(bytes, read, kProgramDocumentVersion));
    EXPECT_LE(read.alphaSensitivity.count, 256);
}

// Numbers the dab engine cannot draw with (not finite, a tip larger than any
// picture, a squash, density or hair spread beyond the editor's ranges)
// fail the load and name the field; the edges of those ranges still read.
TEST(PaintBrush, SettingsNoDabCanBeMadeFromFailTheLoadNamingTheField) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* field;
        std::function<void(CPaintBrush&)> set;
    };
    const Case refused[] = {
        {"size", [](CPaintBrush& b) { b.size = kNaN; }},
        {"size", [](CPaintBrush& b) { b.size = 1e9f; }},
        {"size", [](CPaintBrush& b) { b.size = -5000.0f; }},
        {"aspect", [](CPaintBrush& b) { b.aspect = 1e7f; }},
        {"aspect", [](CPaintBrush& b) { b.aspect = -kInf; }},
        {"angle", [](CPaintBrush& b) { b.angle = kNaN; }},
        {"spacing", [](CPaintBrush& b) { b.spacing = kInf; }},
        {"end transition", [](CPaintBrush& b) { b.endTransition = kNaN; }},
        {"start transition", [](CPaintBrush& b) { b.startTransition = -kInf; }},
        {"density", [](CPaintBrush& b) { b.density = 1e6f; }},
        {"density", [](CPaintBrush& b) { b.density = -0.5f; }},
        {"distribute", [](CPaintBrush& b) { b.distribute = 5.0f; }},
        {"distribute", [](CPaintBrush& b) { b.distribute = kNaN; }},
        {"transparency curve", [](CPaintBrush& b) { b.transparencyPoints[1].y = kNaN; }},
        {"alpha sensitivity", [](CPaintBrush& b) { b.alphaSensitivity.points[0].x = kInf; }},
        {"size sensitivity", [](CPaintBrush& b) { b.sizeSensitivity.points[1].y = kNaN; }},
    };
    for (const Case& c : refused) {
        CPaintBrush brush;
        c.set(brush);
        const std::vector<uint8_t> bytes = Store(brush);
        CDocumentVersionScope scope(kProgramDocumentVersion);
        CMemFile file(bytes.data(), bytes.size());
        // Opened by hand because the check needs the archive's error text, which must contain the
        // field's name.
        CArchive ar(&file, CArchive::load);
        CPaintBrush read;
        read.Serialize(ar);
        EXPECT_FALSE(ar.IsOk()) << c.field;
        EXPECT_NE(ar.Error().find(c.field), std::string::npos) << c.field << ": " << ar.Error();
    }
    // Values that must still load, among them both ends of density and distribute, a size of zero
    // and of 4096, and an angle beyond a full turn. Storing them again must give the same bytes,
    // so they may not be clamped on the way in.
    const Case kept[] = {
        {"size", [](CPaintBrush& b) { b.size = 4096.0f; }},
        {"size", [](CPaintBrush& b) { b.size = 0.0f; }},
        {"aspect", [](CPaintBrush& b) { b.aspect = 0.0f; }},
        {"angle", [](CPaintBrush& b) { b.angle = -720.0f; }},
        {"spacing", [](CPaintBrush& b) { b.spacing = 1e6f; }},
        {"density", [](CPaintBrush& b) { b.density = 0.0f; }},
        {"density", [](CPaintBrush& b) { b.density = 1.0f; }},
        {"distribute", [](CPaintBrush& b) { b.distribute = 0.0f; }},
        {"distribute", [](CPaintBrush& b) { b.distribute = 1.0f; }},
    };
    for (const Case& c : kept) {
        CPaintBrush brush;
        c.set(brush);
        const std::vector<uint8_t> bytes = Store(brush);
        CPaintBrush read;
        EXPECT_TRUE(Load(bytes, read, kProgramDocumentVersion)) << c.field;
        EXPECT_EQ(Store(read), bytes) << c.field;
    }
}

// A brush with every setting away from its default stores, reads back and
// stores again to the very same bytes, whatever its paint.
TEST(PaintBrush, EditedRecordsRoundTripByteForByte) {
    auto edited = [] {
        CPaintBrush b;
        b.shape = 1, b.size = 37.5f, b.aspect = 0.25f, b.angle = 123.0f, b.spacing = 750.0f;
        b.endTransition = 3.0f, b.startTransition = 97.0f;
        b.transparencyCount = 5;
        for (int i = 0; i < 5; ++i)
            b.transparencyPoints[size_t(i)] = CFPoint(float(i) * 60.0f, 250.0f - float(i) * 41.0f);
        b.transparencyLinear = 1, b.trackStrokeDirection = 1, b.tipResourceId = 7;
        b.shapeTexture.path = "Stone.bmp", b.shapeTexture.amount = 0.75f;
        b.materialTexture.path = "/data/Material/Wood.png", b.materialTexture.scale = 250.0f;
        b.tone.path = "Dots.gif", b.tone.mode = 0, b.tone.amount = 12.5f;
        b.textureScale = 0, b.style = CPaintBrush::kCrayon, b.distribute = 0.3f, b.density = 0.05f;
        b.name = "Brush_12 with a long name that needs more than one byte of length, "
                 "so many words that its length passes a single byte of the string form "
                 "and the archive writes it in its longer form instead, like this one here";
        b.alphaSensitivity.count = 3;
        b.alphaSensitivity.points[2] = CFPoint(255, 30);
        b.alphaSensitivity.linear = 1;
        b.sizeSensitivity.Invert();
        return b;
    };
    // Three copies that differ in paint alone: the first keeps the solid colour, the second gets a
    // gradient and the third an image file.
    std::vector<CPaintBrush> brushes(3, edited());
    CGradientFill gradient;
    gradient.colours[0] = 0xFF112233;
    brushes[1].paint.kind = 1;
    brushes[1].paint.SetGradient(gradient);
    brushes[2].paint.kind = 2;
    brushes[2].paint.SetImageFile("Sky.png");
    for (CPaintBrush& brush : brushes) {
        const std::vector<uint8_t> bytes = Store(brush);
        CPaintBrush read;
        ASSERT_TRUE(Load(bytes, read, kProgramDocumentVersion)) << brush.paint.kind;
        EXPECT_EQ(read.name, brush.name);
        EXPECT_EQ(read.transparencyCount, 5);
        // Comparing the second stored form with the first also catches fields that have no check
        // of their own here.
        EXPECT_EQ(Store(read), bytes) << brush.paint.kind;
    }
}

TEST(PaintBrush, InterpolatesNumbersAndPaintAndMatchingCurvesOnly) {
    CPaintBrush a, b;
    a.size = 10, b.size = 30;
    a.density = 0.2f, b.density = 0.6f;
    a.paint.SetSolidColour(0xFF000000);
    b.paint.SetSolidColour(0xFFFF0000);
    b.transparencyPoints[0] = CFPoint(0, 155);
    CPaintBrush out;
    // A quarter of the way from a to b: size 10 + 0.25 x 20 = 15, density 0.2 + 0.25 x 0.4 = 0.3,
    // and the first curve point's y 255 - 0.25 x 100 = 230.
    out.Interpolate(a, b, 0.25f);
    EXPECT_FLOAT_EQ(out.size, 15.0f);
    EXPECT_FLOAT_EQ(out.density, 0.3f);
    EXPECT_EQ(out.paint.colour, 0xFF3F0000u); // 255 x 0.25 truncated
    EXPECT_FLOAT_EQ(out.transparencyPoints[0].y, 230.0f);

    // With two points against three there is no pairing to interpolate, so the receiver's own
    // curve must stay while plain numbers such as size still move.
    b.transparencyCount = 3;
    CPaintBrush kept;
    kept.transparencyPoints[0] = CFPoint(9, 9);
    kept.Interpolate(a, b, 0.5f);
    EXPECT_EQ(kept.transparencyPoints[0], CFPoint(9, 9));
    EXPECT_FLOAT_EQ(kept.size, 20.0f);
}

// CopySettings takes over size and name but not the paint, whereas plain assignment replaces the
// paint too.
TEST(PaintBrush, CopySettingsKeepsTheReceiversPaint) {
    CPaintBrush library, tool;
    library.paint.SetSolidColour(0xFFFF0000);
    library.size = 48;
    library.name = "Red";
    tool.paint.SetSolidColour(0xFF00FF00);
    tool.CopySettings(library);
    EXPECT_EQ(tool.paint.colour, 0xFF00FF00u);
    EXPECT_EQ(tool.size, 48.0f);
    EXPECT_EQ(tool.name, "Red");
    tool = library;
    EXPECT_EQ(tool.paint.colour, 0xFFFF0000u);
}

// The target's dab was made for its old settings, so it must be gone after assignment. The source
// was never prepared and has none to offer.
TEST(PaintBrush, CopyDropsTheTargetsCaches) {
    CPaintBrush source, target;
    target.PrepareDab();
    ASSERT_NE(target.GetDab(), nullptr);
    target = source;
    EXPECT_EQ(target.GetDab(), nullptr);
    EXPECT_EQ(target.GetStampImage(), nullptr);
}

TEST(BrushCurveTable, EditsAndEvaluatesInPercent) {
    CBrushCurveTable table;
    table.linear = 1;
    table.Rebuild();
    EXPECT_NEAR(table.Evaluate(50), 50.0f, 1e-4);
    table.Reverse();
    // Each edit of the points is followed by a rebuild before evaluating. The reversed line falls
    // from 100 to 0 percent, so an input of 25 gives 75.
    table.Rebuild();
    EXPECT_NEAR(table.Evaluate(25), 75.0f, 1e-4);
    // Inverting replaces y by 255 - y, which takes the reversed first point from 255 to 0. It also
    // covers slots beyond the count.
    table.Invert();
    EXPECT_EQ(table.points[0], CFPoint(0, 0));
    EXPECT_EQ(table.points[2].y, 254.0f); // beyond the count: 255 - 1
    table.Reset();
    EXPECT_EQ(table.count, 2);
    EXPECT_EQ(table.points[1], CFPoint(255, 255));
}

} // namespace
