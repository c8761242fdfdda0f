// A Painter's selected pixels: copied out and filtered back, erased,
// lifted into a floating layer that moves, trimmed to, and copied into a
// new Painter. The scene's selection here is a fixed canvas mask.
#include "figures/kinds/painter_object.h"
#include "foundation/io/archive.h"
#include "foundation/raster/argb_image.h"
#include "undo_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A w x h Painter whose every pixel tells its block place, opaque:
// 0xFF000000 | y << 8 | x; centred on (cx, cy).
std::unique_ptr<CPainterObject> Numbered(int w, int h, float cx, float cy) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * size_t(w) + size_t(x)] =
                0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
    auto painter = std::make_unique<CPainterObject>();
    EXPECT_TRUE(painter->SetPixels(pixels.data(), w, h));
    painter->GetTransform().position = CFPoint{cx, cy};
    return painter;
}

// The pixel at a canvas point of an untransformed Painter.
uint32_t CanvasPixel(CPainterObject& painter, int x, int y) {
    const CArgbImage& block = *painter.GetBlock();
    const int bx = x - int(painter.GetTransform().position.x) - block.rect.left;
    const int by = y - int(painter.GetTransform().position.y) - block.rect.top;
    return block.Row(by)[bx];
}

class PainterPixels : public UndoScene {
protected:
    void TearDown() override {
        scene->SetPaintSelectionArea(nullptr);
        UndoScene::TearDown();
    }
    // Makes the canvas rectangle the scene's selection.
    CMaskArea& Select(const RECT& r) {
        scene->SetPaintSelectionArea(nullptr);
        m_area = std::make_unique<CMaskArea>(r);
        scene->SetPaintSelectionArea(m_area.get());
        return *m_area;
    }

private:
    std::unique_ptr<CMaskArea> m_area;
};

// A filter takes the selected rectangle (canvas space for an untransformed
// Painter) and writes back through the selection: pixels outside it keep
// their values. With nothing selected the whole block is replaced.
TEST_F(PainterPixels, FilteredPixelsGoBackThroughTheSelection) {
    auto painter = Numbered(10, 8, 50, 40); // block (-5, -4, 5, 4): canvas (45, 36)-(55, 44)
    Select(RECT{50, 30, 70, 38});
    const CSelectionBounds bounds = painter->GetSelectionBounds();
    EXPECT_EQ(bounds.space, PixelSpace::Canvas);
    EXPECT_TRUE((bounds.rect == RECT{50, 36, 55, 38}));
    CArgbImage selected;
    ASSERT_TRUE(painter->CopySelectedPixels(selected));
    EXPECT_TRUE((selected.rect == bounds.rect));
    EXPECT_EQ(selected.Pixels()[0], CanvasPixel(*painter, 50, 36));
    for (size_t i = 0; i < selected.PixelCount(); ++i)
        selected.Pixels()[i] = 0xFF123456;
    EXPECT_FALSE(painter->ApplyFilteredPixels(nullptr, selected));
    for (int y = 36; y < 44; ++y) {
        for (int x = 45; x < 55; ++x) {
            const bool inside = x >= 50 && y < 38;
            EXPECT_EQ(CanvasPixel(*painter, x, y) == 0xFF123456u, inside) << x << ", " << y;
        }
    }

    scene->SetPaintSelectionArea(nullptr);
    CArgbImage whole;
    ASSERT_TRUE(painter->CopySelectedPixels(whole));
    EXPECT_TRUE((whole.rect == RECT{-5, -4, 5, 4}));
    whole.Fill(0xFF00FF00);
    painter->ApplyFilteredPixels(nullptr, whole);
    EXPECT_EQ(painter->GetBlock()->ComparePixels(whole), 1);
}

// Five drag steps of 0.4 pixel move the layer by one pixel at the third
// and one at the fifth: nothing of a slow drag is lost.
TEST_F(PainterPixels, SlowDragStepsAddUp) {
    auto painter = Numbered(10, 10, 5, 5); // canvas (0, 0)-(10, 10)
    Select(RECT{2, 2, 4, 4});
    const CViewTransform view;
    const int expected[] = {0, 0, 1, 1, 2};
    const RECT start{-3, -3, -1, -1}; // the selection in object space
    for (int step = 0; step < 5; ++step) {
        const CFPoint from{100 + 0.4f * float(step), 50};
        const CFPoint to{100 + 0.4f * float(step + 1), 50};
        ASSERT_TRUE(painter->MoveSelectionPixels(from, to, view, false));
        const RECT r = painter->GetFloatingLayer()->rect;
        EXPECT_EQ(r.left - start.left, expected[step]) << "step " << step + 1;
        EXPECT_EQ(painter->GetLayerMask()->left - start.left, expected[step]);
        EXPECT_EQ(r.top, start.top);
    }
}

