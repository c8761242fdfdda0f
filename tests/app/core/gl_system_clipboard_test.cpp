// The program and other programs on one X display, through the system
// clipboard. Each owner here is another X client on its own connection; an
// owner that refuses every request stands for one that does not answer at
// all: the program waits on each of its questions either way, a few
// seconds each when the owner is hung.
#include "app/core/qt_clipboard.h"
#include "app_fixture.h"
#include "scene/clipboard.h"
#include "scene/key_frame_selection.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Holds the CLIPBOARD selection and refuses every conversion asked of it,
// counting the requests for its list of formats.
class CRefusingOwner {
public:
    CRefusingOwner() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        m_clipboardAtom = InternAtom(m_connection, "CLIPBOARD");
        m_targetsAtom = InternAtom(m_connection, "TARGETS");
        xcb_set_selection_owner(m_connection, m_window, m_clipboardAtom, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_clipboardAtom), nullptr);
        m_owns = owner && owner->owner == m_window;
        std::free(owner);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CRefusingOwner() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        xcb_disconnect(m_connection);
    }

    bool Owns() const { return m_owns; }
    int TargetsAsked() const { return m_targetsAsked; }

private:
    void Serve() {
        while (!m_stop) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (request->target == m_targetsAtom)
                    ++m_targetsAsked;
                xcb_selection_notify_event_t refusal{};
                refusal.response_type = XCB_SELECTION_NOTIFY;
                refusal.time = request->time;
                refusal.requestor = request->requestor;
                refusal.selection = request->selection;
                refusal.target = request->target;
                refusal.property = XCB_ATOM_NONE;
                xcb_send_event(m_connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&refusal));
                xcb_flush(m_connection);
            }
            std::free(event);
        }
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboardAtom = XCB_ATOM_NONE;
    xcb_atom_t m_targetsAtom = XCB_ATOM_NONE;
    bool m_owns = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_targetsAsked{0};
    std::thread m_thread;
};

using GlSystemClipboard = CAppTest;

// Each of these looks at what the clipboard holds once; asking the owner
// again for every format it might hold froze the program for minutes
// behind a hung owner.
TEST_F(GlSystemClipboard, AnOwnerThatDoesNotAnswerIsAskedForItsFormatsOnce) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the X clipboard";
    struct Case {
        const char* what;
        std::function<void(CSceneManager&, IClipboard&)> run;
    };
    const Case cases[] = {
        {"paste", [](CSceneManager& scene,
                     IClipboard& clipboard) { EXPECT_EQ(PasteObjects(scene, clipboard), 1); }},
        {"picture size",
         [](CSceneManager& scene, IClipboard& clipboard) {
             const POINT size = GetClipboardPictureSize(scene, clipboard);
             EXPECT_EQ(size.x, 0);
             EXPECT_EQ(size.y, 0);
         }},
        {"keys copied beside what it holds",
         [](CSceneManager&, IClipboard& clipboard) {
             ASSERT_TRUE(clipboard.Open());
             clipboard.SetData(kKeyFrameClipboardFormat, {1, 2, 3});
             clipboard.Close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRefusingOwner owner;
        ASSERT_TRUE(owner.Owns());
        CQtClipboard clipboard;
        const int before = scene->GetObjectCount();
        c.run(*scene, clipboard);
        EXPECT_EQ(scene->GetObjectCount(), before);
        // Asked, so the owner was seen; once, so a hung one costs one wait.
        EXPECT_EQ(owner.TargetsAsked(), 1);
    }
}

} // namespace
