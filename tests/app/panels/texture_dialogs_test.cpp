// The texture pages, "Texture Effect Setup" and "Image Attribute Adjust",
// driven as a user drives them: alone, and opened from a colour swatch's
// two commands with the swatch showing each change and putting its fill
// back on Cancel.
#include "app/panels/image_attribute_dialog.h"
#include "app/panels/swatch_dialogs.h"
#include "app/panels/texture_effect_dialog.h"
#include "app/panels/texture_pages.h"
#include "app_fixture.h"
#include "figures/decorations/fill_render.h"
#include "foundation/fill/fill_style.h"
#include "foundation/fill/fill_style_record.h"
#include "foundation/io/archive.h"
#include "imagefx/cellular_texture.h"
#include "imagefx/noise_textures.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/picture_button.h"
#include "ui/slider_bar.h"
#include "ui/value_edit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace {

// The texture's parameters as stored: 4-byte words after the name.
std::vector<uint32_t> StoredWords(const CTextureRef& texture) {
    // A reference without a texture gives an empty list. The inner block ends the archive's life
    // before Detach takes the bytes out of the file it writes to.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        if (texture.texture)
            texture.texture->Serialize(ar);
    }
    const std::vector<uint8_t> bytes = file.Detach();
    // The division drops a tail shorter than a word, and the copy takes its length from the words,
    // not the bytes, so it never reads past the end: 30 bytes give 7 words and copy 28.
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// The bit pattern of a float, not its rounded value, so an expected word compares exactly with
// what StoredWords read: 32.0f becomes 0x42000000.
uint32_t Word(float value) {
    uint32_t word = 0;
    std::memcpy(&word, &value, 4);
    return word;
}

// A Wood texture whose every value differs from the defaults; its Gain of
// 60 lies beyond the page's range of 0 .. 50.
void SetChangedWood(CTextureRef& texture) {
    texture.name = CWoodTexture::kName;
    auto wood = std::make_unique<CWoodTexture>();
    wood->scale = 21.5f;
    wood->stretch = 40;
    wood->direction = 33.25f;
    wood->rings = 12;
    wood->turbulence = 75;
    wood->fibres = 3;
    wood->gain = 60;
    wood->strength = 66;
    texture.texture = std::move(wood);
}

// The textures a dialog reported, copied as they came.
struct CTextureLog {
    // The connection has no context object and captures this, so it lasts as long as the dialog
    // does. The log must stay where it was built and must outlive the last signal.
    explicit CTextureLog(CTextureEffectDlg& dialog) {
        QObject::connect(&dialog, &CTextureEffectDlg::TextureChanged,
                         [this](const CTextureRef& texture) {
                             // An empty entry is made first and then assigned, so CTextureRef
                             // needs only copy assignment here. The copy matters because the
                             // signal passes a reference owned by the sender.
                             textures.emplace_back();
                             textures.back() = texture;
                         });
    }
    // A deque keeps references to its elements valid while more are appended, so a test may hold
    // textures[0] across later reports.
    std::deque<CTextureRef> textures;
};

