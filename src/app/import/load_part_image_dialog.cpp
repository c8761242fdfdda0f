#include "app/import/load_part_image_dialog.h"

#include "foundation/imagefile/picture_file.h"
#include "foundation/raster/argb_image.h"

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
#include <array>
#include <cstdlib>

namespace {

// The side of the square the picture shows in.
constexpr int kViewSide = 400;
// The edits take sizes up to this, as the Part's value edits do.
constexpr int kMaxTypedSide = 4096;

} // namespace

// The picture scaled to fit the square, centred in it, with the selection
// drawn over it and the rest dimmed.
class CLoadPartImageDlg::CCropView : public QWidget {
public:
    explicit CCropView(QWidget* parent) : QWidget(parent) {
        setFixedSize(kViewSide, kViewSide);
        setCursor(Qt::CrossCursor);
    }

    void SetPicture(QImage picture) {
        m_picture = std::move(picture);
        m_selection = m_picture.rect();
        update();
    }
    bool HasPicture() const { return !m_picture.isNull(); }
    QSize PictureSize() const { return m_picture.size(); }
    const QRect& Selection() const { return m_selection; }
    void SetSelection(const QRect& selection) {
        m_selection = selection;
        update();
    }
    std::function<void()> selectionChanged;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (m_picture.isNull())
            return;
        const QRect shown = Shown();
        painter.drawImage(shown, m_picture);
        const QRect chosen = ToView(m_selection);
        QRegion outside(shown);
        outside -= QRegion(chosen);
        for (const QRect& part : outside)
            painter.fillRect(part, QColor(0, 0, 0, 110));
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.drawRect(chosen.adjusted(0, 0, -1, -1));
        painter.setPen(QPen(Qt::red, 1));
        for (const QPoint& point : HandlePoints())
            painter.drawRect(QRect(point - QPoint(2, 2), QSize(4, 4)));
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (m_picture.isNull() || event->button() != Qt::LeftButton)
            return;
        const QPoint at = event->position().toPoint();
        m_pressed = ToPicture(at);
        m_start = m_selection;
        m_handle = -1;
        const auto handles = HandlePoints();
        for (int i = 0; i < int(handles.size()) && m_handle < 0; ++i)
            if (std::abs(at.x() - handles[size_t(i)].x()) <= kHandleReach &&
                std::abs(at.y() - handles[size_t(i)].y()) <= kHandleReach)
                m_handle = i;
        m_moving = m_handle < 0 && m_selection.contains(m_pressed);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || m_picture.isNull())
            return;
        const QPoint at = ToPicture(event->position().toPoint());
        if (m_handle >= 0) {
            m_selection = Resized(at - m_pressed);
        } else if (m_moving) {
            QRect moved = m_start.translated(at - m_pressed);
            moved.moveLeft(
                std::clamp(moved.left(), 0, std::max(0, m_picture.width() - moved.width())));
            moved.moveTop(
                std::clamp(moved.top(), 0, std::max(0, m_picture.height() - moved.height())));
            m_selection = moved;
        } else {
            // From the press to the pointer, both edges exclusive of the
            // far corner (QRect's two-point form would take one more pixel).
            const QRect drawn(std::min(m_pressed.x(), at.x()), std::min(m_pressed.y(), at.y()),
                              std::abs(at.x() - m_pressed.x()), std::abs(at.y() - m_pressed.y()));
            m_selection = drawn.intersected(m_picture.rect());
        }
        update();
        if (selectionChanged)
            selectionChanged();
    }

