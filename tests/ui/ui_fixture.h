// What the control tests share: a fake clock for the repeat timers, a
// recorder of the notices a control sends, and mouse and key events sent
// straight to a widget.
#pragma once

#include "effects/core/effect_registry.h"
#include "ui/control_timer.h"
#include "ui/custom_control.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Puts the effect registries back as they were when the test ends, so
// that the pages a test attaches do not outlive it.
class CScopedEffectPages {
public:
    CScopedEffectPages() = default;
    ~CScopedEffectPages() {
        GetFormEffectRegistry() = m_form;
        GetImageEffectRegistry() = m_image;
    }
    CScopedEffectPages(const CScopedEffectPages&) = delete;
    CScopedEffectPages& operator=(const CScopedEffectPages&) = delete;

private:
    CEffectRegistry m_form = GetFormEffectRegistry();
    CEffectRegistry m_image = GetImageEffectRegistry();
};

// Timers that run on a clock the test advances. The clock outlives the
// timers it made.
class CFakeClock {
public:
    std::unique_ptr<IControlTimer> MakeTimer() { return std::make_unique<CTimer>(*this); }

    // Fires every due tick, in time order, up to now + ms.
    void Advance(int ms) {
        const long long end = m_now + ms;
        for (;;) {
            CTimer* next = nullptr;
            for (CTimer* timer : m_timers) {
                if (timer->active && timer->due <= end && (!next || timer->due < next->due))
                    next = timer;
            }
            if (!next)
                break;
            m_now = next->due;
            next->due += next->interval;
            next->tick();
        }
        m_now = end;
    }

private:
    struct CTimer : IControlTimer {
        explicit CTimer(CFakeClock& clock) : clock(clock) { clock.m_timers.push_back(this); }
        ~CTimer() override { std::erase(clock.m_timers, this); }
        void Start(int ms, std::function<void()> t) override {
            interval = ms;
            due = clock.m_now + ms;
            tick = std::move(t);
            active = true;
        }
        void Stop() override { active = false; }
        bool IsActive() const override { return active; }

        CFakeClock& clock;
        std::function<void()> tick;
        long long due = 0;
        int interval = 0;
        bool active = false;
    };

    long long m_now = 0;
    std::vector<CTimer*> m_timers;
};

// The codes a control sent, in order.
class CNoticeLog : public QObject {
public:
    explicit CNoticeLog(CCustomControl* control) {
        connect(control, &CCustomControl::Command, this,
                [this](int, int code) { codes.push_back(code); });
        connect(control, &CCustomControl::Notify, this,
                [this](int, int code) { codes.push_back(code); });
    }
    int Count(int code) const { return int(std::count(codes.begin(), codes.end(), code)); }
    void Clear() { codes.clear(); }

    std::vector<int> codes;
};

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos,
                      Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseMove ? Qt::MouseButtons(button) : held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
inline void Press(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonPress, p, b);
}
inline void Move(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseMove, p, b);
}
inline void Release(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonRelease, p, b);
}
inline void DoubleClick(QWidget* w, QPoint p) {
    SendMouse(w, QEvent::MouseButtonDblClick, p);
}

inline void Key(QWidget* widget, int key, const QString& text = {}, bool autoRepeat = false,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(widget, &release);
}
inline void KeyDown(QWidget* widget, int key, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(widget, &press);
}
inline void KeyUp(QWidget* widget, int key, bool autoRepeat = false) {
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(widget, &release);
}
// Types the characters one key at a time.
inline void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const int key = c == u'\b'    ? Qt::Key_Backspace
                        : c.isDigit() ? Qt::Key_0 + c.digitValue()
                        : c == u'.'   ? Qt::Key_Period
                        : c == u'-'   ? Qt::Key_Minus
                        : c == u'/'   ? Qt::Key_Slash
                                      : int(c.toUpper().unicode());
        Key(widget, key, QString(c));
    }
}
