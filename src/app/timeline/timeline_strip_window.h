// The left-hand part of the timeline: the label column. Every visible row
// of the timeline tree shows its toggle buttons, its label (a figure's with
// its duration) and, for a figure with a picture, a thumbnail; clicks
// toggle rows, select figures and run the key buttons, and the context
// menu holds the figure commands.
#pragma once

#include "scene/scene_observer.h"
#include "scene/timeline_tree.h"

#include <QWidget>

class CKeyFrameSelection;
class QMenu;

enum TimelineStripCommand : int {
    kCmdStripDelete = 32778,
    kCmdStripConvertText = 32957,
    kCmdStripConvertPainter = 32836,
    kCmdStripForward = 32784,
    kCmdStripBackward = 32785,
    kCmdStripToFront = 32786,
    kCmdStripToBack = 32787,
    kCmdAlignTime = 32954,
};

class CTimelineWnd : public QWidget, public CSceneObserver {
    Q_OBJECT

public:
    CTimelineWnd(CTimelineTree& tree, CKeyFrameSelection& selection, QWidget* parent = nullptr);

    void SetOrigin(int x, int y) { m_origin = QPoint(x, y); }
    void SetVerticalOffset(int offset);
    // Lays the rows out from the origin less the vertical offset.
    void LayoutRows();
    // The union of the visible rows' bounds; 100 x 100 without rows.
    QRect GetRowsBounds();
    CLabelHit HitTest(const QPoint& point);
    // The tool tip of a zone; empty over a label or nothing.
    static QString ToolTipText(LabelZone zone);
    void OnSceneUpdate() override;
    QMenu* BuildContextMenu(QWidget* parent);
    void RunCommand(int id);
    // The texts of the visible rows as they are drawn, top to bottom.
    QStringList ShownRowTexts();

signals:
    // The height of the visible rows changed.
    void rowsHeightChanged(int height);
    // The align-time dialog was asked for.
    void alignTimeRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int LabelWidth(const std::string& text) const;
    // What a row shows of itself: its label, and a figure's duration after
    // it; where that text is drawn.
    QString RowText(const CTCItem& row) const;
    QRect RowTextRect(const CTCItem& row) const;
    void ClickLabel(CTCItem& row, Qt::KeyboardModifiers modifiers);
    void PressKeyButton(CTCItem& row, LabelZone zone, int button);
    void DrawButton(class QPainter& p, const CTCItem& row, int index);
    void CheckHeight();

    CTimelineTree& m_tree;
    CKeyFrameSelection& m_selection;
    QPoint m_origin{9, 9};
    int m_verticalOffset = 0;
    int m_rowsHeight = 0;
    CTCItem* m_pressedRow = nullptr;
    int m_pressedButton = -1;
};
