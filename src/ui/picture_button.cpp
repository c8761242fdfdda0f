/*
 * Paints and runs a small picture button. Its picture comes from an image file, a named program
 * picture or a ready pixmap; a non-empty m_pictureWord makes paintEvent draw the named one afresh,
 * so the other two setters clear it. A left press sets m_pushed and, in the hold style, starts a
 * timer. After that the timer can emit held or the release clicked, but not both, as m_pushed
 * tells the release whether the hold came first.
 */
#include "ui/picture_button.h"

#include "foundation/imagefile/device_bitmap.h"
#include "foundation/imagefile/image_file_reader.h"
#include "ui/program_pictures.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

// One transparent pixel round every picture, as the pictures are drawn
// inside the button's edge.
constexpr int kPictureMargin = 1;
constexpr int kFallbackSize = 24;

// Gives a null pixmap when the file is missing or cannot be read, which SetImage takes as the sign
// to draw a substitute. The background goes into the loading, so each colour needs a pixmap of its
// own.
QPixmap LoadPicture(const QString& path, QColor background) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    const CDeviceBitmap bitmap =
        LoadImageFileAsBitmap(path.toStdString(), background.rgba(), 1, kPictureMargin);
    if (bitmap.IsNull())
        return {};
    const QImage image(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width,
                       bitmap.height, bitmap.width * 4, QImage::Format_ARGB32);
    // The image only views the bitmap's pixels, which go when this function returns.
    return QPixmap::fromImage(image.copy());
}

// The side of a program picture on a button of the size: the button less
// a margin of 3 pixels round it.
int ProgramPictureSide(const QSize& size) {
    // A button of 24 by 20 gives 20 - 6 = 14; when the shorter side is under 14 the floor of 8
    // holds.
    return std::max(8, std::min(size.width(), size.height()) - 6);
}

// The last word of the picture's name, written small.
QPixmap FallbackPicture(const QString& path, QColor background) {
    QString word = QFileInfo(path).completeBaseName();
    if (word.startsWith(QLatin1String("T_")))
        word = word.mid(2);
    // "PAINTER_CLIP" says most as "CLIP".
    word = word.section(QLatin1Char('_'), -1);
    QPixmap picture(kFallbackSize, kFallbackSize);
    picture.fill(background);
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(8);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // "T_PAINTER_SELECT.bmp" has become "SELECT" by here and is drawn as "SELEC".
    painter.drawText(picture.rect(), Qt::AlignCenter, word.left(5));
    return picture;
}

} // namespace

QColor PanelColour() {
    QColor colour = QApplication::palette().color(QPalette::Button);
    colour.setAlpha(255);
    return colour;
}

CBmpBtn::CBmpBtn(int id, const QString& text, QWidget* parent) : QWidget(parent), m_id(id) {
    setAttribute(Qt::WA_Hover);
    SetText(text);
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(kHoldMs);
    connect(&m_holdTimer, &QTimer::timeout, this, &CBmpBtn::OnHoldTimer);
}

void CBmpBtn::SetText(const QString& text) {
    m_text = text;
    setToolTip(text);
}

void CBmpBtn::SetImage(const QString& path, bool highlight, const QString& tip) {
    m_pictureWord.clear();
    const QColor panel = PanelColour();
    m_normal = LoadPicture(path, panel);
    m_selected = highlight ? LoadPicture(path, QColor::fromRgba(kHighlightColour)) : m_normal;
    // Set even when the file fails to load, so the substitute gets the hover edge too.
    m_imagesLoaded = true;
    setToolTip(tip.isEmpty() ? m_text : tip);
    if (m_normal.isNull()) {
        m_normal = FallbackPicture(path, panel);
        m_selected =
            highlight ? FallbackPicture(path, QColor::fromRgba(kHighlightColour)) : m_normal;
        update();
        return;
    }
    // A picture smaller than the button shrinks it (top-left kept).
    const QSize bounded = size().boundedTo(m_normal.size());
    // A 24 by 24 button with a 20 by 30 picture becomes 20 by 24; it never grows here. A button
    // with no size yet is left alone.
    if (bounded != size() && !size().isEmpty())
        resize(bounded);
    update();
}

bool CBmpBtn::SetProgramPicture(const QString& word, const QString& tip) {
    const std::string name = word.toStdString();
    // An unknown name leaves the button as it was, so the caller can try another source.
    if (!HasProgramPicture(name))
        return false;
    m_pictureWord = word;
    // The copy a caller may read; the button itself draws the picture
    // afresh at the scale it paints at.
    m_normal = ProgramPicture(name, ProgramPictureSide(size()), devicePixelRatioF());
    // The checked state needs no second picture: paintEvent lays the highlight colour under the
    // drawing.
    m_selected = m_normal;
    m_imagesLoaded = true;
    setToolTip(tip.isEmpty() ? m_text : tip);
    update();
    return true;
}

