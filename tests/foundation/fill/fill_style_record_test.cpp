// The transfer record of a dragged fill: what is stored comes back the same,
// and bytes from outside that are not a whole record are refused with a
// message that names what was wrong, the target fill untouched.
#include "foundation/fill/fill_style.h"
#include "foundation/fill/fill_style_record.h"
#include "foundation/io/doc_version.h"
#include "test_support.h"
#include "test_textures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The placement mixes fractional, negative and flag values so that a field dropped or swapped in
// the record shows up. The cast relies on SetImageFile having just put a CImageFill into
// typedPart.
CFillStyle ImageFill() {
    CFillStyle fill;
    fill.kind = 2;
    fill.SetImageFile("Material/Bark.jpg");
    auto* image = static_cast<CImageFill*>(fill.typedPart.get());
    image->placement = CTexturePlacement{12.5f, -30.0f, 4.0f, 7.0f, 1, 0, 3};
    COffsetTexture::SetInto(fill.texture, 2.5f);
    return fill;
}

CFillStyle GradientFill() {
    CFillStyle fill;
    fill.kind = 1;
    CGradientFill gradient;
    gradient.stopCount = 3;
    gradient.colours[0] = 0xFF000000;
    gradient.colours[1] = 0x80FF0000;
    gradient.colours[2] = 0xFFFFFFFF;
    gradient.positions[1] = 0.25f;
    gradient.positions[2] = 1.0f;
    gradient.shapeKind = 1;
    fill.SetGradient(gradient);
    return fill;
}

CFillStyle ColourFill() {
    CFillStyle fill;
    fill.SetSolidColour(0x80FF0000);
    return fill;
}

TEST(FillStyleRecord, EveryKindComesBackTheSame) {
    const CFillStyle fills[] = {ColourFill(), GradientFill(), ImageFill()};
    for (const CFillStyle& fill : fills) {
        const std::vector<uint8_t> bytes = StoreFillStyleRecord(fill);
        CFillStyle read;
        std::string error;
        ASSERT_TRUE(ReadFillStyleRecord(bytes.data(), bytes.size(), read, error))
            << "kind " << fill.kind << ": " << error;
        EXPECT_TRUE(read.IsEqual(fill)) << "kind " << fill.kind;
        // Compared separately, as IsEqual leaves the colour out for image fills.
        EXPECT_EQ(read.colour, fill.colour);
        // Stricter than IsEqual, which passes over stored data such as the second gradient of a
        // pair: storing the read fill must give the same bytes.
        EXPECT_EQ(StoreFillStyleRecord(read), bytes) << "kind " << fill.kind << " stores alike";
    }
}

// Replaces the 4 bytes at offset with v, little-endian.
std::vector<uint8_t> WithWord(std::vector<uint8_t> bytes, size_t offset, uint32_t v) {
    // The bytes came in by value, so the caller's good record stays intact. The copy uses the
    // host's byte order, and offset + 4 must not pass the end.
    std::memcpy(bytes.data() + offset, &v, sizeof v);
    return bytes;
}

