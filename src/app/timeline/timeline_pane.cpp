/*
 * Arranges the label column and the tracks around a split bar, with a scroll bar and two zoom
 * buttons, and turns keys and wheel steps into scene and selection changes. Both windows work on
 * the one tree and key selection built here. When the strip reports a new height of its rows,
 * SetScrollRange recomputes the range and hands the same offset to both windows; ScrollTo does
 * this for the bar and the wheel. Layout has to run before the range is computed, since the page
 * is the strip's height.
 */
#include "app/timeline/timeline_pane.h"

#include "app/timeline/timeline_strip_window.h"
#include "app/timeline/timeline_track_window.h"
#include "scene/scene_manager.h"
#include "ui/program_pictures.h"
#include "ui/timeline_split_button.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QSettings>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QString kSplitKey = QStringLiteral("Timeline/Time Split");
constexpr int kScrollBarWidth = 16;
constexpr int kMargin = 4;

} // namespace

// The selection is built from *m_tree, so m_tree has to stay declared before it in the class.
CTimelineDlg::CTimelineDlg(CSceneManager& scene, IClipboard& clipboard, QWidget* parent)
    : QWidget(parent), m_scene(scene), m_tree(std::make_unique<CTimelineTree>(scene)),
      m_selection(std::make_unique<CKeyFrameSelection>(*m_tree)) {
    setObjectName(QStringLiteral("TimelineDlg"));
    setFocusPolicy(Qt::ClickFocus);
    // A few rows stay in view however the splitter is set.
    setMinimumHeight(120);
    m_strip = new CTimelineWnd(*m_tree, *m_selection, this);
    m_strip->SetOrigin(9, 9);
    m_strip->Attach(&scene);
    m_track = new CTimelineTrackWnd(*m_tree, *m_selection, clipboard, this);
    m_track->Attach(&scene);
    // The strip holds the origin and offset from which the shared tree is laid out, so the tracks
    // ask it to place the rows and both windows agree on where a row stands.
    m_track->SetLayoutRows([this] { m_strip->LayoutRows(); });
    m_splitButton = new CTimelineSplitButton(this);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_zoomIn = new QToolButton(this);
    m_zoomIn->setText(QStringLiteral("+"));
    m_zoomIn->setIcon(ProgramIcon("ZOOMIN", 12));
    m_zoomIn->setToolTip(QStringLiteral("Zoom In"));
    m_zoomOut = new QToolButton(this);
    m_zoomOut->setText(QStringLiteral("-"));
    m_zoomOut->setIcon(ProgramIcon("ZOOMOUT", 12));
    m_zoomOut->setToolTip(QStringLiteral("Zoom Out"));

    // The bar moves from where it is seen; where the user leaves it is the
    // split kept from then on.
    connect(m_splitButton, &CTimelineSplitButton::dragged, this, [this](int dx) {
        // SetSplit first puts the raw position into m_split and Layout clamps it into
        // m_shownSplit; copying that back drops whatever the drag overshot.
        SetSplit(m_shownSplit + dx);
        m_split = m_shownSplit;
    });
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &CTimelineDlg::ScrollTo);
    connect(m_zoomIn, &QToolButton::clicked, this, &CTimelineDlg::ZoomIn);
    connect(m_zoomOut, &QToolButton::clicked, this, &CTimelineDlg::ZoomOut);
    connect(m_strip, &CTimelineWnd::rowsHeightChanged, this, &CTimelineDlg::SetScrollRange);
    Layout();
}

CTimelineDlg::~CTimelineDlg() = default;

void CTimelineDlg::RestoreSplit(QSettings& profile) {
    // A damaged entry (no number, or left of the pane) would hide the row
    // labels: the split stays where it is.
    bool ok = false;
    // A missing entry yields the default, m_split, and passes the check like a stored one.
    const int stored = profile.value(kSplitKey, m_split).toInt(&ok);
    SetSplit(ok && stored >= 0 ? stored : m_split);
}

void CTimelineDlg::SaveSplit(QSettings& profile) const {
    profile.setValue(kSplitKey, m_split);
}

void CTimelineDlg::SetSplit(int x) {
    m_split = x;
    Layout();
}

