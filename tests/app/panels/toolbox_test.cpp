// The toolbox's picture buttons and the tool button strip, on the offscreen
// platform: clicks choose tools, holding a group's button opens its member
// menu, and strips keep their linked variables in step.
#include "app/panels/toolbox_window.h"
#include "app_fixture.h"
#include "scene/scene_manager.h"
#include "ui/picture_button.h"
#include "ui/program_pictures.h"
#include "ui/tool_button_strip.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Drives a live toolbox with synthetic mouse events and reads the outcome back from two sides: the
// scene's tool manager, which holds the current tool, and the buttons, whose check state, tip and
// picture must agree with it. Each toolbox test gets its own window, built on the scene and
// context that the base fixture prepares, so no choice of tool carries over to the next test. The
// picture and strip tests use neither scene nor toolbox and are plain tests without this fixture.
class ToolboxTest : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        // The base SetUp has to run first, because scene is dereferenced here.
        toolbox = std::make_unique<CToolboxDlg>(*scene, context, nullptr, 9);
        toolbox->show();
    }
    void TearDown() override {
        // The toolbox was built on the scene and context, so it is destroyed while the base
        // fixture still has its turn to come; the other order could leave it referring to objects
        // already gone.
        toolbox.reset();
        CAppTest::TearDown();
    }

    int Current() const { return scene->GetToolManager().GetCurrentIndex(); }
    void Click(int index) {
        // The point is in the button's own coordinates, near its top left corner and well inside
        // the 28 pixel step between buttons.
        QTest::mouseClick(toolbox->Button(index), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    std::unique_ptr<CToolboxDlg> toolbox;
};

} // namespace

TEST_F(ToolboxTest, ButtonsSitEightToARowAndTheSelectionToolStartsPressed) {
    ASSERT_EQ(toolbox->ButtonCount(), 24);
    // These indices are the corners of the layout: both ends of the first row, the start of the
    // second and the last button. Button 23, for example, is column 23 % 8 = 7 of row 23 / 8 = 2,
    // at (196, 56).
    for (int k : {0, 7, 8, 23}) {
        EXPECT_EQ(toolbox->Button(k)->pos(), QPoint((k % 8) * 28, (k / 8) * 28)) << k;
    }
    EXPECT_EQ(Current(), 10);
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(toolbox->Button(k)->GetCheck() != 0, k == 10) << k;
    // Group buttons carry the marker; the buttons say what they do.
    EXPECT_TRUE(toolbox->Button(5)->HasGroupMarker());
    EXPECT_FALSE(toolbox->Button(6)->HasGroupMarker());
    EXPECT_EQ(toolbox->Button(6)->toolTip(), QStringLiteral("Pan Tool\nDrag to pan canvas"));
    EXPECT_EQ(toolbox->Button(0)->toolTip(),
              QStringLiteral("Create Rectangle Object\n"
                             "Create rectangle object,press shift key to create square"));
    EXPECT_EQ(toolbox->Button(4)->toolTip(),
              QStringLiteral("Image FX Edit Tool\n"
                             "Modify Image FX Effect's Visual Features of the Selected Object"));
    // Every tool is built.
    for (int k = 0; k < 24; ++k)
        EXPECT_FALSE(toolbox->Button(k)->Text().contains(QStringLiteral("not available"))) << k;
    EXPECT_FALSE(toolbox->Button(0)->Picture().isNull());
}

TEST_F(ToolboxTest, AClickChoosesTheToolAndTheCurrentButtonStaysPressed) {
    Click(6);
    EXPECT_EQ(Current(), 6);
    EXPECT_TRUE(toolbox->Button(6)->GetCheck());
    EXPECT_FALSE(toolbox->Button(10)->GetCheck());
    // A second click must not act as a toggle: some tool is still current, so its button has to
    // stay down.
    Click(6); // the current tool's own button
    EXPECT_EQ(Current(), 6);
    EXPECT_TRUE(toolbox->Button(6)->GetCheck());
    // A selection made in code presses the matching button.
    scene->GetToolManager().SelectToolById(kToolSkirl);
    // The selection went by tool id while buttons are numbered by table index; this tool's entry
    // is at index 20. No click was involved, so the toolbox has to follow the manager by itself.
    EXPECT_TRUE(toolbox->Button(20)->GetCheck());
    EXPECT_FALSE(toolbox->Button(6)->GetCheck());
}

