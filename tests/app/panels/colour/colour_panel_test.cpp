// The colour-and-texture panel and its pages, driven as a user would on the
// offscreen platform: where a picked fill goes (the current figure, one undo
// step per change, or an attached colour icon only), the swatch lists and
// their files, and the panel's place and visibility between runs.
#include "app/panels/colour/colour_page.h"
#include "app/panels/colour/colour_texture_dlg.h"
#include "app/panels/colour/gradient_page.h"
#include "app/panels/colour/image_texture_page.h"
#include "app_fixture.h"
#include "figure_bytes.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/elipse_object.h"
#include "foundation/fill/swatch_files.h"
#include "foundation/io/data_files.h"
#include "png_file.h"
#include "scene/undo_manager.h"
#include "ui/colour_field.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/image_list_ctrl.h"
#include "ui/value_edit.h"
#include "ui/vary_colour_bar.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

// A typical test selects a figure, opens the panel, clicks or drags in a page, then compares the
// figure's bytes and the undo records. Data files must be written before the panel is created,
// since it takes its swatch lists from them.
class ColourPanel : public CAppTest {
protected:
    void TearDown() override {
        // The panel was built on the scene and the context, so it goes before the base class tears
        // down. Left to the member's destructor, it would outlive that teardown.
        panel.reset();
        CAppTest::TearDown();
    }

    CGraph& AddSelectedEllipse() {
        auto ellipse = std::make_unique<CElipseObject>();
        const RECT rect{0, 0, 60, 40};
        ellipse->RebuildPath(&rect);
        ellipse->SetSpan(0, 40);
        // A plain face, as the tools give new figures.
        ellipse->decorations->decorations.push_back(std::make_unique<CFaceAdron>());
        // The reference is taken before the move, which hands ownership to the scene and leaves
        // the pointer empty. It holds until an undo, which puts another figure in its place.
        CGraph& added = *ellipse;
        scene->AddObject(std::move(ellipse));
        added.PostLoad();
        scene->SelectOnly(added);
        // The history is emptied so that UndoRecords counts from zero in the test itself.
        scene->GetUndoManager().ClearAll();
        return added;
    }
    void MakePanel() {
        // When a panel already exists, the new one is built before the assignment destroys the old
        // one. A test that needs the old panel gone first must reset it itself.
        panel = std::make_unique<CColorTextureDlg>(*scene, context, nullptr);
        panel->show();
        // Pending show and layout events are handled here, so that the cell and tab positions used
        // for clicks are settled.
        QCoreApplication::processEvents();
    }
    void WriteDataFile(const char* name, const std::vector<uint8_t>& bytes) {
        std::string error;
        // The data folder may not exist yet on a fresh start, and writing the file needs it.
        QDir().mkpath(QString::fromStdString(GetDataDir()));
        ASSERT_TRUE(WriteWholeFile(GetDataDir() + name, bytes, error)) << error;
    }
    static CFillStyle Colour(uint32_t argb) {
        CFillStyle fill;
        fill.SetSolidColour(argb);
        return fill;
    }
    static CFillStyle Gradient(int32_t shapeKind) {
        CFillStyle fill;
        // In these fills kind 0 is a solid colour, 1 a gradient and 2 a picture. Apart from the
        // shape, the gradient keeps its defaults, so tests recognise a fill by its shape kind.
        fill.kind = 1;
        CGradientFill gradient;
        gradient.shapeKind = shapeKind;
        fill.SetGradient(gradient);
        return fill;
    }
    // This counts records, not steps: one change leaves a before and an after record, so a single
    // step reads as 2.
    int UndoRecords() { return scene->GetUndoManager().GetUndoStack().GetCount(); }
    // A drag across the colour field, press to release.
    void DragAcrossField(CColorPage& page) {
        QWidget* field = page.Field();
        QTest::mousePress(field, Qt::LeftButton, {}, QPoint(10, 10));
        // Eight moves, at x = 20, 30 and so on up to 90, so a page that recorded every move would
        // leave far more than one pair of records.
        for (int x = 20; x <= 90; x += 10) {
            // A move names no changed button but carries the left one as held, which is what marks
            // it as a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(x, 60), field->mapToGlobal(QPointF(x, 60)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(field, &move);
        }
        // The release is at the point of the last move, so it ends the drag without picking a
        // further colour.
        QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(90, 60));
    }

    std::unique_ptr<CColorTextureDlg> panel;
};

