#include "foundation/gl/gl_camera.h"
#include "foundation/gl/gl_context.h"
#include "gl_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t kCanvasGrey = 0xFFA8A8A8;  // 168
constexpr uint32_t kCheckerGrey = 0xFFD4D4D4; // 212

TEST_F(HeadlessGL, CreateMakesContextZeroCurrent) {
    EXPECT_EQ(renderer.GetCurrentContext(), GLContextSlot::Canvas);
    ASSERT_NE(renderer.GetContext(GLContextSlot::Canvas), nullptr);
    EXPECT_EQ(CGLContext::GetCurrent(), renderer.GetContext(GLContextSlot::Canvas));
    // The off-screen context waits for output that asks for it.
    EXPECT_EQ(renderer.GetContext(GLContextSlot::Offscreen), nullptr);
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    EXPECT_EQ(GetMaxTextureSize(), size);
    EXPECT_GE(GetMaxTextureSize(), 1024);
    // The compatibility profile keeps the fixed-function pipeline.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).find("Compat"),
              std::string::npos);
}

TEST_F(HeadlessGL, SelectContextFollowsTheIndependentDeviceSetting) {
    CGLContext* canvas = renderer.GetContext(GLContextSlot::Canvas);
    constexpr GLContextSlot kCanvas = GLContextSlot::Canvas, kOffscreen = GLContextSlot::Offscreen;
    struct Step {
        bool independent;
        GLContextSlot slot;
        // Drawing goes to the off-screen context rather than the canvas's.
        bool onOffscreen;
        // The off-screen context exists after the step.
        bool offscreenMade;
    };
    const Step steps[] = {
        {false, kOffscreen, false, false}, // off: the slot is the canvas context, none is made
        {false, kOffscreen, false, false}, // again: nothing happens
        {true, kOffscreen, false, false},  // the slot is selected already: still nothing
        {true, kCanvas, false, false},
        {true, kOffscreen, true, true}, // made when first asked for
        {true, kCanvas, false, true},
        {false, kOffscreen, false, true}, // off again: kept, but not drawn on
        {true, kCanvas, false, true},
        {true, kOffscreen, true, true}, // and the same one serves again
    };
    CGLContext* made = nullptr;
    for (const Step& step : steps) {
        settings.independent = step.independent;
        renderer.SelectContext(step.slot);
        CGLContext* offscreen = renderer.GetContext(kOffscreen);
        EXPECT_EQ(renderer.GetCurrentContext(), step.slot);
        ASSERT_EQ(offscreen != nullptr, step.offscreenMade) << int(step.slot);
        if (offscreen) {
            EXPECT_TRUE(offscreen->IsCreated());
            EXPECT_NE(offscreen, canvas);
            EXPECT_TRUE(!made || made == offscreen) << "one off-screen context for the renderer";
            made = offscreen;
        }
        EXPECT_EQ(CGLContext::GetCurrent(), step.onOffscreen ? offscreen : canvas)
            << int(step.slot);
    }
}

// The viewport is the target itself and the projection spans the target's
// size over the scale, so canvas units map onto pixels by the scale exactly
// (a viewport grown to cover a truncated last unit stretched the frame).
TEST_F(HeadlessGL, OutputViewportFollowsTheOutputScale) {
    struct Case {
        float scale;
        int width, height;
    };
    const Case cases[] = {{0.5f, 400, 300}, {2.0f, 1600, 1200}, {1.0f, 800, 600}};
    for (const Case& c : cases) {
        // 800 x 600 canvas units at the scale.
        CFrameRequest frame = CFrameRequest::Output(int(800 * c.scale), int(600 * c.scale));
        frame.scale = c.scale;
        ASSERT_EQ(frame.Units().x, 800);
        renderer.SetupFrame(frame);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], c.width) << c.scale;
        EXPECT_EQ(viewport[3], c.height) << c.scale;
        // Canvas unit (400, 300) lands on pixel (400, 300) x the scale.
        GLdouble projection[16] = {};
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        const double ndcX = projection[0] * 400 + projection[12];
        const double ndcY = projection[5] * 300 + projection[13];
        EXPECT_NEAR((ndcX + 1) / 2 * c.width, 400 * c.scale, 1e-3) << c.scale;
        EXPECT_NEAR((1 - ndcY) / 2 * c.height, 300 * c.scale, 1e-3) << c.scale;
    }
    // The canvas ignores the output scale.
    CFrameRequest canvas = CFrameRequest::Output(800, 600);
    canvas.mode = FrameMode::Canvas;
    canvas.scale = 2.0f;
    renderer.SetupFrame(canvas);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
}