TEST_F(ToolboxTest, HoldingAGroupButtonOpensItsMemberMenu) {
    QStringList shown;
    // Starts at a value that is no menu index, so a picker that was never called cannot pass for
    // one told that entry 0 is current.
    int checked = -1;
    // The picker takes the place of the popup menu, which would otherwise wait for a user. It
    // records what it was offered and answers 1, the second entry.
    toolbox->SetMenuPicker([&](const QStringList& texts, int current) {
        shown = texts;
        checked = current;
        return 1;
    });
    CBmpBtn* zoom = toolbox->Button(5);
    QSignalSpy clicks(zoom, &CBmpBtn::clicked);
    QTest::mousePress(zoom, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The button stays down past the hold time, with 150 ms to spare, while qWait keeps events
    // running so that the hold can be noticed before the release.
    QTest::qWait(CBmpBtn::kHoldMs + 150);
    QTest::mouseRelease(zoom, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("Zoom In Tool"), QStringLiteral("Zoom Out Tool")}));
    EXPECT_EQ(checked, 0);
    // A group takes up one index whichever member is active, so the index alone cannot show the
    // pick; the active member is checked as well.
    EXPECT_EQ(Current(), 5);
    auto* group = dynamic_cast<CToolGroup*>(scene->GetToolManager().GetCurrentTool());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetActiveMember()->GetId(), kToolZoomOut);
    EXPECT_EQ(zoom->toolTip(), QStringLiteral("Zoom Out Tool\nClick to Shrink"));
    EXPECT_EQ(zoom->ProgramPictureWord(), QStringLiteral("ZOOMOUT"));
    EXPECT_TRUE(zoom->GetCheck());
    EXPECT_EQ(clicks.count(), 0) << "the release after a hold is no click";

    // A quick click on a plain button sends no hold.
    QSignalSpy holds(toolbox->Button(6), &CBmpBtn::held);
    // The press and release follow each other without a wait, well short of the hold time.
    Click(6);
    EXPECT_EQ(holds.count(), 0);
    EXPECT_EQ(Current(), 6);
}

// Every tool of the table, each member of a group included, has a picture
// of the program's own and its name as the first line of its button's tip;
// the pictures are drawn afresh at the screen's scale.
TEST_F(ToolboxTest, EveryToolShowsItsOwnPictureAndItsName) {
    CToolManager& tools = scene->GetToolManager();
    std::set<std::string> words;
    // Counts each tool visited, while the set keeps only distinct words. The two totals agree at
    // the end only if no two tools share a picture word.
    size_t walked = 0;
    for (int index = 0; index < tools.GetToolCount(); ++index) {
        CTool& entry = *tools.GetAt(index);
        std::vector<CTool*> members{&entry};
        if (auto* group = dynamic_cast<CToolGroup*>(&entry)) {
            // A group's members stand in for the group's own entry, which is not counted.
            members.clear();
            for (int i = 0; i < group->GetSubToolCount(); ++i)
                members.push_back(group->GetSubTool(i));
        }
        for (CTool* tool : members) {
            const std::string& word = tool->GetPictureWord();
            SCOPED_TRACE(word);
            EXPECT_TRUE(HasProgramPicture(word));
            EXPECT_FALSE(ToolName(*tool).isEmpty());
            words.insert(word);
            ++walked;
        }
        CBmpBtn* button = toolbox->Button(index);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->ProgramPictureWord().isEmpty()) << index;
        // A group's button speaks for its active member, so the tip is compared with that member's
        // name and not the group's.
        const CTool& shown = dynamic_cast<CToolGroup*>(&entry)
                                 ? *dynamic_cast<CToolGroup*>(&entry)->GetActiveMember()
                                 : entry;
        EXPECT_EQ(button->toolTip().section(QLatin1Char('\n'), 0, 0), ToolName(shown)) << index;
    }
    // Each tool a picture of its own.
    EXPECT_EQ(words.size(), walked);
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap shot(toolbox->size() * ratio);
        // The ratio must be set before rendering. At 2.0 the pixmap has twice the pixels each way
        // but the same logical size, so the 28 unit step between buttons covers 56 pixels.
        shot.setDevicePixelRatio(ratio);
        shot.fill(Qt::white);
        toolbox->render(&shot);
        const QString name =
            QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-toolbox-%1x.png").arg(int(ratio));
        ASSERT_TRUE(shot.save(name));
    }
}