// A drag of the slider's thumb in steps, ending left of where it began, and
// released there; afterEachMove runs after every step.
void DragThumb(CSliderCtrlEdit* slider, const std::function<void()>& afterEachMove) {
    // The thumb moves with the drag, so its centre is read once and every step is an offset from
    // that point, not from the step before: 25 right, then 10 left, then 37 left of the start.
    const QPoint start = slider->ThumbRect().center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
    for (const int dx : {25, -10, -37}) {
        // The move is caused by no button, hence NoButton, but lists the left one as held. Without
        // that the event would describe a hover, not a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)),
                         QPointF(slider->mapToGlobal(start + QPoint(dx, 0))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so afterEachMove already sees what this step did.
        QApplication::sendEvent(slider, &move);
        afterEachMove();
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, start + QPoint(-37, 0));
}

// The item chosen from the opened list with the keys, as a keyboard user
// chooses it.
void ChooseItem(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    // ASSERT leaves only this helper, not the test that called it. A missing item marks the test
    // failed, and the caller's own checks still run after it.
    ASSERT_GE(index, 0) << text.toStdString();
    list->showPopup();
    QAbstractItemView* view = list->view();
    // Moving the view's current row only highlights the item. The Return key that follows is what
    // makes the choice and closes the list.
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Finds the button by its role, so the search does not depend on its label. Returns the first
// match, or null when the box has no button of that role; the dialog must contain a button box.
QPushButton* DialogButton(QDialog& dialog, QDialogButtonBox::ButtonRole role) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == role)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

// Draws the widget into a picture file for people to look at; nothing is compared with it. A
// failed save marks the test as failed but lets it go on, and mkpath also succeeds when the folder
// is already there.
void SaveArtifact(QWidget& widget, const char* name) {
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(
        widget.grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/") + QLatin1String(name)));
}

class TextureDialogs : public CAppTest {};

TEST_F(TextureDialogs, OpensOnTheKindOfItsTextureWithItsValues) {
    CTextureEffectDlg dialog;
    CTextureRef wood;
    SetChangedWood(wood);
    dialog.SetTexture(wood);
    dialog.show();
    EXPECT_EQ(dialog.EffectList()->currentIndex(), 6);
    EXPECT_EQ(dialog.EffectList()->currentText(), QStringLiteral("Wood"));
    ASSERT_NE(dynamic_cast<CWoodTextureDlg*>(dialog.Page()), nullptr);
    // What the page should show, which is not always what is stored. Control 1151 is the one that
    // differs: the Gain of 60 is shown as 50, the top of its slider.
    struct Row {
        int id;
        float shown;
        float maximum;
    };
    const Row rows[] = {{1149, 21.5f, 100}, {1150, 40, 100}, {1154, 12, 100}, {1152, 75, 100},
                        {1153, 3, 100},     {1151, 50, 50},  {1341, 66, 100}};
    for (const Row& row : rows) {
        auto* slider = FindControlAs<CSliderCtrlEdit>(dialog.Page(), row.id);
        ASSERT_NE(slider, nullptr) << row.id;
        EXPECT_EQ(slider->GetValue(), row.shown) << row.id;
        EXPECT_EQ(slider->GetMinimum(), 0.0f) << row.id;
        EXPECT_EQ(slider->GetMaximum(), row.maximum) << row.id;
    }
    // Direction has a value field where the other parameters have sliders, so its limits come from
    // GetRange.
    auto* direction = FindControlAs<CValueEditCtrl>(dialog.Page(), CTextureParamDlg::kDirectionId);
    ASSERT_NE(direction, nullptr);
    double low = 0, high = 0;
    direction->GetRange(low, high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 360.0);
    // This holds only if filling the controls writes nothing back: the Gain slider stands at 50
    // while the texture must still carry 60.
    EXPECT_TRUE(dialog.GetTexture().IsEqual(wood)) << "showing the values changes none";
    SaveArtifact(dialog, "quorvane-texture-dialog.png");
}

// Each slider of each page: a drag reports once, when it is let go, and the
// texture it carries differs from the one shown in that slider's stored
// word alone, which holds the slider's value.
TEST_F(TextureDialogs, AFinishedDragReportsOnceWithThePageValues) {
    // Ties a control to its place in the stored words. The same id can sit at different places:
    // 1152 is word 3 in Cellular but word 4 in Wood. Word 2 is absent for every kind except Metal,
    // because there it is the Direction, which is typed and has its own test.
    struct Case {
        const char* kind;
        int id;
        int word; // in archive order
    };
    const Case cases[] = {
        {"Cellular", 1149, 0}, {"Cellular", 1150, 1}, {"Cellular", 1152, 3}, {"Cellular", 1151, 4},
        {"Cellular", 1341, 5}, {"Marble", 1149, 0},   {"Marble", 1150, 1},   {"Marble", 1152, 3},
        {"Marble", 1345, 4},   {"Metal", 1342, 0},    {"Metal", 1343, 1},    {"Metal", 1344, 2},
        {"Scaratch", 1346, 0}, {"Scaratch", 1347, 1}, {"Scaratch", 1348, 3}, {"Scaratch", 1349, 4},
        {"Scaratch", 1350, 5}, {"Stone", 1149, 0},    {"Stone", 1150, 1},    {"Stone", 1152, 3},
        {"Stone", 1153, 4},    {"Stone", 1151, 5},    {"Stone", 1341, 6},    {"Wood", 1149, 0},
        {"Wood", 1150, 1},     {"Wood", 1154, 3},     {"Wood", 1152, 4},     {"Wood", 1151, 5},
        {"Wood", 1153, 6},     {"Wood", 1341, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.id));
        CTextureRef start;
        if (std::string(c.kind) == "Wood") {
            // Wood starts from the changed values so that the Gain of 60, which its slider cannot
            // show, is in the expected words. Dragging Scale, for example, must still report word
            // 5 as 60, not as the 50 on the page.
            SetChangedWood(start);
        } else {
            start.name = c.kind;
            start.texture = GetTextureRegistry().Create(c.kind);
        }
        CTextureEffectDlg dialog;
        dialog.SetTexture(start);
        dialog.show();
        // Connected after SetTexture and show, so the log counts only what the drag causes.
        CTextureLog log(dialog);
        auto* slider = FindControlAs<CSliderCtrlEdit>(dialog.Page(), c.id);
        ASSERT_NE(slider, nullptr);
        const float before = slider->GetValue();
        DragThumb(slider, [&] { EXPECT_TRUE(log.textures.empty()) << "a report while dragging"; });
        ASSERT_EQ(log.textures.size(), 1u);
        const CTextureRef& reported = log.textures[0];
        EXPECT_EQ(reported.name, c.kind);
        EXPECT_NE(slider->GetValue(), before) << "the drag moved the value";
        // The expected words are those of the starting texture with one replaced. Comparing the
        // whole list catches a slider that writes to the wrong field as well as one that disturbs
        // a neighbour.
        std::vector<uint32_t> expected = StoredWords(start);
        ASSERT_LT(size_t(c.word), expected.size());
        expected[size_t(c.word)] = Word(slider->GetValue());
        EXPECT_EQ(StoredWords(reported), expected);
        EXPECT_TRUE(dialog.GetTexture().IsEqual(reported));
    }
}

// Direction is typed: Enter reports it once, in the stored Direction word
// alone, and goes on to the dialog's default button.
TEST_F(TextureDialogs, TypedDirectionIsReportedOnEnter) {
    // Metal is left out: its three stored words all belong to sliders.
    for (const char* kind : {"Cellular", "Marble", "Scaratch", "Stone", "Wood"}) {
        SCOPED_TRACE(kind);
        CTextureRef start;
        start.name = kind;
        start.texture = GetTextureRegistry().Create(kind);
        CTextureEffectDlg dialog;
        dialog.SetTexture(start);
        dialog.show();
        CTextureLog log(dialog);
        auto* direction =
            FindControlAs<CValueEditCtrl>(dialog.Page(), CTextureParamDlg::kDirectionId);
        ASSERT_NE(direction, nullptr);
        direction->Edit()->setFocus();
        // Selecting the old text makes the typed digits replace it; otherwise they would be
        // inserted into what is already there.
        direction->Edit()->selectAll();
        QTest::keyClicks(direction->Edit(), QStringLiteral("120"));
        EXPECT_TRUE(log.textures.empty()) << "typing alone reports nothing";
        QTest::keyClick(direction->Edit(), Qt::Key_Return);
        ASSERT_EQ(log.textures.size(), 1u);
        std::vector<uint32_t> expected = StoredWords(start);
        // Direction is the third stored word in all five kinds, and 120 lies inside the field's
        // range of 0 to 360.
        expected[2] = Word(120);
        EXPECT_EQ(StoredWords(log.textures[0]), expected);
        // A dialog's result is Rejected until it is finished with another code, so Accepted shows
        // that Enter was passed on after the report.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

TEST_F(TextureDialogs, ChoosingAKindStartsItFromItsDefaults) {
    CTextureEffectDlg dialog;
    CTextureRef wood;
    SetChangedWood(wood);
    dialog.SetTexture(wood);
    dialog.show();
    CTextureLog log(dialog);
    // Marble has a Scale too, under the same control id as Wood's, but the 21.5 set on Wood must
    // not be carried over: the new texture has to show 32.
    ChooseItem(dialog.EffectList(), QStringLiteral("Marble"));
    ASSERT_EQ(log.textures.size(), 1u);
    EXPECT_EQ(log.textures[0].name, "Marble");
    // Scale 32, Stretch 10, Direction 0, Turbulence 10, Turbulence Factor 8.
    const std::vector<uint32_t> defaults = {Word(32), Word(10), Word(0), Word(10), Word(8)};
    EXPECT_EQ(StoredWords(log.textures[0]), defaults);
    EXPECT_EQ(StoredWords(dialog.GetTexture()), defaults);
    ASSERT_NE(dynamic_cast<CMarbleTextureDlg*>(dialog.Page()), nullptr);
    EXPECT_EQ(FindControlAs<CSliderCtrlEdit>(dialog.Page(), 1149)->GetValue(), 32.0f);
    EXPECT_EQ(FindControlAs<CSliderCtrlEdit>(dialog.Page(), 1345)->GetValue(), 8.0f);

    ChooseItem(dialog.EffectList(), QStringLiteral("NoEffect"));
    ASSERT_EQ(log.textures.size(), 2u);
    EXPECT_EQ(log.textures[1].name, CTextureRef::kNoTexture);
    ASSERT_NE(dialog.Page(), nullptr);
    EXPECT_TRUE(dialog.Page()->findChildren<QWidget*>().isEmpty()) << "the empty page";
    // findChildren also finds hidden widgets, so a count of one means that the Wood and Marble
    // pages were deleted, not just covered by the new one.
    EXPECT_EQ(dialog.Page()->parentWidget()->findChildren<CTextureParamDlg*>().size(), 1)
        << "the pages before are gone";
}

// The Cellular shape list: a stored shape outside the list shows no item and
// is not written back by a change elsewhere; the user's choice is reported.
TEST_F(TextureDialogs, CellularShapeIsReportedWhenChosen) {
    CTextureRef start;
    start.name = "Cellular";
    auto cellular = std::make_unique<CCellularTexture>();
    cellular->shape = 9;
    start.texture = std::move(cellular);
    CTextureEffectDlg dialog;
    dialog.SetTexture(start);
    dialog.show();
    CTextureLog log(dialog);
    // The search starts at the page because the dialog has another combo box, the list of effects.
    auto* shapes = dialog.Page()->findChild<QComboBox*>();
    ASSERT_NE(shapes, nullptr);
    EXPECT_EQ(shapes->currentIndex(), -1);
    DragThumb(FindControlAs<CSliderCtrlEdit>(dialog.Page(), 1149), [] {});
    ASSERT_EQ(log.textures.size(), 1u);
    // The drag rebuilds the report from the page's state. Had the list's index been copied along
    // with the slider, the shape would now be -1.
    EXPECT_EQ(dynamic_cast<const CCellularTexture&>(*log.textures[0].texture).shape, 9);
    ChooseItem(shapes, QStringLiteral("Triangular"));
    ASSERT_EQ(log.textures.size(), 2u);
    // The choice does replace the stored 9: the shape now comes from the chosen item, and
    // Triangular is stored as 4.
    EXPECT_EQ(dynamic_cast<const CCellularTexture&>(*log.textures[1].texture).shape, 4);
}

// A swatch with the texture button, its dialogs installed, the user's path
// through the dialog given by the test.
class SwatchDialogs : public CAppTest {
protected:
    // The window owns the swatch through Qt's parent link, so the raw pointer is never deleted
    // here. The dialogs are installed once the swatch is in the window; a swatch that a test adds
    // later needs an install call of its own.
    SwatchDialogs() {
        window.resize(200, 120);
        swatch = new CColorIconCtrl(&window, 301, CColorIconCtrl::kStyleTextureButton);
        swatch->setGeometry(10, 10, 64, 48);
        window.show();
        InstallSwatchDialogs(window, context);
        QObject::connect(swatch, &CColorIconCtrl::FillChanged, [this](int) {
            reported.push_back(StoreFillStyleRecord(swatch->GetFillStyle()));
        });
    }
    // The whole fill as stored bytes, so one comparison covers every stored field and not just the
    // texture.
    std::vector<uint8_t> FillBytes() const { return StoreFillStyleRecord(swatch->GetFillStyle()); }

    QWidget window;
    CColorIconCtrl* swatch = nullptr;
    // The swatch's fill at each change it reported.
    std::vector<std::vector<uint8_t>> reported;
};

TEST_F(SwatchDialogs, TextureChosenWithOkStaysAndCancelPutsTheOldOneBack) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "Ok" : "Cancel");
        CFillStyle fill;
        fill.SetSolidColour(0xFF8040C0);
        swatch->SetFillStyle(fill);
        // Cleared after the fill is set, so only reports from the dialog's run are counted.
        reported.clear();
        const std::vector<uint8_t> before = FillBytes();
        // The pixels are copied because Preview gives access to the swatch's own image, which
        // changes during the run. The length of 64 * 48 follows from the size given to the swatch
        // in the fixture.
        const std::vector<uint32_t> previewBefore(swatch->Preview().Pixels(),
                                                  swatch->Preview().Pixels() + 64 * 48);
        int runs = 0;
        // Takes the place of a blocking modal loop: the swatch's command calls it with the dialog,
        // and it plays the user and returns the result. It captures locals by reference, so it is
        // replaced on each pass and must not run after the pass is over.
        context.runModal = [&](QDialog& dialog) {
            ++runs;
            auto* setup = dynamic_cast<CTextureEffectDlg*>(&dialog);
            // EXPECT with a return of its own, because ASSERT contains a plain return, which does
            // not compile in a lambda that returns int.
            EXPECT_NE(setup, nullptr);
            if (!setup)
                return int(QDialog::Rejected);
            dialog.show();
            ChooseItem(setup->EffectList(), QStringLiteral("Wood"));
            // The swatch shows the texture while the dialog is open.
            EXPECT_EQ(reported.size(), 1u);
            const CArgbImage& live = swatch->Preview();
            EXPECT_NE(std::vector<uint32_t>(live.Pixels(), live.Pixels() + 64 * 48), previewBefore);
            QTest::mouseClick(DialogButton(dialog, ok ? QDialogButtonBox::AcceptRole
                                                      : QDialogButtonBox::RejectRole),
                              Qt::LeftButton);
            return dialog.result();
        };
        QTest::mouseClick(swatch->TextureButton(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        EXPECT_EQ(runs, 1);
        // Both endings give two reports. The first comes when Wood is chosen; the second comes
        // after Ok as well as after Cancel, and must describe the fill the swatch is left with.
        ASSERT_EQ(reported.size(), 2u) << "the choice, then the end of the run";
        EXPECT_EQ(reported.back(), FillBytes());
        if (ok) {
            EXPECT_EQ(swatch->GetFillStyle().texture.name, "Wood");
            // The choice was made from a fill without a texture, so the swatch must hold a Wood
            // with its default values.
            CTextureRef wood;
            wood.name = "Wood";
            wood.texture = std::make_unique<CWoodTexture>();
            EXPECT_TRUE(swatch->GetFillStyle().texture.IsEqual(wood));
        } else {
            EXPECT_EQ(FillBytes(), before);
        }
    }
}

// The dialog keeps the user's last change when cancelled; the swatch, which
// showed it, must put its own texture back, to the byte.
TEST_F(SwatchDialogs, CancelAfterADragLeavesTheFillAsItWas) {
    CFillStyle fill;
    fill.SetSolidColour(0xFF8040C0);
    SetChangedWood(fill.texture);
    swatch->SetFillStyle(fill);
    const std::vector<uint8_t> before = FillBytes();
    context.runModal = [&](QDialog& dialog) {
        auto& setup = dynamic_cast<CTextureEffectDlg&>(dialog);
        dialog.show();
        DragThumb(FindControlAs<CSliderCtrlEdit>(setup.Page(), 1149), [] {});
        // The list was not cleared after SetFillStyle, so a count of one also shows that setting a
        // fill from code reports nothing.
        EXPECT_EQ(reported.size(), 1u);
        EXPECT_NE(FillBytes(), before) << "the swatch shows the drag";
        // The dialog still holds the dragged value at this point, so putting back whatever
        // GetTexture returns after Cancel would keep the change.
        EXPECT_FALSE(setup.GetTexture().IsEqual(fill.texture));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    };
    swatch->EditTextureEffect();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(FillBytes(), before);
    EXPECT_EQ(reported.back(), before) << "the owner is told the old texture";
}

// "Image Attribute Adjust" from a right click on a picture swatch: each
// finished change shows at once and is reported; Cancel puts the picture's
// seven values back to the byte, reported once more; Ok with nothing
// touched leaves even values the controls cannot show.
TEST_F(SwatchDialogs, ImageAdjustmentsShowLiveAndCancelRestoresThemExactly) {
    const std::string picture = TempPath("Adjust.png");
    QImage image(16, 16, QImage::Format_ARGB32);
    // Red runs from 40 to 190 across and green from 200 down to 80, with blue fixed at 90. The
    // picture is neither flat nor at the ends of the byte range, so an adjustment has something
    // visible to change.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgba(40 + 10 * x, 200 - 8 * y, 90, 255));
    ASSERT_TRUE(image.save(QString::fromStdString(picture)));

    auto* pictureSwatch = new CColorIconCtrl(&window, 302, CColorIconCtrl::kStyleImageFile);
    pictureSwatch->setGeometry(90, 10, 64, 48);
    pictureSwatch->show();
    pictureSwatch->SetFillRenderer(&RenderFillToImage);
    // The fixture's install call came before this swatch existed, so the swatch is installed
    // directly.
    InstallSwatchDialogs(*pictureSwatch, context);
    const auto previewOf = [&] {
        const CArgbImage& shown = pictureSwatch->Preview();
        return std::vector<uint32_t>(shown.Pixels(), shown.Pixels() + 64 * 48);
    };
    std::vector<std::vector<uint8_t>> seen;
    QObject::connect(pictureSwatch, &CColorIconCtrl::FillChanged, [&](int) {
        seen.push_back(StoreFillStyleRecord(pictureSwatch->GetFillStyle()));
    });

    // The reports column adds up as follows: brightness, contrast, flip and fill style make four,
    // and Cancel makes the fifth. Cancel reports once even when nothing was touched, while an
    // untouched Ok reports nothing.
    struct Case {
        const char* name;
        CTexturePlacement placement;
        bool change;
        bool ok;
        size_t reports; // changes, then Cancel's
    };
    const Case cases[] = {
        {"changed, then Cancel", {12.5f, -7.25f, 3, 0.5f, 0, 1, 2}, true, false, 5},
        {"untouched, Ok", {150, -0.1f, 3, 4, 1, 7, 9}, false, true, 0},
        {"untouched, Cancel", {12.5f, -7.25f, 3, 0.5f, 0, 1, 2}, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pictureSwatch->SetTextureFile(QString::fromStdString(picture));
        CFillStyle fill(pictureSwatch->GetFillStyle());
        // SetTextureFile must come first: it gives the fill its image part, and without one this
        // cast would throw. The placement is changed in a copy, which is then set as a whole.
        dynamic_cast<CImageFill&>(*fill.typedPart).placement = c.placement;
        pictureSwatch->SetFillStyle(fill);
        // Taken from the local fill and not from the swatch, so the final comparison also shows
        // that SetFillStyle kept the values unaltered.
        const std::vector<uint8_t> before = StoreFillStyleRecord(fill);
        const std::vector<uint32_t> previewBefore = previewOf();
        seen.clear();
        context.runModal = [&](QDialog& dialog) {
            auto& adjust = dynamic_cast<CImageAttributeDlg&>(dialog);
            dialog.show();
            if (c.change) {
                DragThumb(
                    FindControlAs<CSliderCtrlEdit>(&dialog, CImageAttributeDlg::kBrightnessId),
                    [&] { EXPECT_TRUE(seen.empty()) << "a report while dragging"; });
                EXPECT_EQ(seen.size(), 1u);
                EXPECT_NE(previewOf(), previewBefore) << "the swatch shows the brighter picture";
                DragThumb(FindControlAs<CSliderCtrlEdit>(&dialog, CImageAttributeDlg::kContrastId),
                          [] {});
                QTest::mouseClick(adjust.FlipBox(), Qt::LeftButton);
                ChooseItem(adjust.FillStyleList(), QStringLiteral("Symmetry"));
                EXPECT_EQ(seen.size(), 4u);
                // Read from the swatch's fill while the dialog is still open, which shows that the
                // changes reach the swatch before Ok or Cancel.
                const CTexturePlacement& now = pictureSwatch->GetFillStyle().ImagePart()->placement;
                EXPECT_NE(now.brightness, c.placement.brightness);
                EXPECT_NE(now.contrast, c.placement.contrast);
                EXPECT_EQ(now.flip, 1);
                EXPECT_EQ(now.fillStyle, 6);
                EXPECT_EQ(now.hue, c.placement.hue) << "an untouched value stays";
            } else if (!c.ok) {
                SaveArtifact(dialog, "quorvane-image-attribute.png");
            }
            QTest::mouseClick(DialogButton(dialog, c.ok ? QDialogButtonBox::AcceptRole
                                                        : QDialogButtonBox::RejectRole),
                              Qt::LeftButton);
            return dialog.result();
        };
        QTest::mouseClick(pictureSwatch, Qt::RightButton, Qt::NoModifier, QPoint(5, 20));
        EXPECT_EQ(seen.size(), c.reports);
        // Right for all three cases: two end with Cancel, and the one that ends with Ok changed
        // nothing.
        EXPECT_EQ(StoreFillStyleRecord(pictureSwatch->GetFillStyle()), before);
        // The untouched Ok leaves the list empty, and back() must not be called on an empty
        // vector.
        if (!seen.empty()) {
            EXPECT_EQ(seen.back(), before) << "the owner is told the values put back";
        }
        EXPECT_EQ(previewOf(), previewBefore);
    }
}

} // namespace
