// The transitions: registration and streams, the wipe table's worked
// values, the masks of Wipe and Color Wipe, Dissolve's scatter, Crack's
// pieces and Ripple's replayed simulation.
#include "builtins/builtins.h"
#include "effect_pass.h"
#include "effects/core/effect_registry.h"
#include "foundation/imagefile/image_file_reader.h"
#include "imagefx/dissolve_crack_transitions.h"
#include "imagefx/ripple_effect.h"
#include "imagefx/wipe_transitions.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

namespace {

class Transitions : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
};

TEST_F(Transitions, EachRegistersWithItsNameAndKeepsTheSourceSizeButCrack) {
    const struct {
        int id;
        const char* name;
    } effects[] = {
        {101, "Wipe"}, {3000, "Crack"}, {3001, "Color Wipe"}, {3002, "Dissolve"}, {3003, "Ripple"}};
    for (const auto& e : effects) {
        SCOPED_TRACE(e.name);
        const CEffectRegInfo* info = GetImageEffectRegistry().Find(e.id);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->name, e.name);
        const std::unique_ptr<CImageEffect> effect = CreateImageEffect(e.id);
        EXPECT_EQ(effect->GetId(), e.id);
        EXPECT_EQ(effect->IsStayOnly(), 0);
        // Presets: 100 entering and leaving, 0 staying; Step wraps past 100.
        CEffectParam& key = *effect->GetParamKey();
        auto& value = static_cast<CSingleValueParam&>(key).value;
        key.SetPreset(kPresetEnter);
        EXPECT_EQ(value, 100.0f);
        key.SetPreset(kPresetFull);
        EXPECT_EQ(value, 0.0f);
        value = 100.0f;
        effect->Step();
        EXPECT_EQ(value, 0.0f);
    }
}

// The streams: which fields are stored, in which order, and what a load
// gives back. The Wipe key carries no id; Dissolve and Ripple store their
// key alone.
TEST_F(Transitions, StreamsHoldTheirFieldsInOrder) {
    CWipeTransition wipe;
    wipe.type = kWipeCircle;
    wipe.blockSize = 7;
    wipe.direction = 30.0f;
    wipe.frequency = 3;
    wipe.edge = 40;
    wipe.Key().value = 25.0f;
    const std::vector<uint8_t> wipeBytes = StoreToBytes(wipe);
    ASSERT_EQ(wipeBytes.size(), 24u);
    float degree = 0;
    std::memcpy(&degree, wipeBytes.data() + 20, 4);
    EXPECT_EQ(degree, 25.0f);
    CWipeTransition wipeBack;
    ASSERT_TRUE(LoadFromBytes(wipeBytes, wipeBack, kProgramDocumentVersion));
    EXPECT_EQ(wipeBack.type, kWipeCircle);
    EXPECT_EQ(wipeBack.blockSize, 7);
    EXPECT_EQ(wipeBack.frequency, 3);
    EXPECT_EQ(wipeBack.edge, 40);
    EXPECT_EQ(wipeBack.direction, 30.0f);

    CCrackEffect crack;
    crack.radius = 9;
    crack.crackDegree = 4;
    crack.Key().value = 70.0f;
    const std::vector<uint8_t> crackBytes = StoreToBytes(crack);
    ASSERT_EQ(crackBytes.size(), 16u);
    int32_t words[3];
    std::memcpy(words, crackBytes.data(), 12);
    EXPECT_EQ(words[0], 9);
    EXPECT_EQ(words[1], 4);
    EXPECT_EQ(words[2], kCrackEffectId);

    CRippleEffect ripple;
    ripple.number = 9;
    const std::vector<uint8_t> rippleBytes = StoreToBytes(ripple);
    EXPECT_EQ(rippleBytes.size(), 8u);
    CRippleEffect rippleBack;
    ASSERT_TRUE(LoadFromBytes(rippleBytes, rippleBack, kProgramDocumentVersion));
    EXPECT_EQ(rippleBack.number, 5);

    CDissolveEffect dissolve;
    dissolve.direction = 90;
    EXPECT_EQ(StoreToBytes(dissolve).size(), 8u);

    CColorWipeEffect colourWipe;
    colourWipe.maskPath = "/nowhere/mask.png";
    colourWipe.edge = 35.0f;
    colourWipe.reverse = 0;
    colourWipe.replaceColor = 1;
    colourWipe.colour.SetSolidColour(0xFF102030);
    colourWipe.Key().value = 60.0f;
    CColorWipeEffect colourBack;
    ASSERT_TRUE(LoadFromBytes(StoreToBytes(colourWipe), colourBack, kProgramDocumentVersion));
    EXPECT_EQ(colourBack.maskPath, "/nowhere/mask.png") << "a missing mask keeps its path";
    EXPECT_EQ(colourBack.edge, 35.0f);
    EXPECT_EQ(colourBack.reverse, 0);
    EXPECT_EQ(colourBack.replaceColor, 1);
    EXPECT_EQ(colourBack.colour.colour, 0xFF102030u);
    EXPECT_EQ(colourBack.Key().value, 60.0f);
}