void CTimelineDlg::Layout() {
    const int right = width() - 5;
    const int bottom = height() - kMargin;
    // This comes to width() - 16, so a bar of kScrollBarWidth ends at the pane's right edge; the
    // two have to change together.
    const int barX = right - 11;
    m_zoomIn->setGeometry(barX, 0, width() - barX, 16);
    m_zoomOut->setGeometry(barX, 16, width() - barX, 16);
    m_scrollBar->setGeometry(barX, 32, kScrollBarWidth, std::max(height() - 32, 0));
    // A split from a wider window would leave the tracks no room: it is
    // pulled in while the pane is narrower, and comes back when the pane
    // widens again (the pane starts out small, before the window is laid
    // out).
    m_shownSplit = std::clamp(m_split, 5, std::max(5, barX - 5 - kMargin - 5));
    const int rowsHeight = std::max(bottom - kMargin, 0);
    m_splitButton->setGeometry(m_shownSplit, kMargin, 4, rowsHeight);
    m_strip->setGeometry(kMargin, kMargin, std::max(m_shownSplit - kMargin, 0), rowsHeight);
    m_track->setGeometry(m_shownSplit + 4, kMargin, std::max(barX - 5 - (m_shownSplit + 4), 0),
                         rowsHeight);
}

void CTimelineDlg::resizeEvent(QResizeEvent*) {
    Layout();
    SetScrollRange(m_strip->GetRowsBounds().height());
}

int CTimelineDlg::GetScrollExtent() const {
    // The time ruler covers the bottom of the tracks: the rows scroll on
    // until the last one stands above it.
    return m_contentHeight + CTimelineTrackWnd::kRulerHeight;
}

void CTimelineDlg::SetScrollRange(int contentHeight) {
    m_contentHeight = std::max(contentHeight, 0);
    const int page = m_strip->height();
    const int last = std::max(GetScrollExtent() - page, 0);
    m_position = std::clamp(m_position, 0, last);
    // Changing the range or the value would emit valueChanged and run ScrollTo in the middle of
    // this update.
    const QSignalBlocker block(m_scrollBar);
    m_scrollBar->setRange(0, last);
    m_scrollBar->setPageStep(page);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setValue(m_position);
    m_strip->SetVerticalOffset(m_position);
    m_track->SetVerticalOffset(m_position);
}

void CTimelineDlg::ScrollTo(int position) {
    m_position = std::clamp(position, 0, std::max(GetScrollExtent() - m_strip->height(), 0));
    const QSignalBlocker block(m_scrollBar);
    m_scrollBar->setValue(m_position);
    m_strip->SetVerticalOffset(m_position);
    m_track->SetVerticalOffset(m_position);
}

void CTimelineDlg::wheelEvent(QWheelEvent* event) {
    if (m_strip->height() >= GetScrollExtent())
        return;
    // The sign of the delta alone counts: an event moves the rows by 18 pixels, the height of a
    // row's text in the strip, however far the wheel turned.
    ScrollTo(m_position + (event->angleDelta().y() <= 0 ? 18 : -18));
}

void CTimelineDlg::ZoomIn() {
    // A smaller scale is the closer view. The division is an integer one, so 3 becomes 1, while 2
    // and below stay; ZoomOut doubles up to 255, so 128 becomes 256 and stops there.
    if (m_track->GetScale() >= 3)
        m_track->SetScale(m_track->GetScale() / 2);
}

void CTimelineDlg::ZoomOut() {
    if (m_track->GetScale() <= 255)
        m_track->SetScale(m_track->GetScale() * 2);
}

void CTimelineDlg::Refresh() {
    m_strip->OnSceneUpdate();
    m_track->OnSceneUpdate();
}

void CTimelineDlg::AddKeysAtCurrentFrame() {
    m_selection->AddKeysAtFrame(m_scene.GetCurrentFrame());
}

void CTimelineDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        m_selection->GoToNeighbourKey(event->key() == Qt::Key_PageUp ? KeyDirection::Previous
                                                                     : KeyDirection::Next);
        Refresh();
        m_scene.NotifyObservers(m_track, kHintTimeline);
        break;
    case Qt::Key_End:
    case Qt::Key_Home:
        // Frames count from 0: with 100 frames, End goes to 99.
        m_scene.SetCurrentFrame(event->key() == Qt::Key_End ? m_scene.GetFrameCount() - 1 : 0,
                                true);
        m_scene.NotifyObservers(nullptr, kHintTimeline);
        emit navigated(event->key() == Qt::Key_End ? 2 : 1);
        setFocus();
        break;
    case Qt::Key_Insert:
        AddKeysAtCurrentFrame();
        m_track->update();
        m_scene.NotifyObservers(m_track, kHintTimeline);
        break;
    case Qt::Key_Delete:
        // With the label column focused, Delete leaves the keys alone, yet the event still counts
        // as handled.
        if (!m_strip->hasFocus())
            m_track->RunCommand(kCmdDeleteKeys);
        break;
    case Qt::Key_Plus:
        ZoomIn();
        break;
    case Qt::Key_Minus:
        ZoomOut();
        break;
    default:
        // The base class ignores the event, which lets a key not handled here go on to the parent;
        // the return skips the accept() below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
