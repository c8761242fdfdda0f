/*
 * Checks the effect base classes and the image pass without an OpenGL context. The image tests
 * hand a picture to RunImageEffectPass, then read back its rectangle, its pixels and the calls the
 * effect recorded. The page tests share one dialog through a fixture and follow its binding as
 * effects and dialogs come and go. The tracking tests drive TrackMouse from a scripted window, and
 * the last tests look at meshes, bounds and display lists.
 */
#include "effects/core/canvas_window.h"
#include "effects/core/effect_ids.h"
#include "effects/core/effect_registry.h"
#include "effects/core/gl_display_lists.h"
#include "effects/core/image_effect.h"
#include "effects/core/no_effect.h"
#include "foundation/raster/argb_image.h"
#include "test_effects.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// --- image pass ------------------------------------------------------------

TEST(ImageEffectPass, GrowsTheRectangleEvenly) {
    struct Case {
        RECT rect;
        CPixelSize size;
        RECT expected;
    };
    // An odd difference is halved toward zero for the left side, and the right side takes the
    // rest. Growing 10 to 13 moves left by 1 and right by 2, giving -1 to 12; shrinking 10 to 7
    // moves them inward by the same amounts, giving 1 to 8. Rounding down instead would start the
    // shrunk rectangle at 2.
    const Case cases[] = {
        {{0, 0, 10, 10}, {13, 10}, {-1, 0, 12, 10}},
        {{5, 5, 15, 25}, {10, 24}, {5, 3, 15, 27}},
        {{0, 0, 10, 10}, {7, 10}, {1, 0, 8, 10}},
        {{-4, -4, 4, 4}, {8, 8}, {-4, -4, 4, 4}},
    };
    for (const Case& c : cases) {
        const RECT r = GrowRectToSize(c.rect, c.size);
        EXPECT_EQ(r, c.expected) << c.size.cx << "x" << c.size.cy;
        EXPECT_EQ(RectWidth(r), c.size.cx);
        EXPECT_EQ(RectHeight(r), c.size.cy);
    }
}

TEST(ImageEffectPass, ProcessesIntoTheOutputSize) {
    CArgbImage picture(RECT{10, 20, 14, 23});
    picture.Fill(0xFF102030);
    CTestImageEffect effect;
    // The 4 x 3 source becomes 7 x 3. One of the three extra columns goes left and two go right,
    // so 10 to 14 turns into 9 to 16.
    effect.grow = {3, 0};
    ASSERT_TRUE(RunImageEffectPass(effect, picture));
    EXPECT_EQ(effect.calls, (std::vector<std::string>{"Prepare", "Process"}));
    EXPECT_EQ(picture.rect, (RECT{9, 20, 16, 23}));
    // The processed source lands at the destination's origin.
    EXPECT_EQ(picture.Row(0)[0], 0xFFEFDFCFu);
    // The last source pixel is column 3 of row 2. Column 4 is the first the source does not reach,
    // and it must stay 0 rather than be inverted.
    EXPECT_EQ(picture.Row(2)[3], 0xFFEFDFCFu);
    EXPECT_EQ(picture.Row(0)[4], 0u);
}

TEST(ImageEffectPass, SameSizeWhenTheEffectAsksForNone) {
    CArgbImage picture(RECT{0, 0, 2, 2});
    picture.Fill(0x80FFFFFF);
    CTestImageEffect effect;
    ASSERT_TRUE(RunImageEffectPass(effect, picture));
    EXPECT_EQ(picture.rect, (RECT{0, 0, 2, 2}));
    // The test effect inverts the colour and keeps the alpha, so 0x80FFFFFF comes out as
    // 0x80000000.
    EXPECT_EQ(picture.Row(1)[1], 0x80000000u);
}

TEST(ImageEffectPass, NoImageEffectIsSkipped) {
    CArgbImage picture(RECT{0, 0, 2, 2});
    picture.Fill(0xFF123456);
    // An effect answering -1 never reaches Prepare or Process.
    CTestImageEffect none(-1);
    EXPECT_FALSE(RunImageEffectPass(none, picture));
    EXPECT_TRUE(none.calls.empty());
    CNoImageEffect placeholder;
    EXPECT_FALSE(RunImageEffectPass(placeholder, picture));
    EXPECT_EQ(picture.Row(1)[1], 0xFF123456u);
}

TEST(ImageEffectPass, EmptyPictureIsSkipped) {
    // Zero wide but 6 high: one empty side is enough for the pass to return before it calls the
    // effect.
    CArgbImage picture(RECT{3, 3, 3, 9});
    CTestImageEffect effect;
    EXPECT_FALSE(RunImageEffectPass(effect, picture));
    EXPECT_TRUE(effect.calls.empty());
}

