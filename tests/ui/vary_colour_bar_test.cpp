// The gradient bar driven with the mouse and the keyboard: inserting,
// selecting, dragging stops and mid-points, deleting, what it reports to
// the gradient page, and what it draws.
#include "foundation/io/archive.h"
#include "gradient_fills.h"
#include "test_support.h"
#include "ui/vary_colour_bar.h"
#include "ui_fixture.h"

#include <QImage>

#include <vector>

namespace {

struct CEditNotice {
    uint32_t colour;
    int index;
    GradientEdit edit;
    int stopCount; // of the gradient the notice carried
    bool operator==(const CEditNotice&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CEditNotice& n) {
    return out << "{0x" << std::hex << n.colour << std::dec << ", " << n.index << ", "
               << int(n.edit) << ", " << n.stopCount << "}";
}

// A bar whose ramp is 200 x 32 pixels from (8, 12): a stop at position p
// stands at x = 8 + 200 p; its handle spans y 44..59, the insertion strip
// y 44..51; mid-point handles span y 0..11.
class VaryColorBar : public testing::Test {
protected:
    void SetUp() override {
        dialog.show();
        bar = new CVaryColorBar(&dialog, 504);
        bar->setGeometry(0, 0, 216, 60);
        bar->show();
        QObject::connect(
            bar, &CVaryColorBar::GradientEdited,
            [this](const CGradientFill& g, uint32_t colour, int index, GradientEdit edit) {
                notices.push_back({colour, index, edit, g.stopCount});
            });
    }
    static int X(float position) { return 8 + int(200 * position); }
    std::vector<float> Positions() const {
        std::vector<float> positions;
        for (int i = 0; i < bar->Stops().Count(); ++i)
            positions.push_back(bar->Stops().Stop(i).position);
        return positions;
    }
    void Click(QPoint p) {
        Press(bar, p);
        Release(bar, p);
    }

