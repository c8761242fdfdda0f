/*
 * Keeps the heights of two stacked panes across hiding and across runs of the program. The
 * remembered pair is refreshed from the live splitter just before a pane is hidden or the sizes
 * are saved, and is put back when the pane is shown. While a pane is hidden the pair is frozen, so
 * a save then still writes the heights from before.
 */
#include "app/shell/frame_splitter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStringList>

namespace {

// The tallest screen bounds a believable pane size.
int LargestScreenSide() {
    int most = 0;
    for (const QScreen* screen : QGuiApplication::screens())
        most = std::max({most, screen->geometry().width(), screen->geometry().height()});
    // With no screen to measure, a generous bound keeps stored sizes from all being rejected.
    return most > 0 ? most : 16384;
}

} // namespace

CFrameSplitter::CFrameSplitter(int keyNumber, QWidget* parent)
    : QSplitter(Qt::Vertical, parent), m_keyNumber(keyNumber) {
    setObjectName(QStringLiteral("FrameSplitter"));
    setChildrenCollapsible(false);
}

QString CFrameSplitter::Key() const {
    return QStringLiteral("SplitterWnd6/Panes_%1").arg(m_keyNumber);
}

void CFrameSplitter::LoadPaneSizes(QSettings& profile) {
    m_size0 = kDefaultSize;
    m_size1 = kDefaultSize;
    const QStringList words = profile.value(Key(), QStringLiteral("-1 150 -1 150"))
                                  .toString()
                                  .split(' ', Qt::SkipEmptyParts);
    if (words.size() == 4) {
        bool ok0 = false, ok1 = false;
        const int size0 = words[1].toInt(&ok0);
        const int size1 = words[3].toInt(&ok1);
        const int most = LargestScreenSide();
        auto fits = [most](int size) { return size >= kMinimumSize && size <= most; };
        // The sizes are taken as a pair or not at all: "-1 400 -1 200" gives 400 and 200, but "-1
        // 400 -1 5" leaves both at 150.
        if (ok0 && ok1 && fits(size0) && fits(size1)) {
            m_size0 = size0;
            m_size1 = size1;
        }
    }
    m_hidden = -1;
    for (int i = 0; i < count(); ++i) {
        widget(i)->setMinimumHeight(kMinimumSize);
        widget(i)->show();
    }
    setSizes({m_size0, m_size1});
}

void CFrameSplitter::RememberSizes() {
    // A hidden pane has size 0 in the splitter, which would overwrite its remembered height.
    if (m_hidden >= 0 || count() < 2)
        return;
    const QList<int> now = sizes();
    // Before the splitter is laid out its sizes are all 0: keep the loaded
    // ones then.
    if (now.value(0) > 0 || now.value(1) > 0) {
        m_size0 = now.value(0);
        m_size1 = now.value(1);
    }
}

void CFrameSplitter::SavePaneSizes(QSettings& profile) {
    RememberSizes();
    const int size0 = m_size0 < 0 ? 100 : m_size0;
    const int size1 = m_size1 < 0 ? 100 : m_size1;
    profile.setValue(Key(), QStringLiteral("-1 %1 -1 %2").arg(size0).arg(size1));
}

void CFrameSplitter::TogglePane(int index) {
    if (index < 0 || index >= count())
        return;
    if (m_hidden < 0) {
        // Must come before m_hidden is set, since RememberSizes does nothing afterwards.
        RememberSizes();
        m_hidden = index;
        widget(index)->hide();
        return;
    }
    // Only one pane can be hidden at a time: while pane 1 is hidden, toggling pane 0 has no
    // effect.
    if (m_hidden != index)
        return;
    widget(index)->show();
    m_hidden = -1;
    setSizes({m_size0, m_size1});
}