// Progress 0.5 and softness 0.2: c = 51, d = 153, so values from 153 on
// stay, below 102 go, and between them blend.
TEST(WipeTable, WorkedValues) {
    const CWipeTable table = BuildWipeTable(0.5f, 0.2f, false);
    EXPECT_EQ(table[255], kWipeUntouched);
    EXPECT_EQ(table[153], kWipeUntouched);
    EXPECT_EQ(table[152], 250); // (50 x 255 / 51 + 0.5)
    EXPECT_EQ(table[127], 125);
    EXPECT_EQ(table[102], 0);
    EXPECT_EQ(table[101], kWipeWiped);
    EXPECT_EQ(table[0], kWipeWiped);
    // Reversed, the brightest values go first.
    const CWipeTable reversed = BuildWipeTable(0.5f, 0.2f, true);
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(reversed[size_t(k)], table[size_t(255 - k)]) << k;
}

TEST(WipeTable, EndsAndHardEdges) {
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(BuildWipeTable(0.0f, 0.3f, false)[size_t(k)], kWipeUntouched) << k;
        // Full progress wipes everything below 255.
        EXPECT_EQ(BuildWipeTable(1.0f, 0.3f, false)[size_t(k)],
                  k == 255 ? kWipeUntouched : kWipeWiped)
            << k;
        // Without an edge nothing blends.
        const int32_t hard = BuildWipeTable(0.37f, 0.0f, false)[size_t(k)];
        EXPECT_TRUE(hard == kWipeUntouched || hard == kWipeWiped) << k;
    }
    // Out-of-range and NaN progress are held to the ends.
    EXPECT_EQ(BuildWipeTable(7.0f, 0.0f, false), BuildWipeTable(1.0f, 0.0f, false));
    EXPECT_EQ(BuildWipeTable(std::nanf(""), 0.0f, false), BuildWipeTable(0.0f, 0.0f, false));
}

TEST(WipeTransition, BlockMaskHasItsTilesBordersAndBlur) {
    const CTestPicture picture = FilledPicture(30, 20, 0xFF808080);
    const auto maskOf = [&](int edge) {
        CWipeTransition wipe;
        wipe.blockSize = 10;
        wipe.edge = edge;
        wipe.Prepare(picture.pixels.data(), picture.size, 0);
        return wipe.Mask();
    };
    // Edge 20: border 1 (min(10 x 20 / 200, 5)), tiles of 12 pixels, no
    // blur (1 / 2 = 0): hard squares of one random grey on black.
    const std::vector<uint8_t> hard = maskOf(20);
    ASSERT_EQ(hard.size(), 600u);
    const auto at = [](const std::vector<uint8_t>& mask, int x, int y) {
        return int(mask[size_t(y) * 30 + size_t(x)]);
    };
    std::set<int> greys;
    for (int tx = 0; tx < 30; tx += 12) {
        for (int ty = 0; ty < 20; ty += 12) {
            EXPECT_EQ(at(hard, tx, ty), 0) << "the tile's border";
            const int grey = at(hard, tx + 1, ty + 1);
            EXPECT_GE(grey, 1);
            EXPECT_LE(grey, 254);
            greys.insert(grey);
            for (int y = ty + 1; y < std::min(ty + 11, 20); ++y)
                for (int x = tx + 1; x < std::min(tx + 11, 30); ++x)
                    EXPECT_EQ(at(hard, x, y), grey) << x << "," << y;
        }
    }
    EXPECT_GT(greys.size(), 1u) << "the blocks take random greys";
    EXPECT_EQ(maskOf(20), hard) << "the same size and settings give the same blocks";

    // Edge 50: border 2, tiles of 14, blurred at radius 1: the square's
    // edge is soft, its middle keeps its grey.
    const std::vector<uint8_t> soft = maskOf(50);
    const int middle = at(soft, 7, 7);
    EXPECT_GE(middle, 1);
    EXPECT_LE(middle, 254);
    EXPECT_LT(at(soft, 2, 7), middle);
    EXPECT_LT(at(soft, 0, 0), at(soft, 2, 7));
}