// Apart from the empty and the short input, each case changes one thing in the same good record,
// so the reason reported can be matched to its cause.
TEST(FillStyleRecord, OutsideBytesAreRefusedWithTheReason) {
    const std::vector<uint8_t> good = StoreFillStyleRecord(GradientFill());
    // After tag (4) and version (2): kind (4), colour (4), two part flags
    // (4 each), the typed part's flag (4) and kind (4), then the part's own
    // kind (4) and the first gradient's stop count (2).
    constexpr size_t kKindAt = 6;
    // 6 + 7 x 4 = 34, the low byte of the count.
    constexpr size_t kStopCountAt = 6 + 4 + 4 + 4 + 4 + 4 + 4 + 4;
    std::vector<uint8_t> manyStops = good;
    // Low byte first: 0x2C + 0x01 x 256 = 300, over the 256 stops the arrays hold.
    manyStops[kStopCountAt] = 0x2C; // 300 stops
    manyStops[kStopCountAt + 1] = 0x01;
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<uint8_t> newer = good;
    // The table below expects the text "version 63", so raising the program's version means
    // changing that text too. Patching only the low byte works while the number fits in one byte.
    newer[4] = uint8_t(kProgramDocumentVersion + 1);
    std::vector<uint8_t> versionZero = good;
    versionZero[4] = versionZero[5] = 0;
    std::vector<uint8_t> wrongTag = good;
    wrongTag[0] = 'X';
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "0 bytes"},
        {"short", {'Q', 'F', 'I'}, "3 bytes"},
        {"another format", wrongTag, "tag"},
        {"version 0", versionZero, "version 0"},
        {"a newer program's", newer, "version 63"},
        {"unknown fill kind", WithWord(good, kKindAt, 7), "fill kind 7"},
        {"negative fill kind", WithWord(good, kKindAt, 0xFFFFFFFF), "fill kind -1"},
        {"300 gradient stops", manyStops, "stop count 300"},
        {"a byte after the fill", trailing, "1 bytes after"},
    };
    for (const Case& c : cases) {
        // A solid fill, unlike the gradient in the bytes, so that a partial write into the target
        // would show in the IsEqual check below.
        CFillStyle target = ColourFill();
        std::string error;
        EXPECT_FALSE(ReadFillStyleRecord(c.bytes.data(), c.bytes.size(), target, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(target.IsEqual(ColourFill())) << c.name << ": the target is untouched";
    }
}

// Goes through shortened copies of each kind of record. Together with the trailing-byte case
// above, this holds the reader to the exact length of a record.
TEST(FillStyleRecord, EveryCutOfARecordIsRefused) {
    for (const CFillStyle& fill : {ColourFill(), GradientFill(), ImageFill()}) {
        ForEachTruncation(
            StoreFillStyleRecord(fill), [&](const std::vector<uint8_t>& cut, size_t size) {
                CFillStyle target;
                std::string error;
                EXPECT_FALSE(ReadFillStyleRecord(cut.data(), cut.size(), target, error))
                    << "kind " << fill.kind << " cut to " << size;
                EXPECT_FALSE(error.empty());
            });
    }
}

// The fuzz corpus (tests/fuzz/fill_record/): good records read and store
// again to the same bytes, and no cut of them reads; each hand-broken one
// fails one check.
TEST(FillStyleRecord, CorpusVerdicts) {
    const CCorpusCounts counts =
        ExpectCorpusVerdicts("fill_record", [](const CCorpusFile& file, std::string& error) {
            CFillStyle fill;
            const bool ok = ReadFillStyleRecord(file.bytes.data(), file.bytes.size(), fill, error);
            if (ok && file.IsGood()) {
                EXPECT_EQ(StoreFillStyleRecord(fill), file.bytes) << file.name;
                ForEachTruncation(file.bytes, [&](const std::vector<uint8_t>& cut, size_t size) {
                    CFillStyle partial;
                    std::string cutError;
                    EXPECT_FALSE(ReadFillStyleRecord(cut.data(), cut.size(), partial, cutError))
                        << file.name << " cut at " << size;
                });
            }
            // Good and broken files both go through the fuzz entry as well; ok is already settled,
            // so this call cannot change the verdict.
            FuzzFillStyleRecord(file.bytes.data(), file.bytes.size());
            return ok;
        });
    // Lower bounds: corpus files can be added without touching these lines, while an empty corpus
    // fails here instead of passing with nothing checked.
    EXPECT_GE(counts.good, 3);
    EXPECT_GE(counts.broken, 6);
}

TEST(FillStyleRecord, AnUnknownTextureIsRefused) {
    CFillStyle fill = ColourFill();
    // A name without a texture object: storing needs only the name, and it is the reader that
    // fails to find it.
    fill.texture.name = "No Such Texture";
    fill.texture.texture.reset();
    const std::vector<uint8_t> bytes = StoreFillStyleRecord(fill);
    CFillStyle target;
    std::string error;
    EXPECT_FALSE(ReadFillStyleRecord(bytes.data(), bytes.size(), target, error));
    EXPECT_NE(error.find("No Such Texture"), std::string::npos) << error;
}

} // namespace
