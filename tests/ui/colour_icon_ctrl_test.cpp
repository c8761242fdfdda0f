// The colour icon driven as a user drives it: the kinds each style takes
// from a drop, bytes from outside refused, the preview over the
// checkerboard, tips, the corner box, the chooser hook, the texture
// command, data exchange, and a fill dragged over from an image list.
#include "foundation/fill/fill_style.h"
#include "foundation/fill/fill_style_record.h"
#include "foundation/fill/fill_swatch.h"
#include "test_support.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/control_registry.h"
#include "ui/fill_drag.h"
#include "ui/image_list_ctrl.h"
#include "ui/picture_button.h"
#include "ui_fixture.h"

#include <QDrag>
#include <QMimeData>
#include <QTest>

#include <memory>

namespace {

// Two calls with the same kind give equal fills, which the tests rely on when they compare a
// swatch with a fresh one. The kind is set before the matching part is filled in; a kind outside 0
// to 2 gets no content.
CFillStyle FillOfKind(int kind) {
    CFillStyle fill;
    fill.kind = kind;
    if (kind == 0)
        fill.colour = 0xFF336699;
    if (kind == 1) {
        CGradientFill gradient;
        gradient.stopCount = 2;
        gradient.colours[0] = 0xFF0000FF;
        gradient.colours[1] = 0xFFFFFF00;
        gradient.positions[1] = 1.0f;
        fill.SetGradient(gradient);
    }
    if (kind == 2)
        fill.SetImageFile("Dropped.png");
    return fill;
}

// The swatch is a child of the dialog and dies with it, so the pointer is good just as long as the
// page is.
struct CSwatchPage {
    QWidget dialog;
    CColorIconCtrl* swatch;