TEST_F(ColourPanel, FirstStartOffersTheDefaultPalette) {
    MakePanel();
    EXPECT_EQ(panel->ColourPage()->Swatches().size(), 142u);
    EXPECT_EQ(panel->ColourPage()->SwatchList()->Count(), 142);
    EXPECT_TRUE(panel->GradientPage()->Swatches().empty());
    // An opaque swatch's tip gives its channels in hexadecimal, red first.
    EXPECT_EQ(panel->ColourPage()->GetSwatchTip(16),
              QStringLiteral("R = ff,G = 0,B = 0,Alpha = ff,Double Click to apply it"));
}

TEST_F(ColourPanel, AFieldDragIsOneUndoStepThatUndoTakesBack) {
    CGraph& figure = AddSelectedEllipse();
    // The figure's bytes are kept as a whole, so the check after the undo covers everything stored
    // with it and not just the colour.
    const std::vector<uint8_t> before = FigureBytes(figure);
    MakePanel();
    // The field lays hue and saturation at the value of the colour shown.
    panel->SetCurrentFillStyle(Colour(0xFF808080));
    CColorPage& page = *panel->ColourPage();
    QSignalSpy picking(&page, &CColorPage::ColorPicking);
    DragAcrossField(page);
    EXPECT_GT(picking.count(), 2) << "the drag's live updates";
    // The live updates change the figure but leave no records of their own.
    EXPECT_EQ(UndoRecords(), 2) << "one before/after pair for the whole drag";
    EXPECT_EQ(figure.fill.kind, 0);
    EXPECT_EQ(figure.fill.colour, page.GetColor());
    // The stored figure changed: its face paints with the colour.
    EXPECT_EQ(figure.decorations->decorations.at(0)->fill.colour, page.GetColor());
    EXPECT_NE(FigureBytes(figure), before);
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    // The figure is fetched from the scene again, because undo puts a new object in its place and
    // the old reference no longer holds.
    EXPECT_EQ(FigureBytes(*scene->GetCurrentObject()), before);
}

TEST_F(ColourPanel, AChannelSliderChangesOnlyItsByteAsOneStep) {
    CGraph& figure = AddSelectedEllipse();
    MakePanel();
    CColorPage& page = *panel->ColourPage();
    for (const ColourChannel channel :
         {ColourChannel::Alpha, ColourChannel::Red, ColourChannel::Green, ColourChannel::Blue}) {
        // The four bytes are all different, and none is at an end of the range, so a mix-up of
        // channels cannot pass unseen.
        const uint32_t start = 0x80402010;
        panel->SetCurrentFillStyle(Colour(start));
        // Cleared on each round, so that the count at the end belongs to this channel alone.
        scene->GetUndoManager().ClearAll();
        CSliderBarCtrl* slider = page.Slider(channel);
        // Three quarters along the slider is around 191 of 255, away from every starting byte
        // (128, 64, 32 and 16), so the click is sure to change the channel.
        QTest::mouseClick(slider, Qt::LeftButton, {},
                          QPoint(slider->width() * 3 / 4, slider->height() / 2));
        // The channels count from Alpha at 0 to Blue at 3, so Red gives (3 - 1) * 8 = 16. The mask
        // below then clears bits 16 to 23, and the remaining bits must equal those of the start
        // colour.
        const int shift = (3 - int(channel)) * 8;
        const uint32_t colour = page.GetColor();
        EXPECT_NE((colour >> shift) & 0xFF, (start >> shift) & 0xFF) << int(channel);
        EXPECT_EQ(colour & ~(0xFFu << shift), start & ~(0xFFu << shift)) << int(channel);
        // The edit of the channel shows the byte.
        EXPECT_EQ(uint32_t(page.Edit(channel)->GetValue()), (colour >> shift) & 0xFF);
        EXPECT_EQ(figure.decorations->decorations.at(0)->fill.colour, colour);
        EXPECT_EQ(UndoRecords(), 2) << int(channel);
    }
}

TEST_F(ColourPanel, AColourAlreadyASwatchIsSelectedNotAddedAgain) {
    MakePanel();
    CColorPage& page = *panel->ColourPage();
    const size_t count = page.Swatches().size();
    // The colour is copied from swatch 20, so adding it must find that entry and select it,
    // leaving the count as it was.
    page.SetColor(page.Swatches()[20].colour);
    page.AddCurrentSwatch();
    EXPECT_EQ(page.Swatches().size(), count);
    EXPECT_EQ(page.SwatchList()->GetCurSel(), 20);
    page.SetColor(0x12345678);
    page.AddCurrentSwatch();
    // This colour matches no swatch, so the same call now adds one.
    EXPECT_EQ(page.Swatches().size(), count + 1);
}

