#include "app/core/window_title.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLayout>
#include <QSpacerItem>
#include <QWidget>

#include <algorithm>

namespace {

// The title bar's icon, its close, maximise and minimise buttons and the
// margins around the title, in device-independent pixels: a window
// manager's buttons are 24 to 32 pixels wide.
constexpr int kTitleBarChrome = 128;

} // namespace

int TitleBarWidth(const QWidget& window) {
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    return metrics.horizontalAdvance(window.windowTitle().trimmed()) + kTitleBarChrome;
}

void KeepTitleWhole(QWidget& window) {
    const int needs = TitleBarWidth(window);
    QLayout* layout = window.layout();
    if (layout && layout->sizeConstraint() == QLayout::SetFixedSize) {
        // A fixed-size layout sizes the window from its items alone: a
        // blank item as wide as the title joins them.
        const QMargins margins = layout->contentsMargins();
        layout->addItem(new QSpacerItem(needs - margins.left() - margins.right(), 0,
                                        QSizePolicy::Fixed, QSizePolicy::Fixed));
        return;
    }
    window.setMinimumWidth(
        std::max({window.minimumWidth(), window.minimumSizeHint().width(), needs}));
}