TEST_F(HeadlessGL, FrameCoordinatesRunDownFromTheTopLeft) {
    renderer.SetupFrame(CFrameRequest::Output(kWidth, kHeight));
    glColor4ub(255, 0, 0, 255);
    glRectf(3, 2, 4, 3);
    const CArgbImage frame = ReadFrame(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(frame.Row(y)[x], x == 3 && y == 2 ? 0xFFFF0000u : 0u) << x << ", " << y;
    // The projection stays selected.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
}

TEST_F(HeadlessGL, OffsetFrameMapsItsCornerToTheOffset) {
    renderer.SetupFrame(CFrameRequest::Output(20, 20));
    CFrameRequest part = CFrameRequest::Output(16, 16);
    part.origin = POINT{2, 3};
    renderer.SetupFrame(part);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 2);
    EXPECT_EQ(viewport[1], 3);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 16);
    glMatrixMode(GL_MODELVIEW);
    glColor4ub(0, 0, 255, 255);
    glRectf(2, 3, 3, 4); // the frame's top-left pixel
    CArgbImage read(RECT{0, 0, 20, 20});
    ReadGLBackBuffer(read);
    // Window rows count up: the frame's top row is row 3 + 15.
    EXPECT_EQ(read.Row(18)[2], 0xFFFF0000u); // R, G, B, A bytes: blue in the third
    EXPECT_EQ(read.Row(18)[3], 0u);
}

TEST_F(HeadlessGL, OutputFramesClearToBackgroundOrTransparent) {
    renderer.SetupFrame(CFrameRequest::Output(kWidth, kHeight, 0x80336699));
    EXPECT_EQ(ReadFrame(kWidth, kHeight).Row(10)[10], 0x80336699u);
    renderer.SetupFrame(CFrameRequest::Output(kWidth, kHeight));
    EXPECT_EQ(ReadFrame(kWidth, kHeight).Row(10)[10], 0u);
}

TEST_F(HeadlessGL, WithoutTheClearFlagTheFrameIsKept) {
    glColor4ub(0, 255, 0, 255);
    glRectf(0, 0, 8, 8);
    CFrameRequest kept = CFrameRequest::Output(kWidth, kHeight);
    kept.clear = false;
    renderer.SetupFrame(kept);
    EXPECT_EQ(ReadFrame(kWidth, kHeight).Row(4)[4], 0xFF00FF00u);
}

TEST_F(HeadlessGL, CanvasFrameShowsThePageOnGrey) {
    CFrameRequest canvas = CFrameRequest::Output(kWidth, kHeight, 0xFF2040C0);
    canvas.mode = FrameMode::Canvas;
    const RECT page{10, 5, 50, 40};
    canvas.page = page;
    renderer.SetupFrame(canvas);
    const CArgbImage frame = ReadFrame(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside =
                x >= page.left && x < page.right && y >= page.top && y < page.bottom;
            ASSERT_EQ(frame.Row(y)[x], inside ? 0xFF2040C0u : kCanvasGrey) << x << ", " << y;
        }
}