private:
    // A press this near a handle (in view pixels, on both axes) takes it.
    static constexpr int kHandleReach = 4;

    // The selection's corners (top-left, top-right, bottom-right,
    // bottom-left), then the middles of its top, right, bottom and left
    // edges, in view pixels.
    std::array<QPoint, 8> HandlePoints() const {
        const QRect v = ToView(m_selection);
        const int l = v.left(), t = v.top(), r = v.left() + v.width(), b = v.top() + v.height();
        const int mx = (l + r) / 2, my = (t + b) / 2;
        return {QPoint(l, t),  QPoint(r, t),  QPoint(r, b),  QPoint(l, b),
                QPoint(mx, t), QPoint(r, my), QPoint(mx, b), QPoint(l, my)};
    }

    // The selection at the press with the held handle's edges moved by
    // delta picture pixels, kept on the picture; edges that cross swap.
    QRect Resized(const QPoint& delta) const {
        int l = m_start.left(), t = m_start.top();
        int r = l + m_start.width(), b = t + m_start.height();
        const bool left = m_handle == 0 || m_handle == 3 || m_handle == 7;
        const bool right = m_handle == 1 || m_handle == 2 || m_handle == 5;
        const bool top = m_handle == 0 || m_handle == 1 || m_handle == 4;
        const bool bottom = m_handle == 2 || m_handle == 3 || m_handle == 6;
        const int w = m_picture.width(), h = m_picture.height();
        if (left)
            l = std::clamp(l + delta.x(), 0, w);
        if (right)
            r = std::clamp(r + delta.x(), 0, w);
        if (top)
            t = std::clamp(t + delta.y(), 0, h);
        if (bottom)
            b = std::clamp(b + delta.y(), 0, h);
        return QRect(std::min(l, r), std::min(t, b), std::abs(r - l), std::abs(b - t));
    }

    double Scale() const {
        if (m_picture.isNull())
            return 1.0;
        return std::min(1.0, std::min(double(kViewSide) / m_picture.width(),
                                      double(kViewSide) / m_picture.height()));
    }
    QRect Shown() const {
        const double scale = Scale();
        const int w = std::max(1, int(m_picture.width() * scale));
        const int h = std::max(1, int(m_picture.height() * scale));
        return QRect((kViewSide - w) / 2, (kViewSide - h) / 2, w, h);
    }
    QRect ToView(const QRect& r) const {
        const double scale = Scale();
        const QRect shown = Shown();
        return QRect(shown.left() + int(r.left() * scale), shown.top() + int(r.top() * scale),
                     std::max(1, int(r.width() * scale)), std::max(1, int(r.height() * scale)));
    }
    QPoint ToPicture(const QPoint& p) const {
        const double scale = Scale();
        const QRect shown = Shown();
        return QPoint(std::clamp(int((p.x() - shown.left()) / scale), 0, m_picture.width()),
                      std::clamp(int((p.y() - shown.top()) / scale), 0, m_picture.height()));
    }

    QImage m_picture;
    QRect m_selection;
    QPoint m_pressed;
    QRect m_start;
    bool m_moving = false;
    // The handle being dragged (see HandlePoints), or -1.
    int m_handle = -1;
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
    buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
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
    auto typed = [this] {
        QRect r = m_view->Selection();
        r.setWidth(m_width->value());
        r.setHeight(m_height->value());
        m_view->SetSelection(r);
    };
    connect(m_width, &QSpinBox::valueChanged, this, typed);
    connect(m_height, &QSpinBox::valueChanged, this, typed);
}

bool CLoadPartImageDlg::SetImagePath(const QString& path) {
    CArgbImage picture;
    if (!ReadPictureFile(path.toStdString(), picture)) {
        m_view->SetPicture(QImage());
        m_sizeText->setText(QStringLiteral("Total"));
        return false;
    }
    // 0xAARRGGBB words are QImage's ARGB32 as they stand.
    QImage image(reinterpret_cast<const uchar*>(picture.Pixels()), picture.Width(),
                 picture.Height(), picture.Width() * 4, QImage::Format_ARGB32);
    m_view->SetPicture(image.copy());
    m_sizeText->setText(GetSizeText());
    ShowSelection();
    return true;
}

QString CLoadPartImageDlg::GetSizeText() const {
    const QSize size = m_view->PictureSize();
    return QStringLiteral("%1 X %2").arg(size.width()).arg(size.height());
}

RECT CLoadPartImageDlg::GetSelectedRect() const {
    const QRect& r = m_view->Selection();
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CLoadPartImageDlg::SetSelection(const QRect& selection) {
    m_view->SetSelection(selection);
    ShowSelection();
}

void CLoadPartImageDlg::ShowSelection() {
    const QRect& r = m_view->Selection();
    const QSignalBlocker blockWidth(m_width), blockHeight(m_height);
    m_width->setValue(r.width());
    m_height->setValue(r.height());
}