TEST(WipeTransition, ClockAndReverseClockWipeInOppositeOrders) {
    const CTestPicture picture = FilledPicture(24, 24, 0xFF808080);
    CWipeTransition clock, reverse;
    clock.type = kWipeClock;
    reverse.type = kWipeReverseClock;
    clock.Prepare(picture.pixels.data(), picture.size, 0);
    reverse.Prepare(picture.pixels.data(), picture.size, 0);
    ASSERT_EQ(clock.Mask().size(), reverse.Mask().size());
    int spread = 0;
    for (size_t i = 0; i < clock.Mask().size(); ++i) {
        EXPECT_NEAR(int(clock.Mask()[i]) + int(reverse.Mask()[i]), 255, 2) << i;
        spread = std::max(spread, int(clock.Mask()[i]));
    }
    EXPECT_GT(spread, 128) << "the mask is a gradient, not flat";
}

TEST(WipeTransition, EndsOfProgressAndAResizedMask) {
    CWipeTransition wipe;
    wipe.type = kWipeLine;
    wipe.Key().value = 0.0f;
    const CTestPicture picture = MixedPicture(20, 12);
    EXPECT_EQ(RunEffectPass(wipe, picture).pixels, picture.pixels);
    // Full progress wipes every pixel of a gradient mask (values 1..254),
    // alpha only.
    wipe.Key().value = 100.0f;
    const CTestPicture gone = RunEffectPass(wipe, picture);
    for (size_t i = 0; i < gone.pixels.size(); ++i)
        EXPECT_EQ(gone.pixels[i], picture.pixels[i] & 0x00FFFFFFu) << i;
    // A new size builds a mask of that size.
    const CTestPicture larger = MixedPicture(33, 9);
    wipe.Prepare(larger.pixels.data(), larger.size, 0);
    EXPECT_EQ(wipe.Mask().size(), 33u * 9u);
}

class ColorWipe : public ::testing::Test {
protected:
    void SetUp() override {
        // A mask growing brighter from left to right.
        std::vector<uint32_t> grey(64 * 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 64; ++x)
                grey[size_t(y) * 64 + size_t(x)] = MakeArgb(255, uint32_t(x * 4), 0, 0);
        maskPath = home.Path() + "/mask.png";
        CImageFileReader writer;
        ASSERT_EQ(writer.Save(maskPath, 0, 0, 64, 4, grey.data(), 0), 1);
        effect.maskPath = maskPath;
    }

    CTempHome home;
    std::string maskPath;
    CColorWipeEffect effect;
    const CTestPicture picture = MixedPicture(32, 16);
};

TEST_F(ColorWipe, ClearsAtFullProgressAndCopiesAtNone) {
    effect.Key().value = 100.0f;
    EXPECT_EQ(RunEffectPass(effect, picture).pixels, std::vector<uint32_t>(32 * 16, 0u))
        << "every channel, not the alpha alone";
    effect.Key().value = 0.0f;
    EXPECT_EQ(RunEffectPass(effect, picture).pixels, picture.pixels);
}

TEST_F(ColorWipe, WithoutAnEdgeEveryPixelStaysOrGoesInMaskOrder) {
    effect.edge = 0.0f;
    effect.reverse = 0;
    effect.Key().value = 50.0f;
    const CTestPicture out = RunEffectPass(effect, picture);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = picture.At(x, y);
            // The dark left half goes, the bright right half stays.
            EXPECT_EQ(out.At(x, y), x < 15   ? (p & 0x00FFFFFFu)
                                    : x > 16 ? p
                                             : out.At(x, y))
                << x << "," << y;
        }
    }
}

TEST_F(ColorWipe, ReplacesWithTheColourKeepingTheAlpha) {
    effect.replaceColor = 1;
    effect.colour.SetSolidColour(0xFF3366CC);
    effect.Key().value = 100.0f;
    const CTestPicture out = RunEffectPass(effect, picture);
    for (size_t i = 0; i < out.pixels.size(); ++i)
        EXPECT_EQ(out.pixels[i], 0x003366CCu | (picture.pixels[i] & 0xFF000000u)) << i;
}