TEST_F(HeadlessGL, CanvasGridSettingDrawsTheCheckerboard) {
    settings.grid = true;
    renderer.SetGridCellSize(10);
    CFrameRequest canvas = CFrameRequest::Output(kWidth, kHeight);
    canvas.mode = FrameMode::Canvas;
    canvas.page = RECT{0, 0, 40, 20};
    renderer.SetupFrame(canvas);
    const CArgbImage frame = ReadFrame(kWidth, kHeight);
    EXPECT_EQ(frame.Row(5)[5], kCheckerGrey);
    EXPECT_EQ(frame.Row(5)[15], 0xFFFFFFFFu);
    EXPECT_EQ(frame.Row(15)[15], kCheckerGrey);
    EXPECT_EQ(frame.Row(15)[25], 0xFFFFFFFFu);
    EXPECT_EQ(frame.Row(15)[35], kCheckerGrey);
    EXPECT_EQ(frame.Row(30)[5], kCanvasGrey);
}

TEST_F(HeadlessGL, CheckerboardCells) {
    struct Case {
        RECT rect;
        int cell;
        // Sampled pixels and the colour expected there.
        std::vector<std::pair<POINT, uint32_t>> samples;
    };
    const Case cases[] = {
        // 25 / 10 = 2 columns of 12.5 pixels, 1 row.
        {{0, 0, 25, 10},
         10,
         {{{0, 0}, kCheckerGrey},
          {{11, 9}, kCheckerGrey},
          {{13, 0}, 0xFFFFFFFF},
          {{24, 9}, 0xFFFFFFFF},
          {{25, 0}, 0}}},
        // Smaller than a cell: one grey cell.
        {{0, 0, 4, 4}, 10, {{{0, 0}, kCheckerGrey}, {{3, 3}, kCheckerGrey}, {{4, 4}, 0}}},
        // A damaged cell size of 0 draws one cell rather than dividing by it.
        {{0, 0, 30, 30}, 0, {{{0, 0}, kCheckerGrey}, {{29, 29}, kCheckerGrey}}},
        {{0, 0, 30, 20},
         10,
         {{{5, 5}, kCheckerGrey},
          {{15, 5}, 0xFFFFFFFF},
          {{25, 5}, kCheckerGrey},
          {{5, 15}, 0xFFFFFFFF},
          {{15, 15}, kCheckerGrey}}},
    };
    for (const Case& c : cases) {
        renderer.SetupFrame(CFrameRequest::Output(kWidth, kHeight));
        DrawCheckerboard(c.rect, c.cell);
        const CArgbImage frame = ReadFrame(kWidth, kHeight);
        for (const auto& [p, colour] : c.samples)
            EXPECT_EQ(frame.Row(p.y)[p.x], colour)
                << RectWidth(c.rect) << " x " << RectHeight(c.rect) << " at " << p.x << ", " << p.y;
    }
}

