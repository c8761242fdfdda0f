// "ImageListCtrl": the scrolling grid of thumbnails that the brush and
// decoration libraries, the swatch pages and the icon extraction tool place.
// Pictures sit in fixed-size cells, a number per row; one cell is selected.
// The owner hears of the edit button (Notify 2050), of a click in the list
// and of removals (2060) and of a double click (2070). An owner that sets
// dragFill lets the user drag a cell's fill onto a colour icon (or any
// widget that takes the fill MIME type).
//
// Style bits of the placed control: 0x1 tool tips; 0x10 a border and no edit
// button, the scroll bar then runs the full height.
#pragma once

#include "ui/custom_control.h"

#include <QImage>
#include <QPoint>

#include <functional>
#include <vector>

class CBmpBtn;
class CFillStyle;
class QDrag;
class QScrollBar;

class CImageListCtrl : public CCustomControl {
    Q_OBJECT

public:
    static constexpr uint32_t kStyleToolTips = 0x1;
    static constexpr uint32_t kStyleBorder = 0x10;
    static constexpr int kScrollBarId = 1000;
    static constexpr int kEditButtonId = 1001;
    static constexpr int kBarWidth = 14;
    enum Notice : int {
        kNotifyEditButton = 2050,
        kNotifyClick = 2060,
        kNotifyDoubleClick = 2070,
    };

    CImageListCtrl(QWidget* parent, int id, uint32_t style, const QString& text = {});

    // The tip of a cell (-1: none under the pointer); without one the tip
    // tells how a cell is applied.
    std::function<QString(int cell)> tipText;
    // The fill a drag from the cell carries; false: the cell has none. Set,
    // it turns dragging on.
    std::function<bool(int cell, CFillStyle& fill)> dragFill;
    // Runs a drag made by the list and answers what the drop did; a QDrag's
    // own exec when unset. Tests replace it to take the drag's data.
    std::function<Qt::DropAction(QDrag& drag)> runDrag;

    // Stores the cell size and empties the list: the pictures it held were
    // of the old size.
    void SetCellSize(int width, int height);
    QSize CellSize() const { return m_cellSize; }
    void SetColumns(int columns);
    int Columns() const { return m_columns; }
    int GetCurSel() const { return m_selection; }
    // The index clamped to the pictures: -1 when there are none.
    void SetCurSel(int index);
    int Count() const { return int(m_images.size()); }
    // Inserts before index (-1 or past the end: at the end); the picture is
    // scaled to the cell size. The first picture of an empty list is
    // selected; one added at the end scrolls into view.
    void InsertImage(int index, const QImage& image);
    // A cell-size block of 0xAARRGGBB pixels, rows from the top.
    void InsertImageFromPixels(int index, const uint32_t* pixels);
    void ReplaceImage(int index, const QImage& image);
    // An index outside the pictures does nothing.
    void RemoveImage(int index);
    void RemoveAll();
    const QImage& Image(int index) const { return m_images.at(size_t(index)); }

    // The cell at a client point, or -1.
    int CellAt(const QPoint& p) const;
    // Where a cell lies in client pixels, scrolled.
    QRect CellRect(int index) const;
    int ScrollPosition() const { return m_scroll; }
    // The last scroll position that still fills the page.
    int MaxScroll() const;
    QScrollBar* ScrollBar() const { return m_scrollBar; }
    CBmpBtn* EditButton() const { return m_editButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect ListArea() const;
    int ContentHeight() const;
    void LayoutChildren();
    void SetupScrollBar();
    void ScrollTo(int position);
    void StartDrag();

    int m_columns = 3;
    QSize m_cellSize{23, 23};
    int m_selection = -1;
    int m_scroll = 0;
    std::vector<QImage> m_images;
    QScrollBar* m_scrollBar = nullptr;
    CBmpBtn* m_editButton = nullptr;
    // A press that may become a drag: where and on which cell.
    bool m_dragArmed = false;
    int m_dragCell = -1;
    QPoint m_pressAt;
};
