// Text and Figure Text figures rendered off screen with their fills and
// decorations, as every other figure is.
#include "figure_fixture.h"
#include "figure_test_support.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/kinds/text_object.h"
#include "star_shape.h"

#include <cstdlib>

namespace {

class TextFiguresGL : public FigureGL {
protected:
    void SetUp() override {
        FigureGL::SetUp();
        RegisterFigureTestEffects();
    }

    CTestScene scene;
};

constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u;

std::unique_ptr<CTextObject> FilledText(const std::string& text, int size) {
    auto figure = std::make_unique<CTextObject>();
    CTextAttrib a;
    a.text = text;
    a.fontStyle.width = size;
    a.fontStyle.height = size;
    figure->SetTextAttrib(a);
    AddDecoration<CFaceAdron>(*figure->decorations, kWhite);
    return figure;
}

int Count(const CArgbImage& image, uint32_t colour) {
    int n = 0;
    for (size_t i = 0; i < image.PixelCount(); ++i)
        n += image.Pixels()[i] == colour;
    return n;
}

TEST_F(TextFiguresGL, TextPictureHoldsItsFaceAndEdge) {
    auto figure = FilledText("I", 96);
    auto& edge = AddDecoration<CEdgeAdron>(*figure->decorations, kRed);
    edge.width = 4.0f;
    figure->RenderImage();
    ASSERT_NE(figure->picture, nullptr);
    const CArgbImage& picture = *figure->picture;
    // The bar of the I stands on the origin; far corners of the picture
    // stay empty.
    EXPECT_EQ(PixelAt(picture, 0, 0), kWhite);
    EXPECT_EQ(Alpha(PixelAt(picture, picture.rect.left, picture.rect.top)), 0u);
    EXPECT_GT(Count(picture, kWhite), 200);
    EXPECT_GT(Count(picture, kRed), 100);
    // The picture holds the decorated outline.
    RECT decorated;
    figure->GetDecoratedBounds(decorated);
    EXPECT_EQ(picture.rect, decorated);
    const RECT outline = figure->outline->CalcBounds();
    EXPECT_LE(picture.rect.left, outline.left);
    EXPECT_GE(picture.rect.right, outline.right);

    // Prepared for a frame, the picture is uploaded once.
    figure->PreparePicture(scene.RequestAt(0));
    figure->FinishPrepare(scene.Request());
    EXPECT_EQ(figure->IsPrepared(), 1);
    EXPECT_GT(figure->texture.GetTextureName(), 0);
    EXPECT_EQ(figure->IsModified(), 0);
}

TEST_F(TextFiguresGL, ConvertedTextRendersTheSameMask) {
    for (const char* text : {"Ag", "Quorvane", "o\n8"}) {
        auto figure = FilledText(text, 64);
        std::unique_ptr<CFigureTextObject> converted = figure->CreateFigureText();
        figure->RenderImage();
        converted->RenderImage();
        ASSERT_NE(figure->picture, nullptr) << text;
        ASSERT_NE(converted->picture, nullptr) << text;
        const CArgbImage& a = *figure->picture;
        const CArgbImage& b = *converted->picture;
        RECT all = a.rect;
        UnionRect(all, all, b.rect);
        int covered = 0, largest = 0;
        for (int y = all.top; y < all.bottom; ++y) {
            for (int x = all.left; x < all.right; ++x) {
                const int pa = int(Alpha(PixelAt(a, x, y)));
                const int pb = int(Alpha(PixelAt(b, x, y)));
                covered += pa > 0;
                const int d = std::abs(pa - pb);
                largest = std::max(largest, d);
            }
        }
        SCOPED_TRACE(text);
        EXPECT_GT(covered, 300);
        // The glyphs' quadratic pieces are flattened along other paths in
        // the two outlines: edge pixels may differ by a few levels of
        // coverage, no more.
        EXPECT_LE(largest, 16);
    }
}

} // namespace
