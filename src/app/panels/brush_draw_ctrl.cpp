/*
 * Shows one dab of a private brush copy and turns mouse gestures into either the EditRequested
 * signal or calls on the brush library. The library is held through a QPointer, which turns null
 * when the library is destroyed, so each use tests it first. What registers with the library is
 * the parent widget, not this control: a left press or opening the library puts it there, and the
 * destructor takes it out again.
 */
#include "app/panels/brush_draw_ctrl.h"

#include "app/panels/brush_style_dlg.h"
#include "ui/program_pictures.h"

#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kEditButtonSide = 14;

// The edit button's picture: a small pencil, drawn here.
QIcon PencilIcon() {
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(QColor(240, 200, 60));
    painter.drawPath(ClosedPath({{2, 10}, {3, 7}, {8.5, 1.5}, {10.5, 3.5}, {5, 9}}));
    return QIcon(picture);
}

} // namespace

CBrushDrawCtrl::CBrushDrawCtrl(QWidget* parent, int id, uint32_t style) : QWidget(parent) {
    setObjectName(QString::number(id));
    setMinimumSize(48, 44);
    setToolTip(QStringLiteral("Click to set it as current brush, double click to edit it"));
    // With the style bit set m_editButton stays null, which resizeEvent() has to allow for.
    if (!(style & kStyleNoEditButton)) {
        m_editButton = new QToolButton(this);
        m_editButton->setObjectName(QString::number(kEditButtonId));
        m_editButton->setFixedSize(kEditButtonSide, kEditButtonSide);
        m_editButton->setIcon(PencilIcon());
        m_editButton->setIconSize(QSize(10, 10));
        m_editButton->setAutoRaise(true);
        m_editButton->setToolTip(QStringLiteral("Edit Brush Details"));
        connect(m_editButton, &QToolButton::clicked, this, [this] { emit EditRequested(); });
    }
    m_menu = new QMenu(this);
    const struct {
        int id;
        const char* text;
    } items[] = {{kCmdEdit, "Edit"},
                 {kCmdShowLibrary, "Favorite Style Library"},
                 {kCmdAddToLibrary, "Add to Favorite Style Library"},
                 {kCmdReplaceInLibrary, "Replace the Current of the Favorite Style Library"}};
    for (const auto& item : items) {
        QAction* action = m_menu->addAction(QString::fromLatin1(item.text));
        action->setObjectName(QString::number(item.id));
        // The id is copied into the lambda because items is gone once the constructor returns.
        connect(action, &QAction::triggered, this, [this, id = item.id] {
            switch (id) {
            case kCmdEdit:
                emit EditRequested();
                break;
            case kCmdShowLibrary:
                ShowLibrary();
                break;
            case kCmdAddToLibrary:
                if (m_library)
                    m_library->AddWithName(m_brush);
                break;
            case kCmdReplaceInLibrary:
                if (m_library)
                    m_library->ReplaceSelected(m_brush);
                break;
            }
        });
    }
}

// The test against the parent leaves a panel that registered later in its place.
CBrushDrawCtrl::~CBrushDrawCtrl() {
    // A panel that goes leaves no registration behind.
    if (m_library && parentWidget() && m_library->BrushPanel() == parentWidget())
        m_library->SetBrushPanel(nullptr);
}

void CBrushDrawCtrl::SetLibrary(CBrushStyleDlg* library) {
    m_library = library;
}

CBrushStyleDlg* CBrushDrawCtrl::Library() const {
    return m_library;
}

void CBrushDrawCtrl::SetBrush(const CPaintBrush& brush) {
    m_brush = brush;
    // repaint() draws before it returns if the control is visible, so LastReduction() then fits
    // the new brush; a hidden control keeps the old figure until it is painted.
    repaint();
}

void CBrushDrawCtrl::RegisterOwner() {
    if (m_library && parentWidget())
        m_library->SetBrushPanel(parentWidget());
}

void CBrushDrawCtrl::ShowLibrary() {
    if (!m_library)
        return;
    // Registered first, so a brush double-clicked in the library comes to this panel.
    RegisterOwner();
    m_library->ShowBeside(mapToGlobal(QPoint(width(), 0)));
}

void CBrushDrawCtrl::paintEvent(QPaintEvent*) {
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    CArgbImage picture(RECT{0, 0, w, h});
    picture.Fill(0xFFFFFFFF);
    // The preview paints the brush black: it draws a copy, so the brush
    // handed back is the one that was set.
    CPaintBrush shown(m_brush);
    shown.pressureSimulation = 0;
    m_reduction = shown.DrawDabPreview(picture, RECT{0, 0, w, h});
    QPainter painter(this);
    // The QImage borrows the pixels without copying them, so picture must live until the drawing
    // is done. A row is w * 4 bytes, 192 for a width of 48.
    painter.drawImage(0, 0,
                      QImage(reinterpret_cast<const uchar*>(picture.Pixels()), w, h, w * 4,
                             QImage::Format_ARGB32));
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(QPoint(2, fontMetrics().ascent() + 1), QStringLiteral("X%1").arg(m_reduction));
    painter.setPen(Qt::black);
    // A one pixel pen also draws the column and row just past the rectangle, so it is shrunk by
    // one: at width 48 the right edge falls on x = 47.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CBrushDrawCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        RegisterOwner();
    else if (event->button() == Qt::RightButton)
        m_menu->popup(event->globalPosition().toPoint());
    QWidget::mousePressEvent(event);
}

// Qt sends a normal press before the double click, so the owner is already registered when it is
// asked to edit.
void CBrushDrawCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit EditRequested();
    QWidget::mouseDoubleClickEvent(event);
}

// Keeps the button one pixel clear of the lower right corner, inside the border: at 48 x 44 it
// sits at (33, 29).
void CBrushDrawCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_editButton)
        m_editButton->move(width() - kEditButtonSide - 1, height() - kEditButtonSide - 1);
}