TEST_F(ColourPanel, ThePickerOfAnIconTakesItsColourAndGivesThePickBack) {
    MakePanel();
    // The icon has no parent and lives on the stack, so it outlasts the panel, which is destroyed
    // near the end of the test.
    CColorIconCtrl icon(nullptr, 501,
                        CColorIconCtrl::kStyleFixedColour | CColorIconCtrl::kStyleColourPicker);
    icon.SetFillStyle(Colour(0xFF336699));
    panel->InstallChoosers(icon);
    QSignalSpy changed(&icon, &CColorIconCtrl::FillChanged);
    QTest::mouseClick(&icon, Qt::LeftButton, {}, QPoint(3, 3));
    CColorPage* picker = panel->ColourPicker();
    // Asserted, since everything below uses the picker.
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Color Picker"));
    EXPECT_EQ(picker->GetColor(), 0xFF336699u);
    EXPECT_EQ(picker->Swatches().size(), panel->ColourPage()->Swatches().size());
    // The picker applies a swatch on a single click.
    CImageListCtrl* list = picker->SwatchList();
    // Cell 16 is the opaque red whose tip the first test checks, so the icon must end up with
    // 0xFFFF0000.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->CellRect(16).center());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(icon.GetFillStyle().colour, 0xFFFF0000u);
    EXPECT_EQ(panel->AttachedIconCtrl(), nullptr) << "the picker does not attach the panel";
    // The panel gone with its window, the icon's click opens nothing.
    panel.reset();
    QTest::mouseClick(&icon, Qt::LeftButton, {}, QPoint(3, 3));
    // The spy counts over the whole test, so a count still at 1 means the last click changed
    // nothing.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ColourPanel, TheStopColourAndItsPickerFollowTheSelectedStop) {
    MakePanel();
    // The tab is clicked as a user would do it; index 1 is the gradient page.
    QTest::mouseClick(panel->Tabs(), Qt::LeftButton, {}, panel->Tabs()->tabRect(1).center());
    CVaryColorPage& page = *panel->GradientPage();
    QTest::mouseClick(page.StopColour(), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_NE(panel->ColourPicker(), nullptr);
    ASSERT_TRUE(panel->ColourPicker()->isVisible());
    CVaryColorBar& bar = *page.Bar();
    for (int stop = 0; stop < bar.Stops().Count(); ++stop) {
        // A click on a handle selects its stop. The stop's colour is read from the bar afterwards,
        // and both the page's icon and the open picker must show it.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.StopHandle(stop).center());
        const uint32_t colour = bar.Stops().Stop(stop).colour;
        EXPECT_EQ(page.StopColour()->GetFillStyle().colour, colour) << stop;
        EXPECT_EQ(panel->ColourPicker()->GetColor(), colour) << stop;
    }
}

TEST_F(ColourPanel, AnAttachedIconTakesTheFillAndTheFigureKeepsItsOwn) {
    CGraph& figure = AddSelectedEllipse();
    const std::vector<uint8_t> before = FigureBytes(figure);
    MakePanel();
    // Held by pointer so that the test can destroy the icon while the panel is still attached to
    // it.
    auto icon = std::make_unique<CColorIconCtrl>(nullptr, 1235, 0);
    icon->SetFillStyle(Colour(0xFF102030));
    panel->InstallChoosers(*icon);
    QSignalSpy changed(icon.get(), &CColorIconCtrl::FillChanged);
    // A click on the icon opens the panel for it, showing the icon's fill.
    QTest::mouseClick(icon.get(), Qt::LeftButton, {}, QPoint(3, 3));
    // Unlike the picker's icon, this one attaches the panel itself, so later choices go to the
    // icon instead of the figure.
    EXPECT_EQ(panel->AttachedIconCtrl(), icon.get());
    EXPECT_EQ(panel->ColourPage()->GetColor(), 0xFF102030u);
    DragAcrossField(*panel->ColourPage());
    // The drag's live moves do not emit FillChanged on the icon; only its end does.
    EXPECT_EQ(changed.count(), 1) << "the drag ends once";
    EXPECT_EQ(icon->GetFillStyle().colour, panel->ColourPage()->GetColor());
    EXPECT_EQ(FigureBytes(figure), before);
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
    // The icon goes: the panel's choices go to the figure again.
    icon.reset();
    // The panel has to drop its attachment when the icon is destroyed, as nothing detaches it
    // here.
    EXPECT_EQ(panel->AttachedIconCtrl(), nullptr);
    DragAcrossField(*panel->ColourPage());
    // The history was still empty before this drag, so the two records are its own before and
    // after pair.
    EXPECT_EQ(UndoRecords(), 2);
}

TEST_F(ColourPanel, AGradientSwatchDoubleClickedOnTheColourPageShowsTheGradientPage) {
    // Written before the panel is made, so these three swatches take the place of the default
    // palette. The first is a gradient although the list belongs to the colour page.
    WriteDataFile(kColourSwatchFile,
                  StoreSwatchList({Gradient(2), Colour(0xFFFF0000), Colour(0xFF00FF00)}));
    CGraph& figure = AddSelectedEllipse();
    MakePanel();
    ASSERT_EQ(panel->Tabs()->currentIndex(), 0);
    CImageListCtrl* list = panel->ColourPage()->SwatchList();
    ASSERT_EQ(list->Count(), 3);
    QTest::mouseDClick(list, Qt::LeftButton, {}, list->CellRect(0).center());
    EXPECT_EQ(panel->Tabs()->currentIndex(), 1);
    // The shape kind of 2 comes from the swatch and shows that its own gradient was loaded, not
    // merely that the page was switched.
    EXPECT_EQ(panel->GradientPage()->Gradient().shapeKind, 2);
    EXPECT_EQ(figure.fill.kind, 1);
    EXPECT_EQ(UndoRecords(), 2);
}

TEST_F(ColourPanel, ChoosingCircleIsOneShapeChangeOfTheGradient) {
    CGraph& figure = AddSelectedEllipse();
    MakePanel();
    QTest::mouseClick(panel->Tabs(), Qt::LeftButton, {}, panel->Tabs()->tabRect(1).center());
    ASSERT_EQ(panel->Tabs()->currentIndex(), 1);
    CVaryColorPage& page = *panel->GradientPage();
    QSignalSpy changes(&page, &CVaryColorPage::GradientChanged);
    page.Type()->setFocus();
    // The key needs the focus set above. It moves the list from its first entry to the next, which
    // is shape kind 1, just as a user's choice would.
    QTest::keyClick(page.Type(), Qt::Key_Down);
    // Asserted, since the next lines read the arguments of the first signal.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][1].value<GradientAction>(), GradientAction::ShapeChanged);
    EXPECT_EQ(changes[0][2].toBool(), true);
    EXPECT_EQ(page.Gradient().shapeKind, 1);
    CGradientFill applied;
    // Reading the gradient back from the figure shows that the change went beyond the page.
    ASSERT_TRUE(figure.fill.GetGradient(applied));
    EXPECT_EQ(applied.shapeKind, 1);
    EXPECT_EQ(UndoRecords(), 2);
}

TEST_F(ColourPanel, PicturesChosenTogetherBecomeSwatchesButAMissingOne) {
    std::vector<QString> files;
    // Four pixels by three with four bytes each make 48 bytes, all of the same value.
    const std::vector<uint8_t> rgba(4 * 3 * 4, 0x80);
    for (const char* name : {"a.png", "b.png", "gone.png"}) {
        ASSERT_TRUE(WriteRgbaPng(TempPath(name), rgba.data(), 4, 3));
        files.push_back(QString::fromStdString(TempPath(name)));
    }
    // The handler answers in place of the file dialog. It refers to the list above, which must
    // therefore live until the swatches are added.
    context.chooseImageFiles = [&files](const CImageChoice& choice) {
        EXPECT_TRUE(choice.several);
        // The third was deleted while the dialog was open.
        QFile::remove(files[2]);
        // All three names are returned, including the deleted one, so leaving it out is up to the
        // page.
        return QStringList(files.begin(), files.end());
    };
    MakePanel();
    CImageTexturePage& page = *panel->ImagePage();
    const size_t before = page.Swatches().size();
    page.AddCurrentSwatch();
    // Two of the three files still exist, so exactly two swatches are added and the missing one
    // does not stop the others.
    ASSERT_EQ(page.Swatches().size(), before + 2);
    std::string path;
    // The second new swatch is b.png, so the files keep the order in which they were chosen.
    EXPECT_TRUE(page.Swatches()[before + 1].GetImageFile(path));
    EXPECT_EQ(QString::fromStdString(path), files[1]);
    EXPECT_EQ(page.SwatchList()->Count(), int(before + 2));
}

TEST_F(ColourPanel, BrowseTakesAnExistingPictureAndRemembersTheFolderEitherWay) {
    const std::vector<uint8_t> rgba(4 * 3 * 4, 0x80);
    QDir().mkpath(QString::fromStdString(TempPath("pictures")));
    const std::string picture = TempPath("pictures/wood.png");
    ASSERT_TRUE(WriteRgbaPng(picture, rgba.data(), 4, 3));
    CGraph& figure = AddSelectedEllipse();
    // Captured by reference, so each step below sets what the next browse returns.
    QString answer;
    context.chooseImageFiles = [&answer](const CImageChoice& choice) {
        // Browsing sets a single picture, so it must not ask for several, unlike adding swatches.
        EXPECT_FALSE(choice.several);
        return QStringList{answer};
    };
    MakePanel();
    QTest::mouseClick(panel->Tabs(), Qt::LeftButton, {}, panel->Tabs()->tabRect(2).center());
    CImageTexturePage& page = *panel->ImagePage();
    QSignalSpy chosen(&page, &CImageTexturePage::ImageChosen);
    struct CStep {
        std::string path;
        QString expectedPath;
    };
    const QString wood = QString::fromStdString(picture);
    // The second path was never created. The picture must stay wood.png, yet the remembered folder
    // must become "elsewhere".
    const CStep steps[] = {
        {picture, wood},
        // A file gone since it was listed leaves the picture as it was.
        {TempPath("elsewhere/gone.png"), wood},
    };
    for (const CStep& step : steps) {
        answer = QString::fromStdString(step.path);
        QTest::mouseClick(page.Browse(), Qt::LeftButton);
        EXPECT_EQ(page.ImagePath(), step.expectedPath) << step.path;
        // The signal comes in both steps, even when the picture stays the same. Taking it off the
        // list puts the next step's signal first again.
        EXPECT_EQ(chosen.takeFirst().at(0).toString(), step.expectedPath) << step.path;
        std::vector<uint8_t> block;
        // The block holds just the folder as UTF-8 with a closing slash. A terminating zero would
        // make the comparison below fail.
        ASSERT_TRUE(LoadDataFile("ImageFilePath", block));
        const QString folder = QFileInfo(answer).absolutePath() + QLatin1Char('/');
        EXPECT_EQ(
            QString::fromUtf8(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())),
            folder);
        std::string path;
        EXPECT_EQ(figure.fill.kind, 2);
        EXPECT_TRUE(figure.fill.GetImageFile(path));
        // Also after the missing file the figure still paints with wood.png.
        EXPECT_EQ(QString::fromStdString(path), step.expectedPath);
    }
}

