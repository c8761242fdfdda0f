// What the X server's keyboard tells beyond Qt's key events, through the
// xcb connection Qt already has: the lights of the lock keys (the status
// bar's CAP, NUM and SCRL) and a key taken for the whole desktop (F9 while
// the screen is recorded, whichever program has the focus). Off X11 (the
// offscreen platform, Wayland) there is nothing to read or take, and both
// say so.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Which lock keys are on.
struct CLockKeys {
    bool caps = false;
    bool num = false;
    bool scroll = false;
    bool operator==(const CLockKeys&) const = default;
};

// The XKB indicators: 32 lights, each named by the keyboard's map.
using IndicatorNames = std::array<std::string, 32>;

// The lock keys whose lights are on: bit i of state is light i, named
// names[i] ("Caps Lock", "Num Lock", "Scroll Lock"). A light that is not
// named as a lock key's shows nothing.
CLockKeys LockKeysFromIndicators(uint32_t state, const IndicatorNames& names);

// The lock keys of the X server's core keyboard; none where they cannot be
// read (no X11 display, no XKB extension).
std::optional<CLockKeys> ReadLockKeys();

// Tells each change of the lock keys' lights as the X server reports it.
// Where they cannot be read it tells nothing.
class CLockKeysWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit CLockKeysWatcher(QObject* parent = nullptr);
    ~CLockKeysWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void changed(CLockKeys keys);

private:
    // The first event code of the XKB extension; 0 while not watching.
    uint8_t m_xkbEvent = 0;
};

// A function key taken on the root window: its presses reach this program
// whichever window has the focus, until the object goes.
class CDesktopKeyGrab : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // keysym: the X key symbol (0xFFC6 for F9).
    explicit CDesktopKeyGrab(uint32_t keysym, QObject* parent = nullptr);
    ~CDesktopKeyGrab() override;

    // False off X11, or where another program holds the key already.
    bool IsHeld() const { return m_keycode != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void pressed();

private:
    uint8_t m_keycode = 0;
    uint32_t m_root = 0;
};

// The X key symbol of F9.
inline constexpr uint32_t kKeysymF9 = 0xFFC6;
