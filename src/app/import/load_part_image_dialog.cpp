/*
 * Lets the user pick part of a picture, with a dialog built around a nested view widget that owns
 * the crop tracker. The tracker holds the one true selection: drags reach it through the view,
 * typed sizes through the spin boxes. Both ways end in ShowSelection, which writes the selection
 * back to the boxes and decides whether Ok can be pressed. SetImagePath comes before exec, since a
 * fresh dialog has no picture, and the result is read from the tracker once the dialog is
 * accepted.
 */
#include "app/import/load_part_image_dialog.h"

#include "foundation/raster/argb_image.h"
#include "tools/extract/image_crop_tracker.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The side of the square the picture shows in.
constexpr int kViewSide = 400;
// The handles reach past the picture's edges by this much.
constexpr int kViewMargin = 3;
// The edits take sizes up to this, as the Part's value edits do.
constexpr int kMaxTypedSide = 4096;

// Arrow leaves the switch and shares the last return with a value outside the enum.
Qt::CursorShape CursorShape(CropCursor cursor) {
    switch (cursor) {
    case CropCursor::SizeNwSe:
        return Qt::SizeFDiagCursor;
    case CropCursor::SizeNeSw:
        return Qt::SizeBDiagCursor;
    case CropCursor::SizeNs:
        return Qt::SizeVerCursor;
    case CropCursor::SizeWe:
        return Qt::SizeHorCursor;
    case CropCursor::Move:
        return Qt::SizeAllCursor;
    case CropCursor::Arrow:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace

// The host of the crop tracker: the picture centred in the square, the
// selection drawn over it in red with its eight handles; presses, moves
// and the cursor go to the tracker.
class CLoadPartImageDlg::CCropView : public QWidget {
public:
    explicit CCropView(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("CropView"));
        // The margin counts on both sides, 400 + 2 * 3 = 406 pixels each way. A handle box reaches
        // 2 pixels out from its point, so one on the edge of a picture that fills the square is
        // still drawn whole.
        setFixedSize(kViewSide + 2 * kViewMargin, kViewSide + 2 * kViewMargin);
        // Without tracking, Qt sends moves only while a button is held, and the cursor could not
        // change over a handle before the press.
        setMouseTracking(true);
    }

    CImageCropTracker& Tracker() { return m_tracker; }
    const CImageCropTracker& Tracker() const { return m_tracker; }

    // The display area is set again after each load, failed or not, because the tracker is handed
    // mouse positions in widget coordinates and has to know where the picture sits in them.
    bool Load(const QString& path) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool loaded = m_tracker.LoadImage(path.toStdString(), kViewSide, kViewSide);
        QApplication::restoreOverrideCursor();
        if (loaded) {
            // 0xAARRGGBB words are QImage's ARGB32 as they stand.
            const CArgbImage& shown = m_tracker.DisplayImage();
            // A QImage made over existing memory only points at it. The copy gives the view pixels
            // of its own, which stay valid whatever the tracker does with its image later.
            m_shown = QImage(reinterpret_cast<const uchar*>(shown.Pixels()), shown.Width(),
                             shown.Height(), shown.Width() * 4, QImage::Format_ARGB32)
                          .copy();
        } else {
            // A failed load also drops the picture shown before, and paintEvent then stops after
            // the background.
            m_shown = QImage();
        }
        const int w = m_tracker.DisplayWidth(), h = m_tracker.DisplayHeight();
        // Half of the unused space goes on each side: a display of 400 x 300 gives left = 3 + 0
        // and top = 3 + 50, so the area runs from (3, 53) to (403, 353), right and bottom
        // excluded.
        const int left = kViewMargin + (kViewSide - w) / 2, top = kViewMargin + (kViewSide - h) / 2;
        m_tracker.SetDisplayArea(RECT{left, top, left + w, top + h});
        update();
        return loaded;
    }
    void SetSelection(const RECT& selection) {
        m_tracker.SetSelection(selection);
        update();
    }
    // Called after a drag step only. SetSelection does not call it, so whoever sets the selection
    // from code refreshes the boxes itself.
    std::function<void()> selectionChanged;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (m_shown.isNull())
            return;
        const RECT& area = m_tracker.DisplayArea();
        painter.drawImage(QPoint(area.left, area.top), m_shown);
        const RECT& r = m_tracker.DisplayRect();
        // An empty selection has neither outline nor handles.
        if (RectWidth(r) <= 0 || RectHeight(r) <= 0)
            return;
        // One-pixel red lines on the rectangle's pixels (right and bottom
        // edges excluded) and a 5 x 5 box round each handle.
        painter.translate(area.left, area.top);
        painter.setPen(QPen(Qt::red, 1));
        painter.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect covers one pixel more than the size it is given, hence the
        // less one: a selection from 10 to 20 is outlined on pixels 10 to 19. The handle boxes
        // below pass 4 to cover 5 in the same way.
        painter.drawRect(QRect(r.left, r.top, RectWidth(r) - 1, RectHeight(r) - 1));
        for (const POINT& point : m_tracker.HandlePoints())
            painter.drawRect(QRect(point.x - 2, point.y - 2, 4, 4));
    }

    void mousePressEvent(QMouseEvent* event) override {
        // A right press ends the drag even while the left button is still down.
        if (event->button() == Qt::RightButton) {
            m_tracker.EndDrag();
            return;
        }
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint at = event->position().toPoint();
        m_tracker.BeginDrag(at.x(), at.y());
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        // DragTo runs only with the left button held, and its result tells whether there is
        // anything to redraw. Otherwise the move just picks the cursor for the spot under the
        // mouse.
        if (!(event->buttons() & Qt::LeftButton) || !m_tracker.DragTo(at.x(), at.y())) {
            setCursor(CursorShape(m_tracker.CursorAt(at.x(), at.y())));
            return;
        }
        update();
        if (selectionChanged)
            selectionChanged();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_tracker.EndDrag();
    }