TEST_F(ColourPanel, RemoveKeepsTheLastTwoSwatches) {
    struct CCase {
        int swatches;
        int selected;
        std::vector<uint32_t> left; // the blue bytes of the swatches left
    };
    // With two swatches nothing is removed, whichever is selected. With three, the selected one
    // goes: removing index 1 leaves 0 and 2.
    const CCase cases[] = {
        {2, 0, {0, 1}},
        {2, 1, {0, 1}},
        {3, 1, {0, 2}},
        {3, 2, {0, 1}},
    };
    for (const CCase& c : cases) {
        std::vector<CFillStyle> list;
        // Swatch i is given i as its blue byte, so the third is 0xFF000002 and the bytes left over
        // tell which swatch was removed.
        for (int i = 0; i < c.swatches; ++i)
            list.push_back(Colour(0xFF000000u | uint32_t(i)));
        WriteDataFile(kColourSwatchFile, StoreSwatchList(list));
        MakePanel();
        CColorPage& page = *panel->ColourPage();
        // Confirms that the panel of this round read the file just written.
        ASSERT_EQ(int(page.Swatches().size()), c.swatches);
        page.SwatchList()->SetCurSel(c.selected);
        page.RemoveSelectedSwatch();
        std::vector<uint32_t> left;
        for (const CFillStyle& swatch : page.Swatches())
            left.push_back(swatch.colour & 0xFF);
        EXPECT_EQ(left, c.left) << c.swatches << " swatches, " << c.selected << " selected";
        EXPECT_EQ(page.SwatchList()->Count(), int(c.left.size()));
    }
}

