// A canvas window whose tracking events come from a script: a drag on the
// canvas replayed without a window. An exhausted script reads as Quit.
#pragma once

#include "effects/core/canvas_window.h"

#include <deque>

class CScriptedCanvasWindow : public ICanvasWindow {
public:
    std::deque<CTrackEvent> script;
    int begun = 0;
    int ended = 0;

    CScriptedCanvasWindow() = default;
    explicit CScriptedCanvasWindow(std::deque<CTrackEvent> events) : script(std::move(events)) {}

    void BeginTracking(int periodMs) override {
        (void)periodMs;
        ++begun;
    }
    CTrackEvent NextTrackEvent() override {
        if (script.empty())
            return {ETrackEvent::Quit, {0, 0}};
        const CTrackEvent e = script.front();
        script.pop_front();
        return e;
    }
    void EndTracking() override { ++ended; }
    const CViewTransform& GetView() const override { return view; }
    // The view the script's points are in; zoom 1 unless a test sets another.
    CViewTransform view;
};

// A drag from wherever the press was: moves through the points, then the
// left button released at the last.
inline std::deque<ICanvasWindow::CTrackEvent> DragThrough(std::initializer_list<POINT> points) {
    std::deque<ICanvasWindow::CTrackEvent> events;
    POINT last{0, 0};
    for (const POINT& p : points) {
        events.push_back({ICanvasWindow::ETrackEvent::MouseMove, p});
        last = p;
    }
    events.push_back({ICanvasWindow::ETrackEvent::LeftButtonUp, last});
    return events;
}