void CBmpBtn::SetPicture(const QPixmap& picture, const QString& tip) {
    m_pictureWord.clear();
    m_normal = picture;
    m_selected = picture;
    m_imagesLoaded = true;
    setToolTip(tip.isEmpty() ? m_text : tip);
    update();
}

void CBmpBtn::SetCheck(int value) {
    m_checked = value;
    update();
}

void CBmpBtn::SetGroupMarker(bool marker) {
    m_groupMarker = marker;
    update();
}

void CBmpBtn::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, PanelColour());
    const bool showChecked = m_checked != 0;
    const QPixmap& picture = (showChecked && !m_selected.isNull()) ? m_selected : m_normal;
    if (!m_pictureWord.isEmpty()) {
        if (showChecked && m_checkable)
            painter.fillRect(r.adjusted(1, 1, -1, -1), QColor::fromRgba(kHighlightColour));
        if (!isEnabled())
            painter.setOpacity(0.4);
        const int side = ProgramPictureSide(r.size());
        // Pressed in by a pixel, as the pictures of files are.
        const QRectF box(QPointF(r.center()) - QPointF(side / 2.0, side / 2.0) + QPointF(1, 1),
                         QSizeF(side, side));
        DrawProgramPicture(painter, box, m_pictureWord.toStdString());
        // Back to full strength, or the edge and the marker of a disabled button would fade too.
        painter.setOpacity(1.0);
    } else if (!picture.isNull()) {
        if (!isEnabled())
            painter.setOpacity(0.4);
        // center() rounds down, to 11 in a 24-pixel button; a 20-pixel picture then starts at 11 -
        // 10 + 1 = 2 and has 2 pixels free on either side.
        painter.drawPixmap(
            r.center() - QPoint(picture.width() / 2, picture.height() / 2) + QPoint(1, 1), picture);
        painter.setOpacity(1.0);
    }
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const auto edge = [&](bool sunken) {
        painter.setPen(sunken ? dark : light);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(sunken ? light : dark);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    // A checkable button is sunken while checked, raised under the pointer and flat otherwise; a
    // press shows on the edge of the others only.
    if (m_checkable) {
        if (showChecked)
            edge(true);
        else if (m_hover && m_imagesLoaded)
            edge(false);
    } else {
        edge(m_pushed);
    }
    if (m_groupMarker) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        const QPoint corners[] = {{r.right() - 4, r.bottom() - 2},
                                  {r.right() - 2, r.bottom() - 2},
                                  {r.right() - 2, r.bottom() - 4}};
        painter.drawPolygon(corners, 3);
    }
}

void CBmpBtn::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pushed = true;
    // Kept for OnHoldTimer, which has no event to read the position from.
    m_pointer = event->position().toPoint();
    update();
    if (m_holdStyle)
        m_holdTimer.start();
}

// If the pointer is outside when the time is up, nothing is sent and m_pushed stays set, so the
// release is handled as an ordinary one. Otherwise clearing m_pushed tells the release that the
// hold was taken.
void CBmpBtn::OnHoldTimer() {
    if (!m_pushed || !rect().contains(m_pointer))
        return;
    m_checked = 1;
    m_pushed = false;
    update();
    emit held(m_id);
}

void CBmpBtn::mouseMoveEvent(QMouseEvent* event) {
    m_pointer = event->position().toPoint();
    QWidget::mouseMoveEvent(event);
}

void CBmpBtn::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_holdStyle) {
        m_holdTimer.stop();
        // The hold fired: the release sends nothing.
        if (!m_pushed)
            return;
    }
    m_pushed = false;
    update();
    // Letting go outside the button cancels the click.
    if (!rect().contains(event->position().toPoint()))
        return;
    // Toggled before the signal, so a slot already finds the new state.
    m_checked = m_checked ? 0 : 1;
    update();
    emit clicked(m_id);
}

void CBmpBtn::enterEvent(QEnterEvent* event) {
    m_hover = m_imagesLoaded;
    update();
    QWidget::enterEvent(event);
}

void CBmpBtn::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

CBmpBtn* MakeDataPictureButton(int id, const std::string& file, const QString& tip, int size,
                               const std::function<void(QPainter&, const QRect&)>& draw,
                               QWidget* parent) {
    auto* button = new CBmpBtn(id, QString(), parent);
    button->SetCheckable(false);
    button->SetCheck(0);
    // Sized first, as SetImage may shrink the button to a smaller picture.
    button->resize(size, size);
    const std::string found = ResolveResourcePath(file, "/Data/");
    // draw serves only when the file is not found. With neither, SetImage gets the bare name, and
    // its substitute shows a word of it.
    if (!found.empty() || !draw) {
        button->SetImage(QString::fromStdString(found.empty() ? file : found), false, tip);
        return button;
    }
    QPixmap picture(size, size);
    picture.fill(PanelColour());
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, picture.rect());
    // The painter must let go of the pixmap before it is handed to the button.
    painter.end();
    button->SetPicture(picture, tip);
    return button;
}