// Moving without Shift clears the pixels left behind; with Shift a copy
// moves and they stay. The moved pixels land at the new place.
TEST_F(PainterPixels, ShiftMovesACopy) {
    for (bool shift : {false, true}) {
        auto painter = Numbered(10, 10, 5, 5);
        const uint32_t lifted = CanvasPixel(*painter, 2, 2);
        Select(RECT{2, 2, 4, 4});
        ASSERT_TRUE(painter->MoveSelectionPixels(CFPoint{10, 10}, CFPoint{15, 13}, CViewTransform(),
                                                 shift));
        EXPECT_EQ(CanvasPixel(*painter, 2, 2), shift ? lifted : 0u) << "shift " << shift;
        EXPECT_EQ(CanvasPixel(*painter, 7, 5), lifted) << "shift " << shift;
    }
}

// Nothing selected: the floating layer, Trim and the move refuse and the
// figure stays as it was.
TEST_F(PainterPixels, AnEmptySelectionChangesNothing) {
    auto painter = Numbered(6, 6, 3, 3);
    const CArgbImage before = *painter->GetBlock();
    Select(RECT{100, 100, 110, 110});
    EXPECT_TRUE(painter->GetSelectionBounds().IsEmpty());
    CArgbImage out;
    EXPECT_FALSE(painter->CopySelectedPixels(out));
    EXPECT_FALSE(painter->Trim());
    EXPECT_FALSE(
        painter->MoveSelectionPixels(CFPoint{0, 0}, CFPoint{3, 3}, CViewTransform(), false));
    EXPECT_FALSE(painter->HasFloatingLayer());
    EXPECT_TRUE((painter->GetBlockRect() == before.rect));
    EXPECT_EQ(painter->GetBlock()->ComparePixels(before), 1);
}

// Trim crops the block to the selected pixels, in place (not re-centred),
// a half-covered pixel keeping half its alpha.
TEST_F(PainterPixels, TrimKeepsTheSelectedPixels) {
    auto painter = Numbered(10, 10, 5, 5);
    CMaskArea& area = Select(RECT{3, 4, 6, 9});
    area.mask.Data()[0] = 128; // canvas (3, 4)
    const uint32_t corner = CanvasPixel(*painter, 3, 4), next = CanvasPixel(*painter, 4, 4);
    ASSERT_TRUE(painter->Trim());
    EXPECT_TRUE((painter->GetBlockRect() == RECT{-2, -1, 1, 4}));
    EXPECT_FALSE(painter->HasFloatingLayer());
    EXPECT_EQ(painter->GetBlock()->Pixels()[1], next);
    EXPECT_EQ(painter->GetBlock()->Pixels()[0] & 0xFFFFFF, corner & 0xFFFFFF);
    EXPECT_EQ(painter->GetBlock()->Pixels()[0] >> 24, 128u);
}

// Copying a selection that reaches past the source's block takes only the
// overlap, centred on a whole-pixel position; a turned source passes its
// turn on.
TEST_F(PainterPixels, CopySelectionFromTakesTheOverlap) {
    auto source = Numbered(8, 6, 4, 3); // canvas (0, 0)-(8, 6)
    Select(RECT{5, -10, 20, 2});
    CPainterObject copy;
    ASSERT_TRUE(copy.CopySelectionFrom(*source));
    EXPECT_TRUE((copy.GetBlockRect() == RECT{-1, -1, 2, 1})); // 3 x 2 re-centred
    EXPECT_EQ(copy.GetTransform().position.x, 6.0f);
    EXPECT_EQ(copy.GetTransform().position.y, 1.0f);
    EXPECT_EQ(copy.GetBlock()->Pixels()[0], CanvasPixel(*source, 5, 0));
    EXPECT_EQ(copy.GetBlock()->Pixels()[5], CanvasPixel(*source, 7, 1));

    source->GetTransform().angle = 30;
    CPainterObject turned;
    ASSERT_TRUE(turned.CopySelectionFrom(*source));
    EXPECT_EQ(turned.GetTransform().angle, 30.0f);
    EXPECT_FALSE(turned.IsUntransformed());
}

// A Painter turned half round maps the selection point-mirrored about its
// position: the canvas's left half over it is its block's right half.
TEST_F(PainterPixels, ATurnedPainterResamplesTheSelection) {
    auto painter = Numbered(10, 10, 50, 50); // block (-5, -5, 5, 5)
    painter->GetTransform().angle = 180;
    Select(RECT{0, 0, 50, 100});
    EXPECT_EQ(painter->BuildSelectionMask(), 0);
    const CByteMask& mask = *painter->GetSelectionMask();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(mask.Data()[size_t(y) * 10 + size_t(x)], x >= 5 ? 255 : 0) << x << ", " << y;
    const CSelectionBounds bounds = painter->GetSelectionBounds();
    EXPECT_EQ(bounds.space, PixelSpace::Object);
    EXPECT_TRUE((bounds.rect == RECT{0, -5, 5, 5}));
}

} // namespace
