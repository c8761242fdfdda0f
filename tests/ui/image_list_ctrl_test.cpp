// The image list driven as a user drives it: clicks, double clicks, the
// wheel and the edit button, the selection rules, and fills dragged out of
// its cells.
#include "foundation/fill/fill_style.h"
#include "ui/control_registry.h"
#include "ui/fill_drag.h"
#include "ui/image_list_ctrl.h"
#include "ui/picture_button.h"
#include "ui_fixture.h"

#include <QDrag>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

namespace {

// A cell picture of one colour, so that the order of cells can be read
// back from their pixels.
QImage Solid(QRgb colour, QSize size = QSize(23, 23)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Samples pixel (11, 11), the middle of a 23 by 23 picture. One pixel is enough because Solid
// fills a whole picture with one colour.
QRgb CellColour(const CImageListCtrl& list, int index) {
    return list.Image(index).pixel(11, 11);
}

// A list built through the control registry inside a shown dialog. The list is a child of the
// dialog and goes away with it, so the raw pointer is never deleted here. The entry is three cells
// plus the scroll bar wide, and 50 pixels high, which is two whole rows of 23 and 4 pixels of a
// third.
struct CListPage {
    QWidget dialog;
    CImageListCtrl* list;

    explicit CListPage(uint32_t style = 0, int cells = 0) {
        const CControlTemplate entry{QStringLiteral("ImageListCtrl"),
                                     1180,
                                     {},
                                     style,
                                     QRect(0, 0, 3 * 23 + CImageListCtrl::kBarWidth, 50)};
        list = static_cast<CImageListCtrl*>(CreateControl(entry, &dialog));
        // Index -1 appends, and the red value 10 * i gives each starting cell its own colour: cell
        // 3 is red 30.
        for (int i = 0; i < cells; ++i)
            list->InsertImage(-1, Solid(qRgb(10 * i, 0, 0)));
        // The dialog must be larger than the list and shown, because the tests ask child widgets
        // whether they are visible and send mouse events to them.
        dialog.resize(200, 100);
        dialog.show();
    }
};

TEST(ImageListCtrl, IsBuiltByItsClassName) {
    CListPage page;
    ASSERT_NE(page.list, nullptr);
    EXPECT_STREQ(page.list->metaObject()->className(), "CImageListCtrl");
    EXPECT_EQ(page.list->Columns(), 3);
    EXPECT_EQ(page.list->CellSize(), QSize(23, 23));
    EXPECT_EQ(page.list->GetCurSel(), -1);
}

TEST(ImageListCtrl, SetCurSelClampsToThePictures) {
    struct Case {
        int cells, index, selected;
    };
    // An index past the end goes to the last cell (10 on 4 cells gives 3), a negative one to the
    // first, and an empty list stays at -1 whatever is asked.
    for (const Case c :
         {Case{4, 10, 3}, Case{4, -5, 0}, Case{0, 2, -1}, Case{4, 2, 2}, Case{1, 1, 0}}) {
        CListPage page(0, c.cells);
        page.list->SetCurSel(c.index);
        EXPECT_EQ(page.list->GetCurSel(), c.selected)
            << "SetCurSel(" << c.index << ") on " << c.cells << " cells";
    }
}

TEST(ImageListCtrl, InsertPlacesTheNewPictureBeforeTheIndex) {
    const QRgb a = qRgb(1, 0, 0), b = qRgb(2, 0, 0), c = qRgb(3, 0, 0), added = qRgb(9, 9, 9);
    struct Case {
        int index;
        std::vector<QRgb> order;
    };
    // Index 2 lands between b and c. Index 3 equals the count and so appends, as do -1 and the
    // out-of-range 7.
    const Case cases[] = {{0, {added, a, b, c}},
                          {2, {a, b, added, c}},
                          {3, {a, b, c, added}},
                          {-1, {a, b, c, added}},
                          {7, {a, b, c, added}}};
    for (const Case& test : cases) {
        CListPage page;
        for (QRgb colour : {a, b, c})
            page.list->InsertImage(-1, Solid(colour));
        page.list->InsertImage(test.index, Solid(added));
        ASSERT_EQ(page.list->Count(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(CellColour(*page.list, i), test.order[size_t(i)])
                << "insert at " << test.index << ", cell " << i;
    }
}

TEST(ImageListCtrl, FirstPictureIsSelectedAndRemovalsKeepASelection) {
    CListPage page;
    // The log is attached before the first insertion, so the count of 3 further down also shows
    // that inserting, SetCurSel and the removal at index 5 send no click notice.
    CNoticeLog log(page.list);
    page.list->InsertImage(-1, Solid(qRgb(1, 2, 3)));
    EXPECT_EQ(page.list->GetCurSel(), 0) << "the first picture is selected";
    page.list->InsertImage(-1, Solid(qRgb(1, 2, 3)));
    page.list->InsertImage(-1, Solid(qRgb(1, 2, 3)));
    page.list->SetCurSel(2);
    page.list->RemoveImage(2);
    EXPECT_EQ(page.list->GetCurSel(), 1) << "the last cell's selection moves to the new last";
    page.list->RemoveImage(5);
    EXPECT_EQ(page.list->Count(), 2) << "an index outside does nothing";
    // Two cells are left here, so removing index 0 twice empties the list and takes the selection
    // from a cell to -1.
    page.list->RemoveImage(0);
    page.list->RemoveImage(0);
    EXPECT_EQ(page.list->GetCurSel(), -1) << "nothing left";
    EXPECT_EQ(log.Count(CImageListCtrl::kNotifyClick), 3) << "one notice per removal";
    page.list->InsertImage(-1, Solid(qRgb(1, 2, 3)));
    page.list->SetCellSize(32, 32);
    EXPECT_EQ(page.list->Count(), 0) << "a new cell size empties the list";
    EXPECT_EQ(page.list->GetCurSel(), -1);
}

TEST(ImageListCtrl, ClicksSelectAndReport) {
    CListPage page(0, 5);
    CNoticeLog log(page.list);
    struct Case {
        QPoint at;
        int selected;
    };
    // Cells are 23 pixels; the fourth starts the second row.
    const Case cases[] = {
        {{30, 5}, 1}, {{5, 30}, 3}, {{55, 30}, 3} /* past the last cell */, {{50, 10}, 2}};
    for (const Case& c : cases) {
        log.Clear();
        QTest::mouseClick(page.list, Qt::LeftButton, Qt::NoModifier, c.at);
        EXPECT_EQ(page.list->GetCurSel(), c.selected) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(log.codes, std::vector<int>{CImageListCtrl::kNotifyClick})
            << "a click that misses every cell still reports";
    }
    log.Clear();
    QTest::mouseDClick(page.list, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(log.Count(CImageListCtrl::kNotifyDoubleClick), 1);
    log.Clear();
    // The button is a child widget, so (5, 5) is in its own coordinates. Comparing the whole log
    // shows that its click comes out of the list as the edit notice alone, with no cell click
    // beside it.
    CBmpBtn* edit = page.list->EditButton();
    ASSERT_TRUE(edit->isVisible());
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(log.codes, std::vector<int>{CImageListCtrl::kNotifyEditButton});
}

TEST(ImageListCtrl, BorderStyleHidesTheEditButton) {
    CListPage page(CImageListCtrl::kStyleBorder, 2);
    EXPECT_FALSE(page.list->EditButton()->isVisible());
    EXPECT_EQ(page.list->ScrollBar()->geometry().top(), 1) << "the bar runs the full height";
    CListPage plain(0, 2);
    EXPECT_EQ(plain.list->ScrollBar()->geometry().top(), CImageListCtrl::kBarWidth);
}

TEST(ImageListCtrl, WheelScrollsOneCellAtATime) {
    // 12 cells are four rows of 23: 92 pixels in a 50-pixel page.
    CListPage page(0, 12);
    // Selecting cell 0 does not scroll to it: the position is still 42 after this call.
    page.list->SetCurSel(0);
    QScrollBar* bar = page.list->ScrollBar();
    EXPECT_EQ(page.list->MaxScroll(), 92 - 50);
    EXPECT_EQ(page.list->ScrollPosition(), 92 - 50) << "an image added at the end is shown";
    struct Case {
        int delta, position;
    };
    // A delta of 120 is one wheel notch and moves 23 pixels. From 42 the steps give 19, then -4
    // held at 0, then 0 again; down gives 23, two notches at once give 69 held at 42, and the last
    // stays there.
    for (const Case c : {Case{120, 42 - 23}, Case{120, 0}, Case{120, 0}, Case{-120, 23},
                         Case{-240, 42}, Case{-120, 42}}) {
        QWheelEvent wheel(QPointF(10, 10), page.list->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(page.list, &wheel);
        EXPECT_EQ(page.list->ScrollPosition(), c.position) << "delta " << c.delta;
        EXPECT_EQ(bar->value(), c.position) << "the bar follows";
    }
    // Scrolled by 23, the click at y 5 lands in the second row.
    QWheelEvent up(QPointF(10, 10), page.list->mapToGlobal(QPointF(10, 10)), QPoint(),
                   QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // From 42, two notches up reach 0 and one down gives 23. The click at y 5 is then at 28 in the
    // content, which is row 1, and its first cell is 3.
    QApplication::sendEvent(page.list, &up);
    QApplication::sendEvent(page.list, &up);
    QWheelEvent down(QPointF(10, 10), page.list->mapToGlobal(QPointF(10, 10)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page.list, &down);
    QTest::mouseClick(page.list, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(page.list->GetCurSel(), 3);
    // The opposite direction from the loop above, where the wheel moved the list and the bar had
    // to follow.
    bar->setValue(0);
    EXPECT_EQ(page.list->ScrollPosition(), 0) << "the bar scrolls the list";
}

TEST(ImageListCtrl, WhiteCellsAreDrawnWhite) {
    CListPage page;
    page.list->InsertImage(-1, Solid(qRgb(255, 255, 255)));
    // The blue neighbour shows that the shot holds drawn cells, so the white pixel is not just an
    // empty background.
    page.list->InsertImage(-1, Solid(qRgb(0, 0, 255)));
    const QImage shot = page.list->grab().toImage();
    EXPECT_EQ(shot.pixel(11, 11), qRgb(255, 255, 255)) << "white is a colour, not a hole";
    EXPECT_EQ(shot.pixel(23 + 11, 11), qRgb(0, 0, 255));
}

TEST(ImageListCtrl, DragCarriesTheCellsFill) {
    CListPage page(0, 3);
    std::vector<int> asked;
    // The list asks this callback for the fill of the dragged cell. The cell number goes into the
    // colour, so cell 1 must arrive as 0xFF000001.
    page.list->dragFill = [&](int cell, CFillStyle& fill) {
        asked.push_back(cell);
        fill.SetSolidColour(0xFF000000u | uint32_t(cell));
        return true;
    };
    CFillStyle carried;
    int drags = 0;
    // Takes the place of running the drag, which would otherwise wait in its own event loop for a
    // real drop. The data is read here, while the QDrag is certain to exist.
    page.list->runDrag = [&](QDrag& drag) {
        ++drags;
        EXPECT_TRUE(ReadFillMimeData(drag.mimeData(), carried));
        return Qt::CopyAction;
    };
    // A press and release in place is a click, not a drag.
    Press(page.list, {30, 5});
    Release(page.list, {30, 5});
    EXPECT_EQ(drags, 0);
    Press(page.list, {30, 5});
    // The move passes Qt's start distance and ends in another row. That asked holds only 1 shows
    // that the cell under the press decides the fill, and that the click in place asked for none.
    Move(page.list, {30 + QApplication::startDragDistance() + 2, 30});
    Release(page.list, {60, 30});
    ASSERT_EQ(drags, 1);
    EXPECT_EQ(asked, std::vector<int>{1});
    EXPECT_EQ(carried.colour, 0xFF000001u);
}

TEST(ImageListCtrl, TakesNoDropsWhateverTheyCarry) {
    CListPage page(0, 2);
    QMimeData hostile;
    // The length is given because the data contains a zero byte; built from the bare literal, the
    // array would end there.
    hostile.setData(QString::fromLatin1(kFillStyleMimeType), QByteArray("QFIL\x3e\x00garbage", 13));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &hostile, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.list, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(page.list->acceptDrops());
    EXPECT_EQ(page.list->Count(), 2);
}

} // namespace
