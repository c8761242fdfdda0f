// The periodic timer of the controls that repeat while a button is held. The
// window layer runs them on QTimer; tests install a factory of timers they
// fire themselves, so that repeat timing is checked without waiting.
#pragma once

#include <functional>
#include <memory>

class IControlTimer {
public:
    virtual ~IControlTimer() = default;
    // (Re)starts the timer: tick runs every interval milliseconds until Stop.
    virtual void Start(int intervalMs, std::function<void()> tick) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

using ControlTimerFactory = std::function<std::unique_ptr<IControlTimer>()>;

// Null restores the QTimer-based timers. Controls made afterwards use it.
void SetControlTimerFactory(ControlTimerFactory factory);
std::unique_ptr<IControlTimer> CreateControlTimer();
