/*
 * Talks to the X server over Qt's own xcb connection, with XKB requests for the lock lights and
 * core requests for the key grab. ReadLockKeys fetches the lit bits and the light names and joins
 * them in LockKeysFromIndicators; the watcher runs it again after each indicator event. Both
 * QObject classes install themselves as native event filters only once their setup has succeeded,
 * keep a nonzero code as the mark of that, and take the filter out again when destroyed. What an
 * event starts is queued, so it runs after the filter has returned.
 */
#include "app/core/x11_keyboard.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QMetaObject>

// The XKB header names a field "explicit", which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <vector>

namespace {

// Null before the application object exists and on platforms other than X11. The connection stays
// Qt's, so nothing here may close it.
xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The XKB extension's first event code, once the server agreed to speak
// it with this client; 0 where it has none.
uint8_t XkbFirstEvent(xcb_connection_t* connection) {
    // This reply is xcb's own cached copy and must not be freed, unlike the answer to the use
    // request below.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (!extension || !extension->present)
        return 0;
    xcb_xkb_use_extension_reply_t* use = xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        nullptr);
    const bool supported = use && use->supported;
    std::free(use);
    return supported ? extension->first_event : 0;
}

// Stores each name at its light's bit. A light without a name, or whose name request fails, leaves
// its entry as it was; only a missing first reply makes the whole call fail.
bool ReadIndicatorNames(xcb_connection_t* connection, IndicatorNames& names) {
    xcb_xkb_get_names_reply_t* reply = xcb_xkb_get_names_reply(
        connection,
        xcb_xkb_get_names(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_NAME_DETAIL_INDICATOR_NAMES),
        nullptr);
    if (!reply)
        return false;
    xcb_xkb_get_names_value_list_t list{};
    // The unpacked list points into the reply, so it can be read only until the reply is freed;
    // the name requests below have copied the atoms by then.
    xcb_xkb_get_names_value_list_unpack(xcb_xkb_get_names_value_list(reply), reply->nTypes,
                                        reply->indicators, reply->virtualMods, reply->groupNames,
                                        reply->nKeys, reply->nKeyAliases, reply->nRadioGroups,
                                        reply->which, &list);
    // One atom for each light the map names, lowest bit first; the
    // requests go out together before the first answer is awaited.
    std::vector<std::pair<int, xcb_get_atom_name_cookie_t>> asked;
    // The atom list is packed while bits may have gaps: with indicators 0b1011, bits 0, 1 and 3
    // use atoms 0, 1 and 2. The count therefore also moves on for a light whose atom is none.
    int atom = 0;
    for (int bit = 0; bit < 32; ++bit) {
        if (!(reply->indicators & (1u << bit)))
            continue;
        if (list.indicatorNames && list.indicatorNames[atom] != XCB_ATOM_NONE)
            asked.emplace_back(bit, xcb_get_atom_name(connection, list.indicatorNames[atom]));
        ++atom;
    }
    std::free(reply);
    for (const auto& [bit, cookie] : asked) {
        xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(connection, cookie, nullptr);
        if (!name)
            continue;
        // The name in the reply has no terminating zero, so its length must be passed.
        names[size_t(bit)].assign(xcb_get_atom_name_name(name),
                                  size_t(xcb_get_atom_name_name_length(name)));
        std::free(name);
    }
    return true;
}

// The keycode the keyboard map gives keysym; 0 when no key has it.
uint8_t KeycodeOf(xcb_connection_t* connection, uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, uint8_t(first), uint8_t(count)), nullptr);
    if (!mapping)
        return 0;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping);
    const int perKey = mapping->keysyms_per_keycode;
    uint8_t found = 0;
    // The table is flat, with perKey symbols for each keycode, so i / perKey is the key's row:
    // with first 8 and perKey 7, a match at index 613 is row 87 and keycode 95. The first match
    // wins, and the perKey test keeps the division from a zero.
    for (int i = 0; perKey > 0 && i < length && !found; ++i)
        if (symbols[i] == keysym)
            found = uint8_t(first + i / perKey);
    std::free(mapping);
    return found;
}

// The key is taken with each state of Caps Lock and Num Lock (modifier 2 on
// every common map), which would otherwise make it another key.
constexpr uint16_t kLockStates[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                    XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

} // namespace

// With state 5, bits 0 and 2 are lit: if those are named "Caps Lock" and "Scroll Lock", caps and
// scroll are set and num is not. The names must match exactly, case included.
CLockKeys LockKeysFromIndicators(uint32_t state, const IndicatorNames& names) {
    CLockKeys keys;
    for (size_t bit = 0; bit < names.size(); ++bit) {
        if (!(state & (1u << bit)))
            continue;
        const std::string& name = names[bit];
        keys.caps = keys.caps || name == "Caps Lock";
        keys.num = keys.num || name == "Num Lock";
        keys.scroll = keys.scroll || name == "Scroll Lock";
    }
    return keys;
}