TEST(NoImageEffect, Values) {
    CNoImageEffect effect;
    EXPECT_EQ(effect.GetId(), -1);
    EXPECT_EQ(effect.GetName(), "No Image FX");
    EXPECT_EQ(effect.IsStayOnly(), 1);
    EXPECT_EQ(effect.GetOutputSize(), (CPixelSize{0, 0}));
    EXPECT_EQ(effect.Prepare(nullptr, {0, 0}, 0), 1);
    EXPECT_EQ(effect.GetParamKey()->GetId(), -1);
}

// --- parameter pages -------------------------------------------------------

class CTestDlg : public CEffectParamDlg {
public:
    int refreshes = 0;
    void Refresh() override { ++refreshes; }
};

// The test effects and the placeholders of both kinds, each with the
// fixture's page attached.
class ParamDialog : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterNoEffectPlaceholders();
        RegisterTestEffects();
        // Each callback notes its request and hands out the same m_dlg, which makes the effects
        // compete for one dialog.
        for (const EEffectKind kind : {EEffectKind::Form, EEffectKind::Image})
            for (const int id : {kNoEffectId, 200})
                ASSERT_TRUE(AttachEffectPage(kind, id, [this, kind, id](void* parent) {
                    m_requests.push_back({kind, id, parent});
                    return &m_dlg;
                }));
    }

    struct Request {
        EEffectKind kind;
        int id;
        void* parent;
    };
    CScopedRegistries m_scope{CScopedRegistries::kEmpty};
    CTestDlg m_dlg;
    std::vector<Request> m_requests;
};

TEST_F(ParamDialog, BindingMovesFromEffectToEffect) {
    CTestFormEffect first;
    CNoFormEffect second;
    int parent = 0;
    EXPECT_EQ(first.CreateParamDialog(&parent), &m_dlg);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].kind, EEffectKind::Form);
    EXPECT_EQ(m_requests[0].id, 200);
    EXPECT_EQ(m_requests[0].parent, &parent);
    EXPECT_EQ(first.GetParamDlg(), &m_dlg);
    EXPECT_EQ(m_dlg.GetFormEffect(), &first);
    EXPECT_EQ(m_dlg.GetEffectId(), 200);
    EXPECT_EQ(m_dlg.refreshes, 1);

    // The dialog is still bound to first. Binding it to second has to clear first's pointer too,
    // or both effects would claim the same page.
    second.CreateParamDialog(&parent);
    EXPECT_EQ(first.GetParamDlg(), nullptr);
    EXPECT_EQ(second.GetParamDlg(), &m_dlg);
    EXPECT_EQ(m_dlg.GetFormEffect(), &second);
    EXPECT_EQ(m_dlg.GetEffectId(), -1);
}

// Effect and dialog point at each other, and whichever is destroyed first has to clear the other's
// pointer, or the survivor would keep a dangling one. The first block ends the effect before the
// dialog, the second ends the dialog before the effect.
TEST_F(ParamDialog, EitherSideMayGoFirst) {
    {
        CTestImageEffect effect;
        effect.CreateParamDialog(nullptr);
        EXPECT_EQ(m_dlg.GetImageEffect(), &effect);
        EXPECT_EQ(m_dlg.GetFormEffect(), nullptr);
    }
    EXPECT_EQ(m_dlg.GetImageEffect(), nullptr);

    CNoImageEffect effect;
    {
        CTestDlg own;
        // Takes the place of the fixture's page for this kind and id. The callback refers to own,
        // so no dialog of this id may be created once the block has ended.
        AttachEffectPage(EEffectKind::Image, kNoEffectId, [&own](void*) { return &own; });
        effect.CreateParamDialog(nullptr);
        EXPECT_EQ(effect.GetParamDlg(), &own);
    }
    EXPECT_EQ(effect.GetParamDlg(), nullptr);
}

TEST(ParamDialogPages, NoAttachedPageGivesNoPage) {
    CScopedRegistries scope(CScopedRegistries::kEmpty);
    RegisterNoEffectPlaceholders();
    CNoFormEffect effect;
    EXPECT_EQ(effect.CreateParamDialog(nullptr), nullptr);
    EXPECT_EQ(effect.GetParamDlg(), nullptr);
}

// --- interactive edit ------------------------------------------------------

class CScriptedWindow : public ICanvasWindow {
public:
    std::deque<ETrackEvent> script;
    int begun = 0;
    int ended = 0;
    int period = 0;

    void BeginTracking(int periodMs) override {
        ++begun;
        period = periodMs;
    }
    CTrackEvent NextTrackEvent() override {
        // An exhausted script answers Quit, so a drag that runs past its scripted end is still
        // told to stop.
        if (script.empty())
            return {ETrackEvent::Quit, {0, 0}};
        const ETrackEvent e = script.front();
        script.pop_front();
        return {e, {1, 2}};
    }
    void EndTracking() override { ++ended; }
    const CViewTransform& GetView() const override { return view; }
    CViewTransform view;
};

