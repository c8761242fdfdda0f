/*
 * Draws the start-up picture once and shows it in a frameless window until the timer runs out or a
 * key or mouse press arrives. ShowSplash creates the window, installs it as an event filter on the
 * whole application and starts the timer; callers then pass step texts through SetSplashText.
 * Timer and press both end in Finish, whose close also deletes the window, so callers hold a
 * QPointer that turns null by itself.
 */
#include "app/dialogs/splash_dlg.h"

#include <QApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace {

// Walks 2 * points corners, taking the outer and the inner radius in turn. With 5 points the
// corners lie 36 degrees apart, and the - M_PI / 2 puts the first one straight up, because y grows
// downwards.
QPainterPath Star(QPointF centre, double outer, double inner, int points) {
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double radius = i % 2 ? inner : outer;
        const double angle = M_PI * i / points - M_PI / 2;
        const QPointF at = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    path.closeSubpath();
    return path;
}

} // namespace

QImage DrawSplashPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0.0, QColor(0x10, 0x18, 0x40));
    sky.setColorAt(1.0, QColor(0x30, 0x10, 0x50));
    painter.fillRect(picture.rect(), sky);
    // x and y are fractions of the picture, size is in pixels and does not scale. At 420 x 230 the
    // first star is centred near (50, 51).
    const struct {
        double x, y, size;
        QColor colour;
    } stars[] = {{0.12, 0.22, 18, QColor(0xff, 0xd0, 0x40)},
                 {0.86, 0.18, 26, QColor(0xff, 0x80, 0x30)},
                 {0.78, 0.72, 14, QColor(0x60, 0xd0, 0xff)},
                 {0.20, 0.76, 10, QColor(0xff, 0x60, 0xa0)}};
    for (const auto& star : stars) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(star.colour);
        painter.drawPath(Star({star.x * width, star.y * height}, star.size, star.size * 0.45, 5));
    }
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(height / 4);
    title.setBold(true);
    QPainterPath text;
    text.addText(0, 0, title, QStringLiteral("Quorvane"));
    // The text was laid out with its baseline at the origin, so its real outline is measured and
    // then moved; this centres it whatever font the system supplies.
    const QRectF bounds = text.boundingRect();
    text.translate(width / 2.0 - bounds.center().x(), height * 0.45 - bounds.center().y());
    QLinearGradient gold(0, height * 0.3, 0, height * 0.6);
    gold.setColorAt(0.0, QColor(0xff, 0xf0, 0x80));
    gold.setColorAt(1.0, QColor(0xff, 0x70, 0x20));
    painter.setPen(QPen(QColor(0x20, 0x08, 0x00), 2));
    painter.setBrush(gold);
    painter.drawPath(text);
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(height / 14);
    painter.setFont(subtitle);
    painter.setPen(QColor(0xd0, 0xd8, 0xff));
    painter.drawText(QRectF(0, height * 0.62, width, height * 0.1), Qt::AlignCenter,
                     QStringLiteral("Animated titles and short animations"));
    return picture;
}

CSplashDlg::CSplashDlg()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Splash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    m_picture = DrawSplashPicture(kWidth, kHeight);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CSplashDlg::Expire);
}

QPointer<CSplashDlg> CSplashDlg::ShowSplash() {
    auto* splash = new CSplashDlg;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        splash->move(screen->geometry().center() - splash->rect().center());
    qApp->installEventFilter(splash);
    splash->m_timer.start(kShowMs);
    splash->show();
    // Draws at once instead of waiting for the event loop, which may not run while the start-up
    // steps do.
    splash->repaint();
    return splash;
}

void CSplashDlg::SetSplashText(const QPointer<CSplashDlg>& splash, const QString& text) {
    if (!splash)
        return;
    splash->m_text = text;
    // Redraws just the bottom strip. paintEvent puts the picture down first, which wipes the
    // previous step text there.
    splash->repaint(QRect(3, splash->height() - 18, splash->width() - 3, 18));
}

void CSplashDlg::Expire() {
    Finish();
}

void CSplashDlg::Finish() {
    // The timer and a press can both lead here; the flag lets the first one win.
    if (m_finished)
        return;
    m_finished = true;
    qApp->removeEventFilter(this);
    m_timer.stop();
    close();
}

bool CSplashDlg::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Only widgets' and windows' presses: the application sees each
        // press once more through the window it came to.
        if (!watched->isWidgetType() && !watched->isWindowType())
            return false;
        // Finish also takes the filter off, so later presses reach the program normally. Returning
        // true swallows this one.
        Finish();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void CSplashDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), m_picture);
    painter.setPen(QColor(0xe0, 0xe0, 0xe0));
    painter.drawText(QRect(width() - 100, height() - 38, 96, 18), Qt::AlignRight,
                     QStringLiteral("Ver %1").arg(QCoreApplication::applicationVersion()));
    painter.drawText(QRect(3, height() - 18, width() - 6, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     m_text);
}
