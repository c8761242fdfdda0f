// Recording the screen into the project: each picture taken becomes a
// Painter figure that lasts, at the project's frame rate, as long as the
// picture stayed on the screen; a picture equal to the one before only
// lengthens that one's figure.
//
// The pictures come from a frame source the window layer gives (a grab of
// the screen, a window or a rectangle of it); tests give their own. Taking
// them is paced by the caller (the window's timer calls Capture), each
// stamped by a steady clock in milliseconds; they wait in a ring of
// kRecorderSlots slots until ConsumeFrame hands them to the project, so at
// most that many full pictures are held. Capture and ConsumeFrame may run
// on different threads.
#pragma once

#include "foundation/raster/argb_image.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class CPainterObject;
class CSceneManager;

constexpr int kRecorderSlots = 32;

// Where the recorder's pictures come from.
class IScreenFrameSource {
public:
    virtual ~IScreenFrameSource() = default;
    // The picture now (rect at 0, 0); false when none can be had.
    virtual bool Grab(CArgbImage& picture) = 0;
};

enum class CaptureSourceKind { Desktop = 0, Window = 1, Region = 2 };

// Milliseconds of a steady clock that never wraps.
int64_t SteadyMilliseconds();

class CScreenRecorder {
public:
    explicit CScreenRecorder(CSceneManager& scene,
                             std::function<int64_t()> clock = SteadyMilliseconds);
    ~CScreenRecorder();
    CScreenRecorder(const CScreenRecorder&) = delete;
    CScreenRecorder& operator=(const CScreenRecorder&) = delete;

    // Between pictures, in 1/100 s: 1 to 1000.
    void SetInterval(int hundredths);
    int GetInterval() const { return m_interval; }

    // Starts a recording from the source (which must outlive it): its
    // first picture goes on the project's current frame, the others as
    // long after it as the clock says. False when one is already running.
    bool Start(IScreenFrameSource& source);
    bool IsStopped() const { return m_source == nullptr; }
    // Takes one picture into the ring; false when not recording, when the
    // ring is full (the picture is skipped: its time goes to the one
    // before) or when the source gave none.
    bool Capture();
    // Hands the oldest picture of the ring to the project; false when the
    // ring is empty or nothing is recording.
    bool ConsumeFrame();
    // Hands every picture left in the ring to the project, ends the last
    // figure at the clock's time now and records the figures added as one
    // undo step. Returns the figures the recording added.
    int Stop();

    // Pictures waiting in the ring.
    int GetPending() const;
    // Figures added by the running (or last) recording.
    int GetFigureCount() const { return int(m_added.size()); }

private:
    struct CSlot {
        std::optional<CArgbImage> picture;
        int64_t time = 0;
    };
    // The project frame of a clock time.
    int FrameAt(int64_t time) const;
    void AddPicture(CArgbImage picture, int64_t time);

    CSceneManager& m_scene;
    std::function<int64_t()> m_clock;
    int m_interval = 1;
    IScreenFrameSource* m_source = nullptr;

    mutable std::mutex m_ringLock;
    std::array<CSlot, kRecorderSlots> m_ring;
    int m_read = 0;
    int m_filled = 0;

    int64_t m_startTime = 0;
    int m_startFrame = 0;
    CPainterObject* m_last = nullptr;
    std::vector<CPainterObject*> m_added;
};