TEST_F(HeadlessGL, ReadBackGivesRgbaBytesBottomRowFirst) {
    glClearColor(0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x44 / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4ub(0xAA, 0xBB, 0xCC, 0xFF);
    glRectf(0, 0, kWidth, 1); // the frame's top row
    CArgbImage read(RECT{0, 0, kWidth, kHeight});
    ASSERT_EQ(ReadGLBackBuffer(read), 1);
    // Bytes R, G, B, A make the word 0xAABBGGRR.
    EXPECT_EQ(read.Row(0)[0], 0x44332211u);
    EXPECT_EQ(read.Row(kHeight - 1)[5], 0xFFCCBBAAu);
    EXPECT_EQ(read.Row(kHeight - 2)[5], 0x44332211u);
}

// The frame read-back turns the rows over and gives 0xAARRGGBB words: it
// equals the raw read (bottom row first, R, G, B, A bytes) turned over and
// swapped, for every shape of frame, odd heights among them.
TEST_F(HeadlessGL, FrameReadBackIsTheRawReadTurnedOverAsArgb) {
    const POINT sizes[] = {{1, 1}, {1, 7}, {7, 1}, {3, 3}, {11, 13}, {301, 301}};
    for (const POINT& size : sizes) {
        renderer.SetupFrame(CFrameRequest::Output(size.x, size.y, 0xFF102030));
        glMatrixMode(GL_MODELVIEW);
        // A different colour on every row and column.
        glBegin(GL_POINTS);
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                glColor4ub(GLubyte(x), GLubyte(y), GLubyte(x + y), 255);
                glVertex2f(float(x) + 0.5f, float(y) + 0.5f);
            }
        glEnd();
        CArgbImage raw(RECT{0, 0, size.x, size.y}), frame(RECT{0, 0, size.x, size.y});
        ASSERT_EQ(ReadGLBackBuffer(raw), 1);
        ASSERT_TRUE(ReadFramePixels(frame));
        raw.SwapRedBlue();
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                ASSERT_EQ(frame.Row(y)[x], raw.Row(size.y - 1 - y)[x])
                    << size.x << " x " << size.y << " at " << x << ", " << y;
        EXPECT_EQ(frame.Row(0)[0], 0xFF000000u) << size.x << " x " << size.y;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(HeadlessGL, UnpremultipliedReadBackDividesByTheKeptAlpha) {
    // Each column holds one case: the frame's colour (R, G, B, A bytes) and
    // the alpha the image held from the first pass.
    struct Case {
        uint8_t r, g, b, a;
        uint32_t keptAlpha;
        uint32_t expected;
    };
    const Case cases[] = {
        {100, 50, 25, 255, 255, 0xFF643219},
        {64, 32, 16, 128, 128, 0x807F3F1F},  // x 255 / 128
        {200, 32, 64, 128, 128, 0x80FF3F7F}, // 200 x 255 / 128 stops at 255
        {10, 20, 30, 40, 0, 0},              // no alpha: no pixel
    };
    const int n = int(std::size(cases));
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < n; ++i) {
        glColor4ub(cases[i].r, cases[i].g, cases[i].b, cases[i].a);
        glRectf(float(i), kHeight - 1, float(i + 1), kHeight); // bottom row of the frame
    }
    CArgbImage image(RECT{0, 0, n, 1});
    for (int i = 0; i < n; ++i)
        image.Row(0)[i] = cases[i].keptAlpha << 24 | 0x00ABCDEF;
    ASSERT_EQ(ReadGLBackBufferUnpremultiplied(image), 1);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(image.Row(0)[i], cases[i].expected) << i;
}

TEST_F(HeadlessGL, FramesLargerThanTheFirstSurfaceGrowIt) {
    renderer.SetupFrame(CFrameRequest::Output(2000, 1500, 0xFF102030));
    glMatrixMode(GL_MODELVIEW);
    glColor4ub(255, 255, 255, 255);
    glRectf(1990, 1490, 2000, 1500); // bottom-right corner of the frame
    CArgbImage read(RECT{0, 0, 2000, 1500});
    ReadGLBackBuffer(read);
    EXPECT_EQ(read.Row(1499)[1999], 0xFF302010u); // top-right: background
    EXPECT_EQ(read.Row(0)[1999], 0xFFFFFFFFu);
    EXPECT_EQ(read.Row(0)[0], 0xFF302010u);
}

TEST_F(HeadlessGL, FramesBeyondTheAdvertisedPbufferSizeGrowTheSurface) {
    renderer.SetupFrame(CFrameRequest::Output(5000, 40, 0xFF0000FF));
    CArgbImage read(RECT{0, 0, 5000, 40});
    ReadGLBackBuffer(read);
    EXPECT_EQ(read.Row(39)[4999], 0xFFFF0000u);
}

TEST_F(HeadlessGL, FrameBeyondWhatOpenGLDrawsIsCutWithOneWarning) {
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    CCapturingReportSink sink;
    for (int i = 0; i < 2; ++i)
        renderer.SetupFrame(CFrameRequest::Output(dims[0] + 100, 4, 0xFF00FF00));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, ReportKind::Warning);
    EXPECT_NE(sink.entries[0].text.find(std::to_string(dims[0] + 100) + " x 4 pixels"),
              std::string::npos);
    // What fits is drawn.
    CArgbImage read(RECT{0, 0, dims[0] + 100, 4});
    ReadGLBackBuffer(read);
    EXPECT_EQ(read.Row(3)[dims[0] - 1], 0xFF00FF00u);
    EXPECT_EQ(read.Row(3)[dims[0]], 0u);
}

