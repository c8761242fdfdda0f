/*
 * Fills a row of labels and lets a progress bar stand in for the first of them. The constructor
 * sets the lock panes once from ReadLockKeys; after that the watcher's signal keeps them current
 * through the same ShowLockKeys. The message label and the progress bar take turns, and
 * SetProgressPos shows one as it hides the other.
 */
#include "app/core/status_bar.h"

#include <QLabel>
#include <QProgressBar>

#include <cmath>
#include <utility>

QString CanvasZoomText(float zoom) {
    // Adding 0.5 before the floor rounds half up: a zoom of 0.125 gives 12.5 + 0.5 = 13, shown as
    // 13%.
    return QStringLiteral("Canvas Zoom ( %1% )").arg(int(std::floor(zoom * 100.0f + 0.5f)));
}

CCanvasStatusBar::CCanvasStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    // The first text of each indicator pane sizes it.
    const char* const texts[kPaneCount] = {"", "Canvas Zoom (      100 %    )", "CAP", "NUM",
                                           "SCRL"};
    for (int i = 0; i < kPaneCount; ++i) {
        m_panes[i] = new QLabel(QString::fromLatin1(texts[i]), this);
        if (i == 0) {
            addWidget(m_panes[i], 1);
            continue;
        }
        // Taken while the label still holds its sample text, so a lock pane does not shrink when
        // ShowLockKeys empties it.
        m_panes[i]->setMinimumWidth(m_panes[i]->sizeHint().width());
        m_panes[i]->setFrameShape(QFrame::StyledPanel);
        addPermanentWidget(m_panes[i]);
    }
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    addWidget(m_progress, 1);
    m_progress->hide();
    // The lock panes keep their width and show their word while the key is
    // on, as the X server tells each change.
    auto* watcher = new CLockKeysWatcher(this);
    connect(watcher, &CLockKeysWatcher::changed, this,
            [this](CLockKeys keys) { ShowLockKeys(keys); });
    ShowLockKeys(ReadLockKeys());
}

void CCanvasStatusBar::ShowLockKeys(const std::optional<CLockKeys>& keys) {
    // Unknown keys become a CLockKeys with nothing set, which blanks all three panes.
    const CLockKeys lit = keys.value_or(CLockKeys{});
    const std::pair<bool, const char*> panes[] = {
        {lit.caps, "CAP"}, {lit.num, "NUM"}, {lit.scroll, "SCRL"}};
    // The array follows the pane order: entries 0, 1 and 2 go to panes 2, 3 and 4.
    for (int i = 0; i < 3; ++i)
        m_panes[2 + i]->setText(panes[i].first ? QString::fromLatin1(panes[i].second) : QString());
}

QLabel* CCanvasStatusBar::Pane(int index) const {
    return index >= 0 && index < kPaneCount ? m_panes[index] : nullptr;
}

void CCanvasStatusBar::SetStatusText(const QString& text) {
    m_panes[0]->setText(text);
}

QString CCanvasStatusBar::StatusText() const {
    return m_panes[0]->text();
}

void CCanvasStatusBar::ShowCanvasZoom(float zoom) {
    m_panes[1]->setText(CanvasZoomText(zoom));
}

QString CCanvasStatusBar::ZoomText() const {
    return m_panes[1]->text();
}

void CCanvasStatusBar::SetProgressRange(int n) {
    m_progress->setRange(0, n);
}

void CCanvasStatusBar::SetProgressPos(int n) {
    const bool show = n > 0;
    m_progress->setVisible(show);
    m_panes[0]->setVisible(!show);
    if (show)
        m_progress->setValue(n);
}
