// The live controls the simulated-control figures are taken from: each
// standard kind's real widget built off screen from its item and grabbed;
// and a project of one figure of each kind, saved and rendered by the
// headless renderer.
#include "app/simctl/sim_control_window.h"
#include "builtins/builtins.h"
#include "command_runner.h"
#include "foundation/io/archive.h"
#include "scene/scene_manager.h"
#include "simctl/sim_control_registry.h"
#include "simctl/sim_control_test_pictures.h"
#include "simctl/sim_standard_kinds.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QRegion>
#include <gtest/gtest.h>

#include <set>

namespace {

// The order matters to the project test, which lays these nine out three to a row and takes the
// first, the button, as the picture it saves. A tenth kind would start a fourth row at y = 15 + 3
// * 100 = 315 and run past the 320 pixel canvas, so that test's layout has to grow along with this
// list.
const unsigned kStandardKinds[] = {kSimButton, kSimCheckBox, kSimRadioBox, kSimGroupBox, kSimStatic,
                                   kSimEdit,   kSimListBox,  kSimComboBox, kSimDialog};

// The kind must be registered, since the created item is used without a null check. Only the two
// list kinds get a caption here; its three entries are deliberately out of alphabetical order so
// that a sorted list can be told from an unsorted one. Other kinds keep the caption the registry
// gave them.
std::unique_ptr<CSimControlItem> MakeItem(unsigned kind, const RECT& rect) {
    std::unique_ptr<CSimControlItem> item = GetSimControlRegistry().Create(kind);
    item->rect = rect;
    if (kind == kSimListBox || kind == kSimComboBox)
        item->caption = "Cherry\r\nApple\r\nBanana";
    return item;
}

// Counts whole 32-bit values, so two pixels that differ only in alpha count as two colours. The
// caller first checks that each pixel is opaque, which leaves the count to colour alone.
int DistinctColours(const CArgbImage& pixels) {
    std::set<uint32_t> colours(pixels.Pixels(), pixels.Pixels() + pixels.PixelCount());
    return int(colours.size());
}

class SimControlPainters : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
};

} // namespace

// Every standard kind paints a control of the item's size, opaque, with
// more in it than a plain field.
TEST_F(SimControlPainters, EveryStandardKindPaintsItsControl) {
    for (unsigned kind : kStandardKinds) {
        CSimControlObject figure;
        // The rectangle is 120 by 80 and starts away from the origin, so a capture that moved the
        // figure to 0,0 or changed its size would fail the two comparisons below.
        figure.SetItem(MakeItem(kind, RECT{10, 20, 130, 100}));
        ASSERT_TRUE(CaptureSimControl(figure, true)) << kind;
        ASSERT_TRUE(figure.picture && figure.picture->HasPixels()) << kind;
        EXPECT_EQ(figure.picture->rect, (RECT{10, 20, 130, 100})) << kind;
        EXPECT_EQ(figure.GetItem()->rect, (RECT{10, 20, 130, 100})) << kind;
        for (size_t i = 0; i < figure.picture->PixelCount(); ++i)
            ASSERT_EQ(figure.picture->Pixels()[i] >> 24, 0xFFu) << kind;
        // A blank field has one colour and a field with a plain border two, so three is the least
        // that shows something more was drawn.
        EXPECT_GE(DistinctColours(*figure.picture), 3) << kind;
    }
}

TEST_F(SimControlPainters, AButtonOfItsOwnSizeIsTakenWhole) {
    CSimControlObject figure;
    // Right and bottom are exclusive: 175 - 100 gives the width of 75 and 73 - 50 the height of 23
    // expected below.
    figure.SetItem(MakeItem(kSimButton, RECT{100, 50, 175, 73}));
    ASSERT_TRUE(CaptureSimControl(figure, false));
    EXPECT_EQ(figure.GetItem()->rect, (RECT{100, 50, 175, 73}));
    EXPECT_EQ(figure.picture->Width(), 75);
    EXPECT_EQ(figure.picture->Height(), 23);
}

// A widget with an elliptic mask is cleared outside it.
TEST_F(SimControlPainters, TheControlsRegionCutsThePicture) {
    std::unique_ptr<CSimControlItem> item = MakeItem(kSimButton, RECT{0, 0, 60, 30});
    // The window is built by hand instead of through CaptureSimControl because the mask has to be
    // set on the live widget between its creation and the capture.
    CSimControlWindow window(*item);
    ASSERT_NE(window.Widget(), nullptr);
    window.Widget()->setMask(QRegion(0, 0, 60, 30, QRegion::Ellipse));
    CSimControlObject figure;
    // The figure takes ownership of what it is given, so it gets a clone and the item the window
    // was built from stays alive.
    figure.SetItem(item->Clone());
    figure.CaptureWindow(window);
    const CArgbImage& p = *figure.picture;
    // The corners 0,0 and 59,29 lie outside the ellipse and must be zero in all four channels,
    // alpha included; the centre at 30,15 lies inside and stays opaque.
    EXPECT_EQ(p.Pixels()[0], 0u);
    EXPECT_EQ(p.Row(29)[59], 0u);
    EXPECT_EQ(p.Row(15)[30] >> 24, 0xFFu);
}