TEST(GLContext, ReadBackBeyondTheSurfaceGivesTransparentBlack) {
    const std::unique_ptr<CGLContext> context = CreateOffscreenGLContext(16, 16);
    ASSERT_EQ(context->MakeCurrent(), 1);
    EXPECT_EQ(CGLContext::GetCurrent(), context.get());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    CArgbImage image(RECT{0, 0, 24, 20});
    image.Fill(0x12345678);
    ASSERT_EQ(ReadGLBackBuffer(image), 1);
    EXPECT_EQ(image.Row(15)[15], 0xFFFFFFFFu);
    EXPECT_EQ(image.Row(15)[16], 0u);
    EXPECT_EQ(image.Row(16)[0], 0u);
    EXPECT_EQ(image.Row(19)[23], 0u);
    // The frame read-back puts the missing rows at the top.
    image.Fill(0x12345678);
    ASSERT_TRUE(ReadFramePixels(image));
    EXPECT_EQ(image.Row(4)[15], 0xFFFFFFFFu);
    EXPECT_EQ(image.Row(19)[0], 0xFFFFFFFFu);
    EXPECT_EQ(image.Row(3)[0], 0u);
    EXPECT_EQ(image.Row(4)[16], 0u);
    context->DoneCurrent();
    EXPECT_EQ(CGLContext::GetCurrent(), nullptr);
}

TEST(GLContext, ContextsShareNoTextures) {
    const std::unique_ptr<CGLContext> first = CreateOffscreenGLContext(8, 8);
    const std::unique_ptr<CGLContext> second = CreateOffscreenGLContext(8, 8);
    ASSERT_NE(first->GetId(), second->GetId());
    ASSERT_EQ(first->MakeCurrent(), 1);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    EXPECT_TRUE(glIsTexture(name));
    ASSERT_EQ(second->MakeCurrent(), 1);
    EXPECT_FALSE(glIsTexture(name));
    // A deleted context gets a new id: names made before mean nothing.
    const uint64_t id = second->GetId();
    second->Delete();
    EXPECT_FALSE(second->IsCreated());
    EXPECT_NE(second->GetId(), id);
    EXPECT_EQ(CGLContext::GetCurrent(), nullptr);
    EXPECT_EQ(second->MakeCurrent(), 0);
}

TEST_F(HeadlessGL, ReadBackWithoutAContextClearsTheImage) {
    renderer.Release();
    EXPECT_EQ(CGLContext::GetCurrent(), nullptr);
    CArgbImage image(RECT{0, 0, 4, 4});
    image.Fill(0x12345678);
    EXPECT_EQ(ReadGLBackBuffer(image), 0);
    EXPECT_EQ(image.Row(3)[3], 0u);
    image.Fill(0x12345678);
    EXPECT_FALSE(ReadFramePixels(image));
    EXPECT_EQ(image.Row(3)[3], 0u);
    image.Fill(0xFF000000);
    EXPECT_EQ(ReadGLBackBufferUnpremultiplied(image), 0);
    EXPECT_EQ(image.Row(0)[0], 0u);
}

TEST_F(HeadlessGL, DestroyedRendererIsNoLongerCurrent) {
    {
        CGLRenderer other;
        ASSERT_EQ(other.Create(nullptr, 8, 8, 0), 1);
        SetGLRenderer(&other);
    }
    EXPECT_EQ(GetGLRenderer(), nullptr);
}

} // namespace
