/*
 * Checks the two-tone row background by collecting the rectangles and colours that FillRowStripes
 * hands to its callback. Bands gathers those calls in order and Band compares them field by field,
 * so a case pins geometry, colour and paint order together. RowStripeLightColor is tested alone
 * first, then supplies the light colour the band cases expect.
 */
#include "scene/row_stripes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Band {
    RECT rect;
    uint32_t color;
    bool operator==(const Band&) const = default;
};

std::vector<Band> Bands(const RECT& area, int32_t scrollY, uint32_t base) {
    std::vector<Band> bands;
    FillRowStripes(area, scrollY, base, [&](const RECT& r, uint32_t color) {
        bands.push_back({r, color});
    });
    return bands;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Band's namespace.
// std::dec undoes std::hex, which would otherwise stick to the stream.
void PrintTo(const Band& b, std::ostream* os) {
    *os << "(" << b.rect.left << "," << b.rect.top << "," << b.rect.right << "," << b.rect.bottom
        << " #" << std::hex << b.color << std::dec << ")";
}

} // namespace

TEST(RowStripes, TheLightColourAdds18AndCapsEachChannel) {
    struct Case {
        uint32_t base;
        uint32_t light;
    };
    // Green has its own ceiling: a sum above 245 becomes 238, so green 227 gives 245 but 228 gives
    // 238.
    const Case cases[] = {
        {0xfff0f064u, 0xfff5ee76u}, // red 240 green 240 blue 100 -> 245, 238, 118
        {0xff000000u, 0xff121212u},
        {0xffe3e3e3u, 0xfff5f5f5u}, // 227 + 18 = 245 is not above the cap
        {0xffe4e4e4u, 0xfff5eef5u}, // 246 is
        {0x80ffffffu, 0x80f5eef5u}, // alpha kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowStripeLightColor(c.base), c.light) << std::hex << c.base;
}

TEST(RowStripes, BandsFollowTheScrollSoThatEachRowKeepsItsColour) {
    const uint32_t base = 0xffc0c0c0u;
    const uint32_t light = RowStripeLightColor(base);
    const RECT area{0, 0, 100, 40};
    struct Case {
        int32_t scrollY;
        std::vector<Band> bands;
    };
    // At scroll 20, row 0 and 2 pixels of row 1 are gone, so the light band starts at -2.
    const Case cases[] = {
        {0, {{{0, 0, 100, 18}, base}, {{0, 18, 100, 36}, light}, {{0, 36, 100, 54}, base}}},
        {5, {{{0, -5, 100, 13}, base}, {{0, 13, 100, 31}, light}, {{0, 31, 100, 49}, base}}},
        {20, {{{0, -2, 100, 16}, light}, {{0, 16, 100, 34}, base}, {{0, 34, 100, 52}, light}}},
        {36, {{{0, 0, 100, 18}, base}, {{0, 18, 100, 36}, light}, {{0, 36, 100, 54}, base}}},
        // Scrolled above the first row: only the remainder shifts the bands.
        {-5, {{{0, -13, 100, 5}, base}, {{0, 5, 100, 23}, light}, {{0, 23, 100, 41}, base}}},
        {-18, {{{0, 0, 100, 18}, base}, {{0, 18, 100, 36}, light}, {{0, 36, 100, 54}, base}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bands(area, c.scrollY, base), c.bands) << "scroll " << c.scrollY;
}

TEST(RowStripes, ABandStartingOnTheBottomEdgeIsStillPainted) {
    // Tops fall at 0, 18 and 36; the last is painted while it does not pass the bottom.
    EXPECT_EQ(Bands(RECT{0, 0, 10, 36}, 0, 0xff000000u).size(), 3u);
    EXPECT_EQ(Bands(RECT{0, 0, 10, 35}, 0, 0xff000000u).size(), 2u);
}