// Disabled shows on every kind, the six that used to ignore it included.
TEST_F(SimControlPainters, DisabledControlsLookDisabled) {
    for (unsigned kind : kStandardKinds) {
        if (kind == kSimDialog)
            continue; // a frame without controls looks the same either way
        CSimControlObject enabled, disabled;
        enabled.SetItem(MakeItem(kind, RECT{0, 0, 120, 80}));
        std::unique_ptr<CSimControlItem> off = MakeItem(kind, RECT{0, 0, 120, 80});
        off->disabled = 1;
        disabled.SetItem(std::move(off));
        ASSERT_TRUE(CaptureSimControl(enabled, false));
        ASSERT_TRUE(CaptureSimControl(disabled, false));
        // ComparePixels gives 0 for pictures that differ, so this expects a difference. The two
        // items are made alike apart from the disabled flag, which leaves that flag as the only
        // cause.
        EXPECT_EQ(enabled.picture->ComparePixels(*disabled.picture), 0) << kind;
    }
}

TEST_F(SimControlPainters, FlagsShowInThePicture) {
    // The checks inside are EXPECT and not ASSERT because a failing ASSERT returns without a
    // value, which does not compile in a lambda that returns a bool.
    const auto differs = [](std::unique_ptr<CSimControlItem> a,
                            std::unique_ptr<CSimControlItem> b) {
        CSimControlObject first, second;
        first.SetItem(std::move(a));
        second.SetItem(std::move(b));
        EXPECT_TRUE(CaptureSimControl(first, false));
        EXPECT_TRUE(CaptureSimControl(second, false));
        return first.picture->ComparePixels(*second.picture) == 0;
    };
    auto checked = MakeItem(kSimCheckBox, RECT{0, 0, 100, 24});
    auto unchecked = MakeItem(kSimCheckBox, RECT{0, 0, 100, 24});
    // Only this item is changed; the other keeps its initial state, so the pair differs only if a
    // new check box starts out checked.
    static_cast<CSimCheckBoxItem&>(*unchecked).checked = 0;
    EXPECT_TRUE(differs(std::move(checked), std::move(unchecked)));
    auto pushed = MakeItem(kSimButton, RECT{0, 0, 75, 23});
    static_cast<CSimButtonItem&>(*pushed).pushed = 1;
    EXPECT_TRUE(differs(std::move(pushed), MakeItem(kSimButton, RECT{0, 0, 75, 23})));
    auto edged = MakeItem(kSimStatic, RECT{0, 0, 80, 30});
    edged->clientEdge = 1;
    EXPECT_TRUE(differs(std::move(edged), MakeItem(kSimStatic, RECT{0, 0, 80, 30})));
    auto active = MakeItem(kSimDialog, RECT{0, 0, 200, 120});
    active->focused = 1;
    EXPECT_TRUE(differs(std::move(active), MakeItem(kSimDialog, RECT{0, 0, 200, 120})));
}

TEST_F(SimControlPainters, ListsTakeTheirEntriesFromTheCaptionLines) {
    auto list = MakeItem(kSimListBox, RECT{0, 0, 100, 80});
    {
        CSimControlWindow window(*list);
        auto* widget = dynamic_cast<QListWidget*>(window.Widget());
        ASSERT_NE(widget, nullptr);
        ASSERT_EQ(widget->count(), 3);
        EXPECT_EQ(widget->item(0)->text(), "Cherry");
        EXPECT_EQ(widget->item(2)->text(), "Banana");
        EXPECT_TRUE(widget->selectedItems().isEmpty());
    }
    // The first window is gone by now. The changed flag is seen through a second window built from
    // the same item, whose entries then run Apple, Banana, Cherry.
    static_cast<CSimListBoxItem&>(*list).sort = 1;
    {
        CSimControlWindow window(*list);
        auto* widget = dynamic_cast<QListWidget*>(window.Widget());
        EXPECT_EQ(widget->item(0)->text(), "Apple");
        EXPECT_EQ(widget->item(2)->text(), "Cherry");
    }
    // The expected selection is the entry count halved and rounded down: 3 entries give index 1, 4
    // give index 2. Type 1 has an edit field, type 2 does not.
    const struct {
        const char* caption;
        int type;
        int selected;
        bool editable;
    } combos[] = {{"a\r\nb\r\nc", 2, 1, false},
                  {"a\r\nb\r\nc\r\nd", 2, 2, false},
                  {"a\r\nb\r\nc", 1, 1, true}};
    for (const auto& c : combos) {
        auto item = MakeItem(kSimComboBox, RECT{0, 0, 100, 24});
        item->caption = c.caption;
        static_cast<CSimComboBoxItem&>(*item).type = c.type;
        CSimControlWindow window(*item);
        auto* combo = dynamic_cast<QComboBox*>(window.Widget());
        ASSERT_NE(combo, nullptr) << c.caption;
        EXPECT_EQ(combo->currentIndex(), c.selected) << c.caption;
        EXPECT_EQ(combo->isEditable(), c.editable) << c.caption;
    }
    // "Dropdown" is the simple style: an edit field over a list always
    // shown, the middle entry selected.
    auto simple = MakeItem(kSimComboBox, RECT{0, 0, 100, 80});
    // The type is left as created, so this part depends on a new combo box having the simple
    // style.
    CSimControlWindow window(*simple);
    EXPECT_EQ(dynamic_cast<QComboBox*>(window.Widget()), nullptr);
    auto* shown = window.Widget()->findChild<QListWidget*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->currentRow(), 1);
}