    QWidget dialog;
    CVaryColorBar* bar = nullptr;
    std::vector<CEditNotice> notices;
};

// Opaque black at 0.2 (x 48), transparent white at 0.6 (x 128).
CGradientFill BlackToClear() {
    return GradientOf({{0.2f, 0xFF000000}, {0.6f, 0x00FFFFFF}});
}

TEST_F(VaryColorBar, ClickUnderTheRampInsertsABlendedStop) {
    constexpr GradientEdit kIn = GradientEdit::StopInserted;
    constexpr GradientEdit kEnd = GradientEdit::ChangeEnded;
    struct Case {
        QPoint click;
        int selection;
        std::vector<CEditNotice> expected;
    };
    const Case cases[] = {
        // Half-way between the stops: each channel half-way, truncated.
        {{88, 46}, 1, {{0x807F7F7F, 1, kIn, 3}, {0x807F7F7F, -1, kEnd, 3}}},
        // Before the first and after the last: that stop's colour.
        {{20, 47}, 0, {{0xFF000000, 0, kIn, 3}, {0xFF000000, -1, kEnd, 3}}},
        {{180, 44}, 2, {{0x00FFFFFF, 2, kIn, 3}, {0x00FFFFFF, -1, kEnd, 3}}},
        // Below the strip, or above the ramp off every handle: nothing.
        {{88, 52}, -1, {}},
        {{150, 5}, -1, {}},
    };
    for (const Case& c : cases) {
        bar->LoadGradient(BlackToClear());
        notices.clear();
        Click(c.click);
        EXPECT_EQ(notices, c.expected) << c.click.x() << "," << c.click.y();
        EXPECT_EQ(bar->Selection(), c.selection);
        EXPECT_EQ(bar->Stops().Count(), c.expected.empty() ? 2 : 3);
        if (c.selection >= 0) {
            EXPECT_EQ(bar->Stops().Stop(c.selection).position, float(c.click.x() - 8) / 200);
        }
    }
}

TEST_F(VaryColorBar, The257thStopIsRefusedButTheClickStillEnds) {
    CGradientFill full;
    full.stopCount = CGradientFill::kMaxStops;
    for (size_t i = 0; i < CGradientFill::kMaxStops; ++i) {
        full.positions[i] = 0.0f;
        full.colours[i] = 0xFF000000 | uint32_t(i);
    }
    bar->LoadGradient(full);
    Click({100, 46});
    EXPECT_EQ(notices, (std::vector<CEditNotice>{{0, -1, GradientEdit::ChangeEnded, 256}}));
    EXPECT_EQ(bar->Stops().Count(), 256);
}

TEST_F(VaryColorBar, DraggedStopFollowsEveryMoveAndPushesItsNeighbours) {
    // The default gradient: stops at 0, 0.25, 0.5, 0.75, 0.9.
    Press(bar, {X(0.5f), 52});
    EXPECT_EQ(notices, (std::vector<CEditNotice>{{0xFFFF0000, 2, GradientEdit::StopSelected, 5}}));
    EXPECT_EQ(dialog.focusWidget(), bar) << "a press takes the keyboard";
    struct Step {
        int x;
        std::vector<float> positions;
    };
    const Step steps[] = {
        {170, {0.0f, 0.25f, 0.81f, 0.81f, 0.9f}},
        {300, {0.0f, 0.25f, 1.0f, 1.0f, 1.0f}},
        {-40, {0.0f, 0.0f, 0.0f, 1.0f, 1.0f}},
        {58, {0.0f, 0.0f, 0.25f, 1.0f, 1.0f}},
    };
    for (const Step& s : steps) {
        Move(bar, {s.x, 52});
        // Not one move behind: the gradient already holds this move.
        EXPECT_EQ(Positions(), s.positions) << s.x;
        for (size_t i = 0; i < s.positions.size(); ++i)
            EXPECT_EQ(bar->Stops().Gradient().positions[i], s.positions[i]) << s.x;
    }
    Release(bar, {58, 52});
    EXPECT_EQ(notices.size(), 2u) << "nothing is sent while dragging";
    EXPECT_EQ(notices.back(), (CEditNotice{0xFFFF0000, -1, GradientEdit::ChangeEnded, 5}));
}

TEST_F(VaryColorBar, MidPointDragsBetweenItsStopsOnly) {
    // The mid-point of stop 1 (between 0 and 0.25) stands at x 8 + 25.
    Press(bar, {33, 6});
    EXPECT_EQ(bar->Selection(), CVaryColorBar::kMidPointSelection + 1);
    EXPECT_TRUE(notices.empty()) << "selecting a mid-point reports nothing";
    struct Step {
        int x;
        float midPoint;
    };
    const Step steps[] = {{48, 0.8f}, {100, 1.0f}, {0, 0.0f}, {18, 0.2f}};
    for (const Step& s : steps) {
        Move(bar, {s.x, 6});
        EXPECT_NEAR(bar->Stops().Stop(1).midPoint, s.midPoint, 1e-6) << s.x;
        EXPECT_EQ(bar->Stops().Gradient().midPoints[0], bar->Stops().Stop(1).midPoint);
    }
    Release(bar, {18, 6});
    EXPECT_EQ(notices, (std::vector<CEditNotice>{{0, -1, GradientEdit::ChangeEnded, 5}}))
        << "no stop selected: colour 0";
}

TEST_F(VaryColorBar, DeleteRemovesTheSelectedStopButNeverBelowTwo) {
    struct Step {
        int click; // x of the stop to select first, or -1
        int removedIndex;
        uint32_t removedColour;
        int selectionAfter;
    };
    // Default colours: blue, green, red, yellow, cyan.
    const Step steps[] = {{X(0.9f), 4, 0xFF00FFFF, 3}, // the last: the new last is selected
                          {-1, 3, 0xFFFFFF00, 2},
                          {X(0.0f), 0, 0xFF0000FF, 0}}; // the next takes its index
    for (const Step& s : steps) {
        if (s.click >= 0)
            Click({s.click, 52});
        notices.clear();
        Key(bar, Qt::Key_Delete);
        EXPECT_EQ(notices,
                  (std::vector<CEditNotice>{{s.removedColour, s.removedIndex,
                                             GradientEdit::StopDeleted, bar->Stops().Count()}}));
        EXPECT_EQ(bar->Selection(), s.selectionAfter);
    }
    ASSERT_EQ(bar->Stops().Count(), 2);
    notices.clear();
    Key(bar, Qt::Key_Delete);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(bar->Stops().Count(), 2);
}

TEST_F(VaryColorBar, PageRecoloursTheSelectedStopWithoutHearingBack) {
    Click({X(0.25f), 52});
    notices.clear();
    bar->SetSelectedColour(0x80123456);
    EXPECT_EQ(bar->Stops().Stop(1).colour, 0x80123456u);
    EXPECT_EQ(bar->Stops().Gradient().colours[1], 0x80123456u);
    EXPECT_TRUE(notices.empty());
    // A mid-point selected: nothing to recolour.
    Click({33, 6});
    notices.clear();
    bar->SetSelectedColour(0xFFFFFFFF);
    for (int i = 0; i < bar->Stops().Count(); ++i)
        EXPECT_NE(bar->Stops().Stop(i).colour, 0xFFFFFFFFu);
    EXPECT_TRUE(notices.empty());
}

TEST_F(VaryColorBar, DataExchangeGivesBackWhatItWasGiven) {
    CGradientFill gradient = BlackToClear();
    gradient.repeatCount = 4;
    gradient.angle = 75.0f;
    gradient.shapeKind = 1;
    gradient.points[2] = CFPoint(3, 9);
    CDataExchange load(&dialog, false);
    DDX_VaryColorBar(load, 504, gradient);
    EXPECT_TRUE(notices.empty()) << "loading reports nothing";
    CGradientFill stored;
    CDataExchange save(&dialog, true);
    DDX_VaryColorBar(save, 504, stored);
    EXPECT_EQ(StoreToBytes(stored), StoreToBytes(gradient));
    // An edit reaches the variable; what the bar does not edit passes
    // through.
    Click({88, 46});
    DDX_VaryColorBar(save, 504, stored);
    EXPECT_EQ(stored.stopCount, 3);
    EXPECT_EQ(stored.colours[1], 0x807F7F7Fu);
    EXPECT_EQ(stored.angle, 75.0f);
    EXPECT_EQ(stored.points[2], CFPoint(3, 9));
}

TEST_F(VaryColorBar, TransparentStopsShowTheCheckerboard) {
    // Opaque red at the left end, fully transparent from the middle on.
    bar->LoadGradient(GradientOf({{0.0f, 0xFFFF0000}, {0.5f, 0x000000FF}, {1.0f, 0x000000FF}}));
    const QImage shot = bar->grab().toImage();
    // Cells 200 / 24 wide and 32 / 8 high; column 18 covers x 150..157 of the
    // ramp: dark in row 0, light in row 1, and the other way in column 19.
    struct Probe {
        QPoint rampPixel;
        QRgb colour;
    };
    const Probe probes[] = {{{152, 1}, qRgb(4, 4, 4)},
                            {{152, 5}, qRgb(250, 250, 250)},
                            {{160, 1}, qRgb(250, 250, 250)},
                            {{160, 5}, qRgb(4, 4, 4)},
                            {{0, 10}, qRgb(255, 0, 0)}};
    for (const Probe& p : probes) {
        EXPECT_EQ(shot.pixel(p.rampPixel + QPoint(8, 12)) & 0xFFFFFF, p.colour & 0xFFFFFF)
            << p.rampPixel.x() << "," << p.rampPixel.y();
    }
}

} // namespace