TEST_F(ColorWipe, AMissingMaskCopiesAndABrokenOneIsReported) {
    CCapturingReportSink reports;
    effect.Key().value = 50.0f;
    EXPECT_EQ(effect.Prepare(picture.pixels.data(), picture.size, 0), 1);
    // The mask of the old size goes with a new size, even when the file
    // is gone by then.
    std::filesystem::remove(maskPath);
    const CTestPicture other = MixedPicture(12, 12);
    EXPECT_EQ(effect.Prepare(other.pixels.data(), other.size, 0), 0);
    EXPECT_TRUE(effect.Mask().empty());
    EXPECT_EQ(RunEffectPass(effect, other).pixels, other.pixels);
    EXPECT_TRUE(reports.entries.empty()) << "a missing file is not reported";

    WriteFileBytes(maskPath, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    effect.DiscardMask();
    EXPECT_EQ(effect.Prepare(other.pixels.data(), other.size, 0), 0);
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_NE(reports.entries[0].text.find("could not"), std::string::npos);
    // Every frame after it copies the picture without saying so again.
    EXPECT_EQ(RunEffectPass(effect, other).pixels, other.pixels);
    EXPECT_EQ(reports.entries.size(), 1u);
}

// The mean of the mask picture's pixels under each figure pixel, each
// weighted by the area it covers there, rounded.
std::vector<uint8_t> AreaMean(const std::vector<uint8_t>& levels, int width, int height,
                              int newWidth, int newHeight) {
    std::vector<uint8_t> out;
    const double sx = double(width) / newWidth, sy = double(height) / newHeight;
    for (int i = 0; i < newHeight; ++i) {
        for (int j = 0; j < newWidth; ++j) {
            double sum = 0.0;
            for (int y = 0; y < height; ++y) {
                const double h = std::min((i + 1) * sy, y + 1.0) - std::max(i * sy, double(y));
                for (int x = 0; x < width && h > 0.0; ++x) {
                    const double w = std::min((j + 1) * sx, x + 1.0) - std::max(j * sx, double(x));
                    if (w > 0.0)
                        sum += w * h * levels[size_t(y) * size_t(width) + size_t(x)];
                }
            }
            out.push_back(uint8_t(sum / (sx * sy) + 0.5));
        }
    }
    return out;
}

TEST_F(ColorWipe, AStretchedMaskKeepsEachRegionAtItsOwnLevel) {
    // Blocks of 3 x 3 pixels at five grey levels.
    constexpr int kW = 12, kH = 9;
    std::vector<uint8_t> levels;
    std::vector<uint32_t> grey;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint8_t g = uint8_t(40 + 50 * ((x / 3 + y / 3) % 5));
            levels.push_back(g);
            grey.push_back(MakeArgb(255, g, g, g));
        }
    }
    const std::string blocks = home.Path() + "/blocks.png";
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(blocks, 0, 0, kW, kH, grey.data(), 0), 1);
    const CPixelSize sizes[] = {{48, 36}, {30, 20}, {7, 50}, {12, 9}, {6, 3}, {4, 3}, {1, 1}};
    for (const CPixelSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
        CColorWipeEffect wipe;
        wipe.maskPath = blocks;
        const CTestPicture figure = FilledPicture(size.cx, size.cy, 0xFF808080u);
        ASSERT_EQ(wipe.Prepare(figure.pixels.data(), size, 0), 1);
        const std::vector<uint8_t> expected = AreaMean(levels, kW, kH, size.cx, size.cy);
        ASSERT_EQ(wipe.Mask().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR(wipe.Mask()[i], expected[i], 1) << "pixel " << i;

        // With a hard front, a region of one level goes at once: each
        // figure pixel lying wholly on one block is whole or gone by that
        // block's level alone.
        wipe.edge = 0.0f;
        wipe.reverse = 0;
        wipe.Key().value = 100.0f * 115.0f / 255.0f;
        const CTestPicture out = RunEffectPass(wipe, figure);
        const double sx = double(kW) / size.cx, sy = double(kH) / size.cy;
        for (int y = 0; y < size.cy; ++y) {
            for (int x = 0; x < size.cx; ++x) {
                const int bx = int(x * sx) / 3, by = int(y * sy) / 3;
                if (int(std::ceil((x + 1) * sx)) - 1 > bx * 3 + 2 ||
                    int(std::ceil((y + 1) * sy)) - 1 > by * 3 + 2)
                    continue; // across two blocks
                const int level = 40 + 50 * ((bx + by) % 5);
                EXPECT_EQ(ArgbAlpha(out.At(x, y)), level < 115 ? 0u : 255u)
                    << x << "," << y << " on a block of level " << level;
            }
        }
    }
}