    explicit CSwatchPage(uint32_t style, QSize size = QSize(48, 32)) {
        const CControlTemplate entry{
            QStringLiteral("ColorIconCtrl"), 301, {}, style, QRect(QPoint(10, 10), size)};
        swatch = static_cast<CColorIconCtrl*>(CreateControl(entry, &dialog));
        // The swatch starts at (10, 10), so the extra 40 pixels leave 30 free to its right and
        // below. The default 48 by 32 swatch gives a dialog of 88 by 72.
        dialog.resize(size + QSize(40, 40));
        dialog.show();
    }
};

// Drops the mime data on the widget as the window system delivers a drop:
// enter, move, then the drop. True when the drop was taken.
bool DropOn(QWidget* target, const QMimeData& mime) {
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // The drop is sent whatever the answer to the enter was, so the swatch has to refuse unfit
    // data in the drop as well. The events hold a pointer to the mime data, which must outlive
    // both sends.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// No QDrag takes this data over, so the caller owns it. Used as a temporary argument, it lives
// until the DropOn call has returned.
std::unique_ptr<QMimeData> MimeOf(const CFillStyle& fill) {
    return std::unique_ptr<QMimeData>(MakeFillMimeData(fill));
}

TEST(ColorIconCtrl, EachStyleTakesItsKindOfFill) {
    struct Case {
        uint32_t style;
        std::vector<int> taken; // of kinds 0, 1, 2
    };
    // Style 0x806 holds both the 0x2 and the 0x4 bit, yet takes kind 1 alone, just as 0x2 does.
    // The eight styles by three kinds make 24 runs, each on a fresh page.
    const Case cases[] = {
        {0x18, {0}},         {0x204, {2}},        {0x2, {1}}, {0x0, {0, 1, 2}},
        {0x1000, {0, 1, 2}}, {0x4000, {0, 1, 2}}, {0x8, {0}}, {0x806, {1}},
    };
    for (const Case& c : cases) {
        for (int kind = 0; kind <= 2; ++kind) {
            CSwatchPage page(c.style);
            // The swatch starts with a fill of another kind: kind 1 before a drop of kind 0,
            // otherwise kind 0. The comparison after the drop can then hold just when the dropped
            // fill was taken. The log is made afterwards, so this setup is not counted.
            page.swatch->SetFillStyle(FillOfKind(kind == 0 ? 1 : 0));
            CNoticeLog log(page.swatch);
            const bool expected = std::find(c.taken.begin(), c.taken.end(), kind) != c.taken.end();
            EXPECT_EQ(page.swatch->AcceptsFillKind(kind), expected)
                << std::hex << "style 0x" << c.style << " kind " << kind;
            const bool taken = DropOn(page.swatch, *MimeOf(FillOfKind(kind)));
            EXPECT_EQ(taken, expected) << std::hex << "style 0x" << c.style << " kind " << kind;
            // This checks both outcomes: a refused drop must leave the starting fill, which
            // differs from the dropped one.
            EXPECT_EQ(page.swatch->GetFillStyle().IsEqual(FillOfKind(kind)), expected)
                << std::hex << "style 0x" << c.style << " kind " << kind;
            EXPECT_EQ(log.Count(CColorIconCtrl::kNotifyFillChanged), expected ? 1 : 0)
                << std::hex << "style 0x" << c.style << " kind " << kind;
        }
    }
}

TEST(ColorIconCtrl, HostileDropsAreRefusedCleanly) {
    // The broken records are made from a picture fill, a kind that the 0x4 swatch takes, so a
    // refusal comes from the bytes and not from the kind.
    const std::vector<uint8_t> good = StoreFillStyleRecord(FillOfKind(2));
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> longer = good;
    // The record at the front stays whole, so this case shows that bytes left over after it are
    // enough for a refusal.
    longer.insert(longer.end(), 64, 0xFF);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const auto bytes = [](const std::vector<uint8_t>& v) {
        return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
    };
    // The last case gives the length 6 because its literal holds a zero byte, at which a
    // QByteArray built without a length would stop.
    const Case cases[] = {
        {"nothing", QByteArray()},
        {"text", QByteArray("red")},
        {"the tag alone", QByteArray("QFIL")},
        {"half a record", bytes(cut)},
        {"bytes after the record", bytes(longer)},
        {"all ones", QByteArray(300, char(0xFF))},
        {"a tag and ones", QByteArray("QFIL\x3e\x00", 6) + QByteArray(40, char(0xFF))},
    };
    for (const Case& c : cases) {
        CSwatchPage page(0x4);
        // A copy, so the later comparison is with the fill as it was and not with the swatch's
        // current one.
        const CFillStyle before = page.swatch->GetFillStyle();
        CNoticeLog log(page.swatch);
        // A new sink for each case starts with no entries, so the count of one below means one
        // report for this drop.
        CCapturingReportSink reports;
        QMimeData mime;
        mime.setData(QString::fromLatin1(kFillStyleMimeType), c.bytes);
        // Bytes that claim to be a fill reach the drop, which refuses them
        // and says why.
        EXPECT_FALSE(DropOn(page.swatch, mime)) << c.name;
        EXPECT_TRUE(page.swatch->GetFillStyle().IsEqual(before)) << c.name;
        EXPECT_TRUE(log.codes.empty()) << c.name;
        ASSERT_EQ(reports.entries.size(), 1u) << c.name;
        EXPECT_NE(reports.entries[0].text.find("fill record"), std::string::npos)
            << c.name << ": " << reports.entries[0].text;
    }
    // Data of another kind altogether is not a fill.
    CSwatchPage page(0);
    // The text has the tag's letters but travels under the plain text type and not
    // kFillStyleMimeType, so the content alone does not make it a fill.
    QMimeData text;
    text.setText(QStringLiteral("QFIL"));
    EXPECT_FALSE(DropOn(page.swatch, text));
}

TEST(ColorIconCtrl, HalfRedColourSwatchShowsTheBoardThroughAndSaysSo) {
    CSwatchPage page(0x8, QSize(64, 64));
    CFillStyle fill;
    fill.SetSolidColour(0x80FF0000);
    page.swatch->SetFillStyle(fill);
    const CArgbImage& preview = page.swatch->Preview();
    ASSERT_EQ(preview.Width(), 64);
    // Cells of 8 pixels: (4, 4) dark, (12, 4) light, blended half with red.
    EXPECT_EQ(preview.Row(4)[4], 0xFF810202u);
    // Alpha 128 gives red about 128 of 255, and the board adds a little under half of its own
    // value. The light cell adds about 125, giving 252, 125, 125, while the dark cell above adds
    // about 2.
    EXPECT_EQ(preview.Row(4)[12], 0xFFFC7D7Du);
    EXPECT_EQ(page.swatch->GetTipText(),
              QStringLiteral("Alpha = 128,R = 255,G = 0,B = 0   Edit: first click to set it as the "
                             "current color of the color and texture picker, Second use the color "
                             "and texture picker to edit it."));
    // QImage::pixel takes x first and Row takes y first, so pixel(12, 4) and Row(4)[12] are the
    // same point. The match shows that the preview is painted at the widget's origin without
    // scaling.
    const QImage shot = page.swatch->grab().toImage();
    EXPECT_EQ(shot.pixel(12, 4), QRgb(0xFFFC7D7D)) << "painted as rendered";

    // The opaque fill is checked at (4, 4), a dark cell, where a board showing through would be
    // plain to see.
    fill.SetSolidColour(0xFFFFFFFF);
    page.swatch->SetFillStyle(fill);
    EXPECT_EQ(page.swatch->Preview().Row(4)[4], 0xFFFFFFFFu) << "a white swatch is white";
}

TEST(ColorIconCtrl, RestrictedSwatchesPreviewOnlyTheirKind) {
    struct Case {
        uint32_t style;
        int kind;
        bool shown;
    };
    for (const Case c :
         {Case{0x2, 1, true}, Case{0x8, 1, false}, Case{0x0, 1, true}, Case{0x10, 1, false}}) {
        CSwatchPage page(c.style, QSize(32, 32));
        page.swatch->SetFillStyle(FillOfKind(c.kind));
        // Point (2, 2) lies in the dark cell at the top left, so exactly the dark cell's colour
        // there means that no fill was drawn. The gradient's stops are opaque blue and yellow,
        // neither of which could leave the board bare.
        const uint32_t pixel = page.swatch->Preview().Row(2)[2];
        EXPECT_EQ(pixel != kSwatchDarkCell, c.shown) << std::hex << "style 0x" << c.style;
    }
}

TEST(ColorIconCtrl, CornerBoxMakesTheColourTransparent) {
    CSwatchPage page(0x1000);
    CFillStyle fill;
    fill.SetSolidColour(0xFF123456);
    // The fill is set before the signal is connected and the log is made, so what they record
    // comes from the click.
    page.swatch->SetFillStyle(fill);
    std::vector<int> kinds;
    QObject::connect(page.swatch, &CColorIconCtrl::FillChanged,
                     [&](int kind) { kinds.push_back(kind); });
    CNoticeLog log(page.swatch);
    // The box is asked of the control, so the test does not depend on where it is placed. It must
    // not be empty, or its centre would be no real spot to click.
    const QRect box = page.swatch->CornerBox();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(page.swatch->TipTextAt(box.center()), QStringLiteral("Set Transparent Color"));
    QTest::mouseClick(page.swatch, Qt::LeftButton, Qt::NoModifier, box.center());
    EXPECT_EQ(page.swatch->GetFillStyle().kind, 0);
    // Zero clears the alpha along with red, green and blue, so the fill remains a solid colour but
    // a fully transparent one.
    EXPECT_EQ(page.swatch->GetFillStyle().colour, 0u);
    EXPECT_EQ(log.codes, std::vector<int>{CColorIconCtrl::kNotifyFillChanged});
    EXPECT_EQ(kinds, std::vector<int>{0});
    EXPECT_EQ(page.swatch->Preview().Row(2)[2], kSwatchDarkCell) << "the board shows through";
}

TEST(ColorIconCtrl, ClickOpensTheChooserTheStyleAllows) {
    struct Case {
        uint32_t style;
        bool opens;
    };
    // Style 0x4 opens its chooser but does not take the green offered there, so it gives one
    // opening and no notice. Style 0x8 does not open it at all, and its fill stays as it was.
    for (const Case c : {Case{0x0, true}, Case{0x10, true}, Case{0x4, true}, Case{0x8, false}}) {
        CSwatchPage page(c.style);
        int opened = 0;
        page.swatch->SetChooser([&](CColorIconCtrl& swatch) {
            ++opened;
            CFillStyle chosen;
            chosen.SetSolidColour(0xFF00FF00);
            // The choice goes through ChangeFillFromUser, which applies the swatch's own rule on
            // kinds and sends the notice, unlike a plain SetFillStyle.
            swatch.ChangeFillFromUser(chosen);
        });
        CNoticeLog log(page.swatch);
        QTest::mouseClick(page.swatch, Qt::LeftButton, Qt::NoModifier, QPoint(5, 20));
        EXPECT_EQ(opened, c.opens ? 1 : 0) << std::hex << "style 0x" << c.style;
        // An image swatch does not take the colour its chooser offered.
        const bool changed = c.opens && page.swatch->AcceptsFillKind(0);
        EXPECT_EQ(page.swatch->GetFillStyle().colour == 0xFF00FF00u, changed)
            << std::hex << "style 0x" << c.style;
        EXPECT_EQ(log.Count(CColorIconCtrl::kNotifyFillChanged), changed ? 1 : 0);
    }
}

TEST(ColorIconCtrl, TextureCommandSaysItIsNotAvailable) {
    CSwatchPage page(0x4000);
    CFillStyle fill = FillOfKind(0);
    fill.texture.name = "Wood";
    fill.texture.texture = GetTextureRegistry().Create("Wood");
    page.swatch->SetFillStyle(fill);
    CNoticeLog log(page.swatch);
    // The sink has to exist before the click, as the report is made while the click is handled.
    CCapturingReportSink reports;
    CBmpBtn* button = page.swatch->TextureButton();
    ASSERT_NE(button, nullptr);
    // QRect::bottomRight is the last pixel inside, (47, 31) for this 48 by 32 swatch. The button
    // therefore ends at (46, 30), one pixel short of both edges.
    EXPECT_EQ(button->geometry().bottomRight(), page.swatch->rect().bottomRight() - QPoint(1, 1));
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_NE(reports.entries[0].text.find("Edit Texture Effect"), std::string::npos);
    EXPECT_NE(reports.entries[0].text.find("not available"), std::string::npos);
    EXPECT_TRUE(page.swatch->GetFillStyle().IsEqual(fill)) << "the texture stays";
    EXPECT_TRUE(log.codes.empty());
}

// The editor the window layer gives: the swatch shows and reports each
// texture it is handed while the dialog runs, keeps the chosen one on OK,
// and on Cancel puts its own back, whatever the dialog's texture holds by
// then; a swatch closed during the run is left alone.
TEST(ColorIconCtrl, TextureEditorIsFollowedLiveAndUndoneOnCancel) {
    enum class EEnd { Ok, Cancel, Closed };
    for (const EEnd end : {EEnd::Ok, EEnd::Cancel, EEnd::Closed}) {
        SCOPED_TRACE(int(end));
        // The page is held by a pointer so that the editor below can destroy it in the middle of
        // its own run.
        auto page = std::make_unique<CSwatchPage>(0x4000u);
        CColorIconCtrl* swatch = page->swatch;
        const CFillStyle fill = FillOfKind(0);
        swatch->SetFillStyle(fill);
        // The values are copied out, so plain keeps the first picture when the swatch renders its
        // preview again.
        const auto pixels = [](CColorIconCtrl& shown) {
            const CArgbImage& preview = shown.Preview();
            return std::vector<uint32_t>(preview.Pixels(),
                                         preview.Pixels() + preview.Width() * preview.Height());
        };
        const std::vector<uint32_t> plain = pixels(*swatch);
        int notices = 0;
        QObject::connect(swatch, &CColorIconCtrl::FillChanged, [&notices](int) { ++notices; });
        swatch->SetTextureEditor(
            [&page, &pixels, &plain, end](CColorIconCtrl& shown, CTextureRef& texture,
                                          const CColorIconCtrl::TextureChanged& changed) {
                CTextureRef marble;
                marble.name = "Marble";
                marble.texture = GetTextureRegistry().Create("Marble");
                // The live path: the swatch takes on the texture within this call, so the next two
                // checks see it before the editor returns.
                changed(marble);
                EXPECT_EQ(shown.GetFillStyle().texture.name, "Marble");
                EXPECT_NE(pixels(shown), plain) << "shown while the dialog runs";
                // The reference is changed on Cancel too, so the swatch cannot restore itself from
                // it and has to keep its earlier texture elsewhere.
                texture = marble;
                // The answer is worked out before the page goes. Closing destroys the swatch, and
                // this closure with its copy of end may go with it, so nothing captured is read
                // after the reset.
                const bool ok = end == EEnd::Ok;
                if (end == EEnd::Closed)
                    page.reset();
                return ok;
            });
        swatch->EditTextureEffect();
        // The swatch pointer dangles from here on, so just the local counter is looked at. The one
        // notice is the live change made before the closing.
        if (end == EEnd::Closed) {
            EXPECT_EQ(notices, 1);
            continue;
        }
        EXPECT_EQ(notices, 2) << "the change, then the end of the run";
        if (end == EEnd::Ok) {
            EXPECT_EQ(swatch->GetFillStyle().texture.name, "Marble");
        } else {
            // The stored records are compared, which covers what a saved fill would hold, and the
            // preview must match the first picture pixel for pixel.
            EXPECT_EQ(StoreFillStyleRecord(swatch->GetFillStyle()), StoreFillStyleRecord(fill));
            EXPECT_EQ(pixels(*swatch), plain);
        }
    }
}

TEST(ColorIconCtrl, DataExchangeSetsWithoutNoticesAndReadsBack) {
    CSwatchPage page(0);
    CNoticeLog log(page.swatch);
    uint32_t colour = 0x7F102030;
    // The flag gives the direction: false carries values into the dialog's controls, true reads
    // them back out.
    CDataExchange load(&page.dialog, false);
    DDX_ColorIconCtrlColor(load, 301, colour);
    EXPECT_EQ(page.swatch->GetFillStyle().kind, 0);
    EXPECT_EQ(page.swatch->GetFillStyle().colour, 0x7F102030u);
    // The gradient is copied out within this one expression, while the temporary fill that owns it
    // is still alive.
    CGradientFill gradient = FillOfKind(1).GradientPart()->first;
    // The angle is a value that FillOfKind does not set, so finding 30 in back shows that the
    // changed gradient made the round trip.
    gradient.angle = 30;
    DDX_ColorIconCtrlGradient(load, 301, gradient);
    EXPECT_TRUE(log.codes.empty()) << "loading a dialog is not an edit";
    CDataExchange save(&page.dialog, true);
    CGradientFill back;
    DDX_ColorIconCtrlGradient(save, 301, back);
    EXPECT_EQ(back.angle, 30.0f);
    EXPECT_EQ(back.colours[1], gradient.colours[1]);
    // The swatch holds a gradient at this point, so it is given a colour again before the colour
    // is read.
    page.swatch->SetFillStyle(FillOfKind(0));
    // Starting from 0, which differs from 0xFF336699, the value can match just when the exchange
    // has written it.
    uint32_t readBack = 0;
    DDX_ColorIconCtrlColor(save, 301, readBack);
    EXPECT_EQ(readBack, FillOfKind(0).colour);
}

TEST(ColorIconCtrl, FillDraggedFromAListKeepsTheSwatchsPlacement) {
    QWidget dialog;
    const CControlTemplate listEntry{
        QStringLiteral("ImageListCtrl"), 1180, {}, 0, QRect(0, 0, 83, 50)};
    auto* list = static_cast<CImageListCtrl*>(CreateControl(listEntry, &dialog));
    const CControlTemplate swatchEntry{
        QStringLiteral("ColorIconCtrl"), 301, {}, 0x4, QRect(100, 0, 48, 32)};
    auto* swatch = static_cast<CColorIconCtrl*>(CreateControl(swatchEntry, &dialog));
    dialog.resize(200, 80);
    dialog.show();
    QImage cell(23, 23, QImage::Format_ARGB32);
    cell.fill(Qt::darkGreen);
    // The two cells look the same; they are told apart by the file name that dragFill builds from
    // the cell's index.
    list->InsertImage(-1, cell);
    list->InsertImage(-1, cell);

    // The placements differ in six of their seven values, so the checks at the end can tell a kept
    // placement from one that came with the drag.
    const CTexturePlacement listPlacement{1, 2, 3, 4, 1, 1, 1};
    const CTexturePlacement swatchPlacement{-50, 90, 12.5f, 8, 0, 1, 2};
    // The list asks this hook for the fill of the dragged cell; here cell is the index and not the
    // picture above. SetImageFile has to come before the cast, which relies on typedPart being an
    // image part.
    list->dragFill = [&](int cell, CFillStyle& fill) {
        fill.kind = 2;
        fill.SetImageFile("Texture" + std::to_string(cell) + ".jpg");
        static_cast<CImageFill*>(fill.typedPart.get())->placement = listPlacement;
        return true;
    };
    CFillStyle mine;
    mine.kind = 2;
    mine.SetImageFile("Mine.jpg");
    static_cast<CImageFill*>(mine.typedPart.get())->placement = swatchPlacement;
    swatch->SetFillStyle(mine);
    CNoticeLog log(swatch);
    bool dropped = false;
    // This stands in for the system's drag loop: the drag's own mime data goes straight to the
    // swatch, and the returned action tells the list whether it was taken.
    list->runDrag = [&](QDrag& drag) {
        dropped = DropOn(swatch, *drag.mimeData());
        return dropped ? Qt::CopyAction : Qt::IgnoreAction;
    };
    // With cells 23 pixels wide, x 30 lies in the second one, index 1, hence Texture1.jpg. The
    // move goes 30 pixels across and 35 down, far enough to count as a drag and not a click.
    Press(list, {30, 5});
    Move(list, {60, 40});
    Release(list, {60, 40});
    ASSERT_TRUE(dropped);
    std::string path;
    ASSERT_TRUE(swatch->GetFillStyle().GetImageFile(path));
    EXPECT_EQ(path, "Texture1.jpg") << "the dragged cell's picture";
    // The path came from the list, but the placement must still be the swatch's own: a dropped
    // picture replaces the file and keeps the adjustments made here.
    const CTexturePlacement& kept = swatch->GetFillStyle().ImagePart()->placement;
    EXPECT_EQ(kept.brightness, swatchPlacement.brightness);
    EXPECT_EQ(kept.hue, swatchPlacement.hue);
    EXPECT_EQ(kept.saturation, swatchPlacement.saturation);
    EXPECT_EQ(kept.contrast, swatchPlacement.contrast);
    EXPECT_EQ(kept.flip, swatchPlacement.flip);
    EXPECT_EQ(kept.mirror, swatchPlacement.mirror);
    EXPECT_EQ(kept.fillStyle, swatchPlacement.fillStyle);
    // Taking the picture and keeping the placement count as one edit, so a single notice is
    // expected.
    EXPECT_EQ(log.codes, std::vector<int>{CColorIconCtrl::kNotifyFillChanged});
}

} // namespace