TEST_F(ColourPanel, ChangedSwatchesAreSavedAndADamagedFileIsNotReplacedByNothing) {
    std::vector<uint8_t> damaged = StoreSwatchList({Gradient(1), Gradient(2)});
    // Three bytes are cut off the end, so the last gradient is incomplete while the first is still
    // whole.
    damaged.resize(damaged.size() - 3);
    WriteDataFile(kGradientSwatchFile, damaged);
    MakePanel();
    EXPECT_FALSE(reports.entries.empty()) << "the damaged file is reported";
    // Nothing is taken from the damaged file, not even the gradient that is still whole.
    EXPECT_TRUE(panel->GradientPage()->Swatches().empty());
    // The colour page gains a swatch; the gradient page stays as it was.
    panel->ColourPage()->SetColor(0xFF123456);
    panel->ColourPage()->AddCurrentSwatch();
    panel->SaveState();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(GetDataDir() + kGradientSwatchFile, bytes, error));
    // The empty gradient list must not be written over the damaged file, which stays as it was,
    // byte for byte.
    EXPECT_EQ(bytes, damaged);
    ASSERT_TRUE(ReadWholeFile(GetDataDir() + kColourSwatchFile, bytes, error));
    std::vector<CFillStyle> saved;
    ASSERT_TRUE(ReadSwatchList(bytes.data(), bytes.size(), saved, error)) << error;
    // The 142 default swatches plus the added one, which goes to the end.
    ASSERT_EQ(saved.size(), 143u);
    EXPECT_EQ(saved.back().colour, 0xFF123456u);
}

