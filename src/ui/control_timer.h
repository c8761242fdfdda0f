// The periodic timer of the controls that repeat while a button is held. The
// window layer runs them on QTimer; a test gives the control it drives a timer
// it fires itself, so that repeat timing is checked without waiting.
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

// The QTimer-based timer every control starts with.
std::unique_ptr<IControlTimer> CreateControlTimer();
