/*
 * Implements the controls' repeat timer on a QTimer, which needs a running Qt event loop in its
 * thread to fire.
 */
#include "ui/control_timer.h"

#include <QTimer>

#include <utility>

namespace {

class CQtControlTimer : public IControlTimer {
public:
    CQtControlTimer() {
        // Spin repeats at 30 ms: a coarse timer would stretch them.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_tick)
                m_tick();
        });
    }
    void Start(int intervalMs, std::function<void()> tick) override {
        // The new tick is stored before the timer starts; starting a running QTimer restarts it,
        // so one callback and one interval are in force.
        m_tick = std::move(tick);
        m_timer.start(intervalMs);
    }
    void Stop() override { m_timer.stop(); }
    bool IsActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_tick;
};

} // namespace

std::unique_ptr<IControlTimer> CreateControlTimer() {
    return std::make_unique<CQtControlTimer>();
}