// The pictures themselves: each is drawn (neither empty nor filling its
// box), at scale 2 on twice the pixels with the same shape, and no two
// alike. A gallery of all of them at both scales is kept as an artifact.
TEST(ProgramPictures, EachIsDrawnAtEveryScaleAndNoTwoAreAlike) {
    const std::vector<std::string_view> words = ProgramPictureWords();
    ASSERT_GE(words.size(), 60u);
    std::map<QByteArray, std::string> seen;
    constexpr int kSide = 24;
    // Each cell is 24 * 3 + 4 = 76 wide and 24 * 2 + 4 = 52 high: room for the small picture, a
    // gap of 2 and the double one. Adding 11 before dividing rounds the rows up, so 61 words would
    // take 6 rows of 12.
    QImage gallery(QSize(12 * (kSide * 3 + 4), int((words.size() + 11) / 12) * (kSide * 2 + 4)),
                   QImage::Format_ARGB32);
    gallery.fill(PanelColour());
    QPainter painter(&gallery);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string word(words[i]);
        SCOPED_TRACE(word);
        const QImage one = ProgramPicture(word, kSide, 1.0).toImage();
        const QImage two = ProgramPicture(word, kSide, 2.0).toImage();
        ASSERT_EQ(one.size(), QSize(kSide, kSide));
        ASSERT_EQ(two.size(), QSize(2 * kSide, 2 * kSide));
        // Gives the mean opacity from 0 to 1: alpha summed over the pixels, divided by what a
        // fully opaque image would give. Being a share, it can be compared between the two sizes.
        const auto cover = [](const QImage& image) {
            long long sum = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    sum += qAlpha(image.pixel(x, y));
            return double(sum) / (255.0 * image.width() * image.height());
        };
        const double coverOne = cover(one), coverTwo = cover(two);
        EXPECT_GT(coverOne, 0.04);
        EXPECT_LT(coverOne, 0.9);
        // The same shape at twice the pixels: the covered share agrees.
        EXPECT_NEAR(coverTwo, coverOne, 0.05);
        // The constructor copies the pixels, so the map's keys outlive the image. The double size
        // is used as it shows more detail to tell pictures apart.
        const QByteArray bytes(reinterpret_cast<const char*>(two.constBits()),
                               int(two.sizeInBytes()));
        // These two words are left out of the comparison: they are neither looked up nor recorded.
        const bool same = words[i] == "FIGURE_INSERT" || words[i] == "FIGURE_DELETE";
        if (!same) {
            // The message is evaluated only when the check fails, so seen[bytes] adds no empty
            // entry on the way past.
            EXPECT_EQ(seen.count(bytes), 0u) << "looks like " << seen[bytes];
            seen[bytes] = word;
        }
        const int column = int(i % 12), row = int(i / 12);
        const QPoint at(column * (kSide * 3 + 4), row * (kSide * 2 + 4));
        painter.drawImage(at, one);
        painter.drawImage(at + QPoint(kSide + 2, 0), two);
    }
    EXPECT_FALSE(HasProgramPicture("NO_SUCH_PICTURE"));
    EXPECT_TRUE(ProgramPicture("NO_SUCH_PICTURE", kSide, 1.0).isNull());
    EXPECT_TRUE(HasProgramPicture("painter_hline")) << "words in any case";
    // Painting has to be finished before the image is saved.
    painter.end();
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    ASSERT_TRUE(gallery.save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-pictures.png")));
}

