// Clicks on the option panels' controls as a user makes them, for the
// panel tests.
#pragma once

#include "foundation/geometry/bezier_node.h"
#include "ui/picture_button.h"
#include "ui/slider_bar.h"
#include "ui/tool_button_strip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <vector>

// A left click at the widget's centre; the strips hand their clicks on
// queued, so the queue is run after it.
inline void ClickPanelWidget(QWidget* widget) {
    const QPoint centre = widget->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QCoreApplication::processEvents();
}

// The strip's button of the command; null when it has none.
inline CBmpBtn* StripButton(CToolButtonStrip* strip, int command) {
    for (int i = 0; i < strip->Count(); ++i) {
        if (strip->Button(i)->Id() == command)
            return strip->Button(i);
    }
    return nullptr;
}

// A corner node: both handles on the anchor.
inline CBezierNode CornerNode(float x, float y) {
    return CBezierNode{{x, y}, {x, y}, {x, y}, 0, 0};
}

// Drags a slider's thumb to the x positions in turn, then lets it go.
inline void DragSlider(CSliderCtrlEdit* slider, const std::vector<int>& xs) {
    const QPoint from = slider->ThumbRect().center();
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    QPoint at = from;
    for (int x : xs) {
        at = QPoint(x, from.y());
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
}