TEST(FormEffectTracking, StepsUntilTheDragEnds) {
    using E = ICanvasWindow::ETrackEvent;
    struct Case {
        const char* what;
        std::deque<E> script;
        int steps;
    };
    // The event that ends the drag is stepped as well: capture lost at once gives 1 step, not 0.
    // In the third case the right button ends the drag at step 2 and the last Timer is not
    // stepped.
    const Case cases[] = {
        {"capture lost at once", {E::CaptureLost}, 1},
        {"released after ticks and moves", {E::Timer, E::MouseMove, E::Timer, E::LeftButtonUp}, 4},
        {"right button ends like a release", {E::Timer, E::RightButtonDown, E::Timer}, 2},
        {"quit", {E::MouseMove, E::Quit}, 2},
    };
    for (const Case& c : cases) {
        CTestFormEffect effect;
        CScriptedWindow window;
        window.script = c.script;
        EXPECT_EQ(effect.TrackMouse(0, window, POINT{5, 5}), 1) << c.what;
        EXPECT_EQ(effect.steps, c.steps) << c.what;
        EXPECT_EQ(window.begun, 1) << c.what;
        EXPECT_EQ(window.ended, 1) << c.what;
        EXPECT_EQ(window.period, 50) << c.what;
    }
}

TEST(FormEffectTracking, DefaultsAnswerNothing) {
    CNoFormEffect effect;
    CScriptedWindow window;
    EXPECT_EQ(effect.OnMouseMove(window, POINT{1, 1}), 0);
    EXPECT_EQ(effect.OnSetCursor(window, POINT{1, 1}), 0);
    EXPECT_EQ(effect.IsStayOnly(), 1);
    EXPECT_EQ(effect.RenderFlagBits(), 1);
}

// --- meshes without a context ----------------------------------------------

TEST(FormEffectBounds, BuildsTheMeshOnFirstUse) {
    CTestFormEffect effect;
    effect.SetRect(RECT{-10, -5, 10, 5});
    effect.SetModified(1);
    EXPECT_EQ(effect.GetMesh(), nullptr);
    CTransform2D t;
    t.position = CFPoint(100, 50);
    t.scale = CFPoint(2, 1);
    // The rectangle is scaled first and then moved: x runs from -10 * 2 + 100 = 80 to 10 * 2 + 100
    // = 120, and y from -5 + 50 = 45 to 5 + 50 = 55.
    EXPECT_EQ(effect.GetBounds(t), (RECT{80, 45, 120, 55}));
    EXPECT_NE(effect.GetMesh(), nullptr);
    EXPECT_EQ(effect.renderers, 1);
    // GetBounds leaves the modified flag set, so a later Render still rebuilds. A second GetBounds
    // reuses the mesh it finds in spite of the flag.
    EXPECT_EQ(effect.IsModified(), 1);
    effect.GetBounds(t);
    EXPECT_EQ(effect.renderers, 1);
}

TEST(NoFormEffect, QuadOverTheRectangle) {
    CNoFormEffect effect;
    effect.SetRect(RECT{2, 3, 12, 23});
    effect.SetTexCoordRange(0.125f, 0.875f, 0.25f, 0.75f);
    const std::unique_ptr<CFormMesh> mesh = effect.CreateRenderer();
    const auto* quad = dynamic_cast<const CQuadMesh*>(mesh.get());
    ASSERT_TRUE(quad);
    ASSERT_EQ(quad->VertexCount(), 4);
    // Corners run top left, bottom left, bottom right, top right. The indices 0, 1, 2 and 2, 3, 0
    // split the quad along the diagonal from top left to bottom right.
    const CFormMeshVertex expected[] = {
        {{2, 3}, {0.125f, 0.25f}, 0},
        {{2, 23}, {0.125f, 0.75f}, 0},
        {{12, 23}, {0.875f, 0.75f}, 0},
        {{12, 3}, {0.875f, 0.25f}, 0},
    };
    for (int i = 0; i < 4; ++i) {
        const CFormMeshVertex& v = quad->Vertices()[size_t(i)];
        EXPECT_EQ(v.position, expected[i].position) << i;
        EXPECT_EQ(v.texCoord, expected[i].texCoord) << i;
    }
    EXPECT_EQ(std::vector<uint16_t>(quad->Indices().begin(), quad->Indices().end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
}

TEST(DisplayLists, NothingIsReservedWithoutAContext) {
    ASSERT_EQ(CurrentGLContextKey(), 0u);
    CGLDisplayLists lists(1000);
    EXPECT_EQ(lists.Base(), 0u);
    // With nothing reserved the base is 0, and 0 itself must not count as a held list.
    EXPECT_FALSE(lists.Holds(0));
    // Effects are made and destroyed without a context (registries, loading).
    for (int i = 0; i < 3; ++i) {
        CNoFormEffect form;
        CTestFormEffect test;
    }
}

} // namespace