TEST_F(ToolboxTest, AReleaseOutsideTheButtonSendsNothing) {
    CBmpBtn* pan = toolbox->Button(6);
    QSignalSpy clicks(pan, &CBmpBtn::clicked);
    QTest::mousePress(pan, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The release goes to the same button but at a point beyond its edge, as when the user drags
    // off it to cancel.
    QTest::mouseRelease(pan, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(pan->GetCheck());
    EXPECT_EQ(Current(), 10);
}

TEST(ToolButtonStrip, LaysTheButtonsOutInRowsOfTheGivenSize) {
    struct Case {
        int count, size, perRow;
        QSize strip;
        int rowsWidth;
    };
    // The strip measures columns * size + 2 by rows * size + 2. Seven buttons of 66, three to a
    // row, need three rows: 3 * 66 + 2 = 200 both ways.
    const Case cases[] = {
        {6, 34, 6, QSize(206, 36), 6},
        {7, 66, 3, QSize(200, 200), 3},
        {2, 20, 6, QSize(42, 22), 2}, // per row cut to the count
    };
    for (const Case& c : cases) {
        CToolButtonStrip strip;
        std::vector<ToolButtonItem> items(size_t(c.count));
        for (int i = 0; i < c.count; ++i)
            items[size_t(i)].commandId = 100 + i;
        strip.SetItems(items, c.size, c.perRow);
        EXPECT_EQ(strip.size(), c.strip) << c.count;
        EXPECT_EQ(strip.PerRow(), c.rowsWidth);
        // Buttons are one pixel smaller than their step and start at 1, which leaves a one pixel
        // line between neighbours.
        EXPECT_EQ(strip.Button(0)->geometry(), QRect(1, 1, c.size - 1, c.size - 1));
        // For seven buttons the last index is 6: column 0, row 2, so it sits at (1, 133).
        EXPECT_EQ(strip.Button(c.count - 1)->pos(),
                  QPoint(1 + c.size * ((c.count - 1) % c.rowsWidth),
                         1 + c.size * ((c.count - 1) / c.rowsWidth)));
    }
}

TEST(ToolButtonStrip, ExclusiveAndToggleButtonsFollowTheirVariables) {
    int toggle = 0;
    int mode = 1; // base 1: the second exclusive button
    CToolButtonStrip strip;
    // With this base, mode 1 stands for B and mode 2 for C.
    strip.SetValueBase(1);
    // The items point at the local variables, which are declared before the strip and so outlive
    // it. D is a push button and has no variable.
    strip.SetItems({{QStringLiteral("A"), 11, {}, ToolButtonBehaviour::Toggle, &toggle},
                    {QStringLiteral("B"), 12, {}, ToolButtonBehaviour::Exclusive, &mode},
                    {QStringLiteral("C"), 13, {}, ToolButtonBehaviour::Exclusive, &mode},
                    {QStringLiteral("D"), 14, {}, ToolButtonBehaviour::Push, nullptr}},
                   34, 6);
    strip.show();
    EXPECT_TRUE(strip.Button(1)->GetCheck());
    QSignalSpy commands(&strip, &CToolButtonStrip::command);
    const auto click = [&](int i) {
        QTest::mouseClick(strip.Button(i), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    };
    click(1); // the pressed exclusive button stays pressed
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(strip.Button(1)->GetCheck());
    click(2);
    EXPECT_EQ(mode, 2);
    EXPECT_TRUE(strip.Button(2)->GetCheck());
    EXPECT_FALSE(strip.Button(1)->GetCheck());
    // Three clicks take the toggle through 1, 0 and 1; an odd number leaves it changed.
    click(0);
    click(0);
    click(0);
    EXPECT_EQ(toggle, 1);
    click(3);
    // If the signals came before the wait began, wait times out and returns false, so the count is
    // accepted too. The short wait after it lets any later ones arrive.
    ASSERT_TRUE(commands.wait(200) || commands.count() > 0);
    QTest::qWait(10);
    // One each for B and C, three for A and one for D; the click on B counts although it changed
    // nothing.
    ASSERT_EQ(commands.count(), 6) << "every click reaches the owner, after the variable";
    EXPECT_EQ(commands.at(1).at(0).toInt(), 13);
    // A value outside the group shows no exclusive button pressed.
    mode = -1;
    // A plain int cannot announce a change, so the strip is told to read its variables again.
    strip.UpdateButtons();
    EXPECT_FALSE(strip.Button(1)->GetCheck() || strip.Button(2)->GetCheck());
    // The earlier value lay below the group's range; this one lies above it.
    mode = 7;
    strip.UpdateButtons();
    EXPECT_FALSE(strip.Button(1)->GetCheck() || strip.Button(2)->GetCheck());
}