private:
    CImageCropTracker m_tracker;
    // Null while no picture is loaded, which paintEvent tests.
    QImage m_shown;
};

CLoadPartImageDlg::CLoadPartImageDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Load Part of Image"));
    m_view = new CCropView(this);
    m_sizeText = new QLabel(QStringLiteral("Total"), this);
    m_width = new QSpinBox(this);
    m_height = new QSpinBox(this);
    for (QSpinBox* edit : {m_width, m_height})
        edit->setRange(0, kMaxTypedSide);

    auto* total = new QGroupBox(QStringLiteral("Total"), this);
    (new QHBoxLayout(total))->addWidget(m_sizeText);
    auto* selection = new QGroupBox(QStringLiteral("Selection"), this);
    auto* form = new QFormLayout(selection);
    form->addRow(QStringLiteral("W"), m_width);
    form->addRow(QStringLiteral("H"), m_height);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(total);
    row->addWidget(selection);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 0, Qt::AlignHCenter);
    layout->addLayout(row);
    layout->addWidget(buttons);

    m_view->selectionChanged = [this] { ShowSelection(); };
    // Typing keeps the left top corner and moves the other two edges: with left at 10, a width of
    // 50 puts right at 60. The selection is then read back from the tracker, so the boxes show
    // what it holds.
    auto typed = [this] {
        RECT r = m_view->Tracker().Selection();
        r.right = r.left + m_width->value();
        r.bottom = r.top + m_height->value();
        m_view->SetSelection(r);
        ShowSelection();
    };
    connect(m_width, &QSpinBox::valueChanged, this, typed);
    connect(m_height, &QSpinBox::valueChanged, this, typed);
}

// The boxes and Ok are refreshed after a failed load too, so nothing of the previous picture's
// state stays on show.
bool CLoadPartImageDlg::SetImagePath(const QString& path) {
    const bool loaded = m_view->Load(path);
    m_sizeText->setText(loaded ? GetSizeText() : QStringLiteral("Total"));
    ShowSelection();
    return loaded;
}

QString CLoadPartImageDlg::GetSizeText() const {
    const CImageCropTracker& tracker = m_view->Tracker();
    return QStringLiteral("%1 X %2").arg(tracker.PictureWidth()).arg(tracker.PictureHeight());
}

RECT CLoadPartImageDlg::GetSelectedRect() const {
    return m_view->Tracker().ClippedSelection();
}

// The edges are built from the width and height because QRect::right() is the last pixel inside:
// left 10 and width 5 must give 15, where right() gives 14.
void CLoadPartImageDlg::SetSelection(const QRect& selection) {
    m_view->SetSelection(RECT{selection.left(), selection.top(),
                              selection.left() + selection.width(),
                              selection.top() + selection.height()});
    ShowSelection();
}

void CLoadPartImageDlg::ShowSelection() {
    const RECT& r = m_view->Tracker().Selection();
    // Without the blockers the first setValue would run the typed handler while the height box
    // still held its old number, and that height would overwrite the tracker's selection.
    const QSignalBlocker blockWidth(m_width), blockHeight(m_height);
    m_width->setValue(RectWidth(r));
    m_height->setValue(RectHeight(r));
    // Nothing of the picture chosen: nothing to load.
    if (m_ok)
        m_ok->setEnabled(!IsRectEmpty(GetSelectedRect()));
}