TEST(Dissolve, ReachIsDegreePercentOfTheDiagonalAlongTheDirection) {
    CDissolveEffect dissolve;
    dissolve.Key().value = 50.0f;
    EXPECT_EQ(dissolve.Reach(CPixelSize{30, 40}), (CPixelSize{25, 0}));
    dissolve.direction = 90;
    EXPECT_EQ(dissolve.Reach(CPixelSize{30, 40}), (CPixelSize{0, 25}));
    dissolve.direction = 180;
    EXPECT_EQ(dissolve.Reach(CPixelSize{30, 40}), (CPixelSize{-25, 0}));
    dissolve.Key().value = std::nanf("");
    EXPECT_EQ(dissolve.Reach(CPixelSize{30, 40}), (CPixelSize{0, 0}));
}

TEST(Dissolve, ScattersOpaquePixelsAlongTheirRowAndLeavesTheSourceAlone) {
    const CTestPicture picture = MixedPicture(40, 24);
    CDissolveEffect dissolve;
    dissolve.Key().value = 0.0f;
    EXPECT_EQ(RunEffectPass(dissolve, picture).pixels, picture.pixels);

    dissolve.Key().value = 30.0f;
    const CTestPicture before = picture;
    const CTestPicture out = RunEffectPass(dissolve, picture);
    EXPECT_EQ(picture.pixels, before.pixels) << "the source is not written";
    EXPECT_NE(out.pixels, picture.pixels);
    const int reach = dissolve.Reach(picture.size).cx;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 40; ++x) {
            const uint32_t p = picture.At(x, y);
            if (ArgbAlpha(p) == 0) {
                EXPECT_EQ(out.At(x, y), p) << "transparent pixels stay";
                continue;
            }
            // Direction 0: each pixel comes from its own row, up to the
            // reach to the right, the border taken as transparent.
            bool found = false;
            for (int sx = x; sx <= std::min(x + reach, 39) && !found; ++sx) {
                const bool border = sx == 0 || sx == 39 || y == 0 || y == 23;
                found =
                    out.At(x, y) == (border ? picture.At(sx, y) & 0x00FFFFFFu : picture.At(sx, y));
            }
            EXPECT_TRUE(found) << x << "," << y;
        }
    }
    // Rendered again, alone, the scatter is the same.
    CDissolveEffect again;
    again.Key().value = 30.0f;
    EXPECT_EQ(RunEffectPass(again, picture).pixels, out.pixels);
}

TEST(Crack, ProgressZeroFramesThePictureInTheMargin) {
    CCrackEffect crack;
    crack.radius = 5;
    crack.crackDegree = 6;
    crack.Key().value = 0.0f;
    const CTestPicture picture = MixedPicture(20, 14);
    crack.Prepare(picture.pixels.data(), picture.size, 0);
    const CPixelSize out = crack.GetOutputSize();
    ASSERT_EQ(out, (CPixelSize{31, 25}));
    std::vector<uint32_t> pixels(size_t(out.cx) * size_t(out.cy), 0xDEADBEEFu);
    crack.Process(picture.pixels.data(), picture.size, pixels.data(), out);
    for (int y = 0; y < out.cy; ++y) {
        for (int x = 0; x < out.cx; ++x) {
            const bool inside = x >= 5 && y >= 5 && x < 25 && y < 19;
            EXPECT_EQ(pixels[size_t(y) * size_t(out.cx) + size_t(x)],
                      inside ? picture.At(x - 5, y - 5) : 0u)
                << x << "," << y;
        }
    }
}

