// The full-screen picker both screen grabs and the screen recorder show: a
// still of the screen over the whole screen, dimmed but for the rectangle
// being dragged. The user drags the rectangle to keep, or clicks where the
// deriving picker takes clicks; Escape or a right click cancels. What a
// drag or a click picks is the deriving picker's.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPointF>
#include <QString>

class CScreenAreaPicker : public QDialog {
public:
    // still: the screen's picture, stretched over the whole dialog; hint: a
    // line shown at the top, none when empty.
    explicit CScreenAreaPicker(QImage still, QString hint = {}, QWidget* parent = nullptr);

    const QImage& Still() const { return m_still; }
    const QString& Hint() const { return m_hint; }
    // A new line at the top: what the last click did not find, say.
    void SetHint(QString hint);

protected:
    // A left press: true when it picked something itself (a click), false
    // to start a drag.
    virtual bool PickOnPress(const QMouseEvent& event);
    // A drag ended: from the press to the release, in the dialog's pixels.
    // The picker accepts when the rectangle is one it keeps.
    virtual void PickDragged(const QPointF& from, const QPointF& to) = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_still;
    QString m_hint;
    QPointF m_from, m_to;
    bool m_dragging = false;
};