// No value means the keys could not be read, which differs from a value with all three off: the
// watcher passes on the second and drops the first.
std::optional<CLockKeys> ReadLockKeys() {
    xcb_connection_t* connection = X11Connection();
    if (!connection || !XkbFirstEvent(connection))
        return std::nullopt;
    xcb_xkb_get_indicator_state_reply_t* state = xcb_xkb_get_indicator_state_reply(
        connection, xcb_xkb_get_indicator_state(connection, XCB_XKB_ID_USE_CORE_KBD), nullptr);
    if (!state)
        return std::nullopt;
    const uint32_t lit = state->state;
    std::free(state);
    IndicatorNames names;
    if (!ReadIndicatorNames(connection, names))
        return std::nullopt;
    return LockKeysFromIndicators(lit, names);
}

// ------------------------------------------------------------ the watcher

CLockKeysWatcher::CLockKeysWatcher(QObject* parent) : QObject(parent) {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return;
    m_xkbEvent = XkbFirstEvent(connection);
    if (!m_xkbEvent)
        return;
    // Only these two kinds are touched: the kinds Qt asked for stay as
    // they are.
    const uint16_t kinds =
        XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY | XCB_XKB_EVENT_TYPE_INDICATOR_MAP_NOTIFY;
    // The kinds are named twice, first as those to change and then as those to receive in full, so
    // no detail masks follow.
    xcb_xkb_select_events(connection, XCB_XKB_ID_USE_CORE_KBD, kinds, 0, kinds, 0, 0, nullptr);
    // xcb buffers requests, so without the flush the selection could wait unsent.
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CLockKeysWatcher::~CLockKeysWatcher() {
    // The event code is set exactly when the filter was installed, and the application object may
    // already be gone at shutdown.
    if (m_xkbEvent && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

// Only listens: each path returns false, so Qt still handles the event itself.
bool CLockKeysWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!m_xkbEvent || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client and is not part of the code.
    if ((event->response_type & 0x7F) != m_xkbEvent)
        return false;
    // The XKB event kind is the byte after the response type.
    const uint8_t kind = reinterpret_cast<const uint8_t*>(event)[1];
    if (kind != XCB_XKB_INDICATOR_STATE_NOTIFY && kind != XCB_XKB_INDICATOR_MAP_NOTIFY)
        return false;
    // Read again after the event is handled: no request waits for an
    // answer inside the event filter.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (const std::optional<CLockKeys> keys = ReadLockKeys())
                emit changed(*keys);
        },
        Qt::QueuedConnection);
    return false;
}

// ----------------------------------------------------------- the key grab

CDesktopKeyGrab::CDesktopKeyGrab(uint32_t keysym, QObject* parent) : QObject(parent) {
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return;
    const uint8_t keycode = KeycodeOf(connection, keysym);
    if (!keycode)
        return;
    m_root = RootWindow(connection);
    std::vector<xcb_void_cookie_t> grabs;
    // One grab for each lock state. The checked form keeps errors out of the event queue and
    // leaves them for xcb_request_check.
    for (const uint16_t lock : kLockStates)
        grabs.push_back(xcb_grab_key_checked(connection, 0, m_root, lock, keycode,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool all = true;
    // Runs on after a failure, so that each request is checked and each error freed.
    for (const xcb_void_cookie_t& grab : grabs) {
        // BadAccess: another program holds the key in that state.
        if (xcb_generic_error_t* error = xcb_request_check(connection, grab)) {
            all = false;
            std::free(error);
        }
    }
    if (!all) {
        // All or nothing: a partial grab would answer the key in some lock states and not in
        // others. Ungrabbing releases only this client's grabs.
        for (const uint16_t lock : kLockStates)
            xcb_ungrab_key(connection, keycode, m_root, lock);
        xcb_flush(connection);
        return;
    }
    // Set last, since IsHeld, the filter and the destructor take a nonzero keycode to mean that
    // the whole grab stands.
    m_keycode = keycode;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CDesktopKeyGrab::~CDesktopKeyGrab() {
    if (!m_keycode)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // Asked for again because the connection goes away with the application.
    if (xcb_connection_t* connection = X11Connection()) {
        for (const uint16_t lock : kLockStates)
            xcb_ungrab_key(connection, m_keycode, m_root, lock);
        xcb_flush(connection);
    }
}

bool CDesktopKeyGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!m_keycode || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Press and release events share one layout, so the press type reads both.
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    if (key->detail != m_keycode || key->event != m_root)
        return false;
    // The press is the program's; what it starts runs after the event.
    if (type == XCB_KEY_PRESS)
        QMetaObject::invokeMethod(this, &CDesktopKeyGrab::pressed, Qt::QueuedConnection);
    // The release is swallowed along with the press, so Qt does not see half a keystroke.
    return true;
}