TEST(Crack, PiecesCoverThePictureOnceAndMoveUpToTheRadius) {
    CCrackEffect crack;
    crack.radius = 8;
    crack.crackDegree = 10;
    const CTestPicture picture = FilledPicture(40, 30, 0xFF204060);
    crack.Prepare(picture.pixels.data(), picture.size, 0);
    ASSERT_GT(crack.Pieces().size(), 8u);
    std::vector<int> cover(40 * 30, 0);
    for (const CCrackEffect::CPiece& piece : crack.Pieces()) {
        for (int y = piece.place.top; y < piece.place.bottom; ++y)
            for (int x = piece.place.left; x < piece.place.right; ++x)
                ++cover[size_t(y - 8) * 40 + size_t(x - 8)];
        const int dx = piece.target.left - piece.place.left;
        const int dy = piece.target.top - piece.place.top;
        EXPECT_GE(dx, -8);
        EXPECT_LE(dx, 7);
        EXPECT_GE(dy, -8);
        EXPECT_LE(dy, 7);
        EXPECT_EQ(piece.target.right - piece.target.left, piece.place.right - piece.place.left);
    }
    EXPECT_EQ(std::count(cover.begin(), cover.end(), 1), 40 * 30);
    // The same size and settings cut the same pieces.
    CCrackEffect again;
    again.radius = 8;
    again.crackDegree = 10;
    again.Prepare(picture.pixels.data(), picture.size, 0);
    ASSERT_EQ(again.Pieces().size(), crack.Pieces().size());
    for (size_t i = 0; i < crack.Pieces().size(); ++i)
        EXPECT_EQ(again.Pieces()[i].target, crack.Pieces()[i].target) << i;
}

TEST(Crack, TransparentPiecesAreDroppedAndRadiusZeroMovesNothing) {
    CCrackEffect crack;
    crack.radius = 0;
    crack.crackDegree = 5;
    crack.Key().value = 100.0f;
    CTestPicture picture = FilledPicture(16, 16, 0);
    picture.At(3, 3) = 0xFF00FF00;
    crack.Prepare(picture.pixels.data(), picture.size, 0);
    ASSERT_EQ(crack.Pieces().size(), 1u) << "only the piece over the one pixel";
    EXPECT_EQ(crack.GetOutputSize(), (CPixelSize{17, 17}));
    std::vector<uint32_t> out(17 * 17, 0xDEADBEEFu);
    crack.Process(picture.pixels.data(), picture.size, out.data(), CPixelSize{17, 17});
    EXPECT_EQ(out[3 * 17 + 3], 0xFF00FF00u);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0u), 17 * 17 - 1);
    // Stored values out of range are held: no recursion past depth 32.
    CCrackEffect deep;
    deep.crackDegree = 1 << 30;
    deep.radius = -3;
    const CTestPicture one = FilledPicture(1, 1, 0xFFFFFFFF);
    deep.Prepare(one.pixels.data(), one.size, 0);
    EXPECT_EQ(deep.Pieces().size(), 1u);
    EXPECT_EQ(deep.GetOutputSize(), (CPixelSize{2, 2}));
}

// The picture of a movie changes from frame to frame at one size: the
// pieces follow it, so that a part that was transparent black when the
// previous frame was cut is not left out of this one.
TEST(Crack, APictureOfTheSameSizeWithOtherEmptyPixelsIsCutAgain) {
    const auto squareAt = [](int left) {
        CTestPicture picture = FilledPicture(24, 16, 0);
        for (int y = 4; y < 10; ++y)
            for (int x = left; x < left + 6; ++x)
                picture.At(x, y) = 0xFFFF2010u;
        return picture;
    };
    const auto output = [](CCrackEffect& crack, const CTestPicture& picture) {
        crack.Prepare(picture.pixels.data(), picture.size, 0);
        const CPixelSize out = crack.GetOutputSize();
        std::vector<uint32_t> pixels(size_t(out.cx) * size_t(out.cy), 0xDEADBEEFu);
        crack.Process(picture.pixels.data(), picture.size, pixels.data(), out);
        return pixels;
    };
    for (float progress : {0.0f, 60.0f}) {
        SCOPED_TRACE(progress);
        CCrackEffect playing;
        playing.radius = 4;
        playing.crackDegree = 8;
        playing.Key().value = progress;
        output(playing, squareAt(2));
        const CTestPicture moved = squareAt(15);
        CCrackEffect fresh;
        fresh.radius = 4;
        fresh.crackDegree = 8;
        fresh.Key().value = progress;
        const std::vector<uint32_t> expected = output(fresh, moved);
        // Unmoved, the whole square shows.
        if (progress == 0.0f) {
            EXPECT_EQ(std::count(expected.begin(), expected.end(), 0xFFFF2010u), 36);
        }
        EXPECT_EQ(output(playing, moved), expected);
    }
}