// One control of each standard kind in a project, saved and rendered by
// quorvane-render: each shows its own picture where it stands.
TEST_F(SimControlPainters, AProjectOfEveryKindRendersHeadless) {
    CSceneManager scene(SceneSettingsFiles::Ignore);
    scene.SetCanvasSize(POINT{480, 320});
    scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(0xFF3A6EA5u);
    std::vector<CSimControlObject*> figures;
    int index = 0;
    for (unsigned kind : kStandardKinds) {
        // Index 4, for example, falls in column 1, row 1, and its rectangle is 175,115 to 315,200.
        // The last column ends at 470 and the last row at 300, inside the 480 by 320 canvas.
        const int column = index % 3, row = index / 3;
        ++index;
        const RECT rect{20 + column * 155, 15 + row * 100, 20 + column * 155 + 140,
                        15 + row * 100 + (kind == kSimButton ? 23 : 85)};
        auto figure = std::make_unique<CSimControlObject>();
        figure->SetItem(MakeItem(kind, rect));
        ASSERT_TRUE(CaptureSimControl(*figure, true)) << kind;
        // The span has to include frame 0, the one frame rendered below.
        figure->SetSpan(0, 10);
        // The raw pointer is taken before the move; the scene owns the figure from the next line
        // on, so these pointers are good only while the scene keeps its objects.
        figures.push_back(figure.get());
        scene.AddObject(std::move(figure));
    }
    const std::string project = ArtifactPath("sim-controls.QRV");
    {
        CDiskFile file;
        ASSERT_TRUE(file.Open(project, CDiskFile::Mode::Write));
        CArchive ar(&file, CArchive::store);
        std::string error;
        ASSERT_TRUE(scene.SerializeProject(ar, error)) << error;
        // The file is closed, and the close checked, before the renderer runs as a separate
        // process and reads it.
        ASSERT_TRUE(file.Close());
    }
    const std::string prefix = ArtifactPath("sim-controls-frame");
    // The frame number replaces %d, so the single frame 0 arrives as the prefix followed by 0.png.
    const CCommandResult run =
        RunCommand({QUORVANE_RENDER_BIN, project, "-o", prefix + "%d.png", "--frames", "0-0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const QImage frame =
        QImage(QString::fromStdString(prefix + "0.png")).convertToFormat(QImage::Format_ARGB32);
    // An image that failed to load has size 0 by 0, so this also stops the test before any pixel
    // is read from it.
    ASSERT_EQ(frame.size(), QSize(480, 320));
    for (CSimControlObject* figure : figures) {
        const CArgbImage& picture = *figure->picture;
        // A few points inside each control match its picture.
        for (const auto& [fx, fy] : {std::pair{0.5, 0.5}, {0.25, 0.3}, {0.8, 0.7}}) {
            // The fractions stay below 1 and are truncated, so each point falls inside the
            // picture. For a control at 20,115 sized 140 by 85, the pair 0.25, 0.3 gives x = 55
            // and y = 140, which is column 35 of row 25 in its own picture.
            const int x = picture.rect.left + int(fx * picture.Width());
            const int y = picture.rect.top + int(fy * picture.Height());
            const QRgb shown = frame.pixel(x, y);
            const uint32_t own = picture.Row(y - picture.rect.top)[x - picture.rect.left];
            // Each colour channel may be off by up to 8 of 255; alpha is not compared.
            EXPECT_NEAR(qRed(shown), int((own >> 16) & 0xFF), 8) << figure->GetItem()->GetName();
            EXPECT_NEAR(qGreen(shown), int((own >> 8) & 0xFF), 8) << figure->GetItem()->GetName();
            EXPECT_NEAR(qBlue(shown), int(own & 0xFF), 8) << figure->GetItem()->GetName();
        }
    }
    // Between the controls the page's fill shows.
    EXPECT_EQ(frame.pixel(10, 5) & 0xFFFFFFu, 0x3A6EA5u);
    PictureOf(*figures.front()->picture)
        .save(QString::fromStdString(ArtifactPath("sim-button.png")));
}