TEST_F(ColourPanel, TheFillAndThePlaceComeBackOnTheNextStart) {
    MakePanel();
    panel->SetCurrentFillStyle(Gradient(3));
    panel->move(123, 77);
    panel->SaveState();
    // The first panel is destroyed before the second is built, so that the two do not overlap, as
    // they would with MakePanel.
    panel.reset();
    panel = std::make_unique<CColorTextureDlg>(*scene, context, nullptr);
    // MakePanel is avoided because it shows the panel itself. Here RestorePlacement must do that
    // from the saved state.
    panel->RestorePlacement();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->pos(), QPoint(123, 77));
    EXPECT_EQ(panel->Tabs()->currentIndex(), 1);
    EXPECT_EQ(panel->GradientPage()->Gradient().shapeKind, 3);
}

TEST_F(ColourPanel, PaletteBlocksOfOtherLengthsAreIgnored) {
    const int32_t shown = 1;
    // Left, top, right and bottom of a 300 by 200 rectangle, far beyond any ordinary screen.
    const int32_t offScreen[4] = {50000, 40000, 50300, 40200};
    struct CCase {
        const char* name;
        std::vector<uint8_t> visible;
        bool expectShown;
    };
    // The four bytes of the integer 1 in the machine's own order, as the panel stores its
    // visibility.
    const std::vector<uint8_t> four(reinterpret_cast<const uint8_t*>(&shown),
                                    reinterpret_cast<const uint8_t*>(&shown) + 4);
    // The other two blocks also begin with a 1, so they are turned down for their length and not
    // for their content.
    const CCase cases[] = {
        {"four bytes", four, true},
        {"three bytes", {1, 0, 0}, false},
        {"eight bytes", {1, 0, 0, 0, 1, 0, 0, 0}, false},
    };
    for (const CCase& c : cases) {
        // Written anew on each round, so every case starts from the same place off the screen.
        SaveDataFile(CColorTextureDlg::kRectBlock, offScreen, sizeof offScreen);
        SaveDataFile(CColorTextureDlg::kVisibleBlock, c.visible);
        CColorTextureDlg restored(*scene, context, nullptr);
        restored.RestorePlacement();
        EXPECT_EQ(restored.isVisible(), c.expectShown) << c.name;
        // A place on no screen is pulled back onto one.
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        // The check covers the panel's top left corner, not its whole rectangle.
        EXPECT_TRUE(screen->availableGeometry().contains(restored.pos())) << c.name;
    }
    // A rectangle block of another length leaves the panel where it is.
    SaveDataFile(CColorTextureDlg::kRectBlock, offScreen, 12);
    CColorTextureDlg unplaced(*scene, context, nullptr);
    // Moved to a known place first. The saved block holds 12 of the 16 bytes, three coordinates
    // out of four, so restoring must leave the panel at this point.
    unplaced.move(40, 30);
    unplaced.RestorePlacement();
    EXPECT_EQ(unplaced.pos(), QPoint(40, 30));
}

} // namespace