// A frame of a Ripple rendered as the figure renders it.
CTestPicture RippleFrame(CRippleEffect& ripple, const CTestPicture& picture, int frame) {
    ripple.SetFrame(frame);
    return RunEffectPass(ripple, picture);
}

TEST(Ripple, AFrameIsTheSameHoweverItIsReached) {
    const CTestPicture picture = MixedPicture(40, 30);
    CRippleEffect forward;
    std::vector<CTestPicture> frames;
    for (int f = 0; f < 12; ++f)
        frames.push_back(RippleFrame(forward, picture, f));
    EXPECT_EQ(forward.Builds(), 1) << "playing forward never replays";
    EXPECT_NE(frames[11].pixels, picture.pixels) << "drops fell";
    EXPECT_NE(frames[11].pixels, frames[9].pixels) << "the waves move";

    // Drawn again, a frame does not move the simulation on.
    EXPECT_EQ(RippleFrame(forward, picture, 11).pixels, frames[11].pixels);
    // Asked alone, or after a later frame, it is replayed.
    CRippleEffect alone;
    EXPECT_EQ(RippleFrame(alone, picture, 7).pixels, frames[7].pixels);
    EXPECT_EQ(RippleFrame(forward, picture, 4).pixels, frames[4].pixels);
    EXPECT_EQ(forward.Builds(), 2);
    // The key is not drawn with.
    alone.Key().value = 90.0f;
    EXPECT_EQ(RippleFrame(alone, picture, 7).pixels, frames[7].pixels);
}

TEST(Ripple, AnEarlierFrameReplaysFromAKeptCopyWithinAMemoryBound) {
    const CTestPicture picture = MixedPicture(40, 30);
    CRippleEffect forward;
    for (int f = 0; f < 200; ++f)
        RippleFrame(forward, picture, f);
    ASSERT_EQ(forward.Builds(), 1);
    // Going back a few frames starts from a copy, not from the first
    // frame, and gives the frame as drawn alone.
    for (int f : {190, 150, 131, 100}) {
        CRippleEffect alone;
        EXPECT_EQ(RippleFrame(forward, picture, f).pixels, RippleFrame(alone, picture, f).pixels)
            << "frame " << f;
        EXPECT_EQ(forward.Builds(), 1) << "frame " << f;
    }
    // Before the first copy, the simulation is built again.
    CRippleEffect alone;
    EXPECT_EQ(RippleFrame(forward, picture, 2).pixels, RippleFrame(alone, picture, 2).pixels);
    EXPECT_EQ(forward.Builds(), 2);

    // A large surface keeps fewer copies: together they stay within 32 MB.
    const CTestPicture large = FilledPicture(800, 600, 0xFF406080u);
    CRippleEffect big;
    for (int f = 0; f < 400; f += 1) {
        big.SetFrame(f);
        std::vector<uint32_t> out(large.pixels.size());
        big.Prepare(large.pixels.data(), large.size, 0);
        big.Process(large.pixels.data(), large.size, out.data(), large.size);
    }
    const size_t copyBytes = size_t(2) * 800 * 600 * sizeof(int32_t);
    EXPECT_GT(big.KeptSteps().size(), 1u);
    EXPECT_LE(big.KeptSteps().size() * copyBytes, size_t(32) << 20);
}

TEST(Ripple, AFlatSurfaceLeavesThePictureAndDropsStayInside) {
    const CTestPicture picture = MixedPicture(24, 18);
    CRippleEffect still;
    still.number = 0;
    EXPECT_EQ(RippleFrame(still, picture, 20).pixels, picture.pixels);

    // Density 0 damps every wave away in one step: only the drop of the
    // step shows, and the surface is flat again after it.
    CRippleEffect damped;
    damped.density = 0;
    damped.speed = 0; // the first slot falls on every step
    RippleFrame(damped, picture, 3);
    int raised = 0;
    for (int32_t h : damped.Surface())
        raised += h != 0;
    EXPECT_LE(raised, 9 * 9) << "no more than one drop's disc";
    for (const CRippleEffect::CDrop& drop : damped.Drops()) {
        EXPECT_LE(drop.x, 24);
        EXPECT_LE(drop.y, 18);
    }
    // Outermost rows and columns are never raised.
    for (int x = 0; x < 24; ++x) {
        EXPECT_EQ(damped.Surface()[size_t(x)], 0);
        EXPECT_EQ(damped.Surface()[size_t(17 * 24 + x)], 0);
    }
}

} // namespace
