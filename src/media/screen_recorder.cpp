/*
 * Turns pictures grabbed from a source into figures timed by the clock. Capture stamps a picture
 * and queues it in the ring; ConsumeFrame takes the oldest out and AddPicture ends the previous
 * figure where the new one starts. Stop drains the ring, closes the last figure and records the
 * new figures together. m_ringLock guards the ring alone, so Start and Stop must not overlap a
 * Capture on another thread.
 */
#include "media/screen_recorder.h"

#include "figures/kinds/painter_object.h"
#include "media/frame_images.h"
#include "scene/scene_manager.h"
#include "scene/settings_records.h"

#include <algorithm>
#include <chrono>
#include <cmath>

int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CScreenRecorder::CScreenRecorder(CSceneManager& scene, std::function<int64_t()> clock)
    : m_scene(scene), m_clock(std::move(clock)) {}

CScreenRecorder::~CScreenRecorder() {
    // Stopping here still adds pictures to the scene, so the scene must outlive the recorder.
    if (!IsStopped())
        Stop();
}

void CScreenRecorder::SetInterval(int hundredths) {
    m_interval = std::clamp(hundredths, 1, 1000);
}

bool CScreenRecorder::Start(IScreenFrameSource& source) {
    if (!IsStopped())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_ringLock);
        for (CSlot& slot : m_ring)
            slot.picture.reset();
        m_read = 0;
        m_filled = 0;
    }
    m_source = &source;
    m_last = nullptr;
    // Cleared here and not in Stop, so that GetFigureCount still answers after a recording ends.
    m_added.clear();
    m_startTime = m_clock();
    m_startFrame = m_scene.GetCurrentFrame();
    return true;
}

bool CScreenRecorder::Capture() {
    if (IsStopped())
        return false;
    {
        // A full ring is noticed before the costly grab, and the lock is not held during it. The
        // free slot stays free only while a single thread calls Capture, since ConsumeFrame can
        // only make more room.
        std::lock_guard<std::mutex> lock(m_ringLock);
        if (m_filled == kRecorderSlots)
            return false;
    }
    CArgbImage picture;
    // Stamped before the grab, so the time the grab takes does not delay the picture.
    const int64_t time = m_clock();
    if (!m_source->Grab(picture) || picture.PixelCount() == 0 || !picture.HasPixels())
        return false;
    std::lock_guard<std::mutex> lock(m_ringLock);
    // The first free slot, wrapping round: m_read 30 with 5 filled gives 35 % 32 = 3.
    CSlot& slot = m_ring[size_t((m_read + m_filled) % kRecorderSlots)];
    slot.picture = std::move(picture);
    slot.time = time;
    ++m_filled;
    return true;
}

int CScreenRecorder::GetPending() const {
    std::lock_guard<std::mutex> lock(m_ringLock);
    return m_filled;
}

bool CScreenRecorder::ConsumeFrame() {
    if (IsStopped())
        return false;
    CSlot taken;
    {
        std::lock_guard<std::mutex> lock(m_ringLock);
        if (m_filled == 0)
            return false;
        CSlot& slot = m_ring[size_t(m_read)];
        // Only the move happens under the lock; the slower scene work follows after it, so Capture
        // is not held up.
        taken.picture = std::move(slot.picture);
        taken.time = slot.time;
        slot.picture.reset();
        m_read = (m_read + 1) % kRecorderSlots;
        --m_filled;
    }
    if (taken.picture)
        AddPicture(std::move(*taken.picture), taken.time);
    return true;
}

int CScreenRecorder::FrameAt(int64_t time) const {
    // At 12 frames per second, 1250 ms after the start gives 1.25 x 12 = 15 frames past
    // m_startFrame. Times before the start count as 0, and the cap is applied before the
    // conversion to int.
    const double rate = double(m_scene.GetProjectSettings()[ProjectWord::FrameRate]);
    const double elapsed = double(std::max<int64_t>(0, time - m_startTime)) / 1000.0;
    const double frames = std::min(std::round(elapsed * rate), double(kMaxFrameCount));
    return m_startFrame + int(frames);
}

void CScreenRecorder::AddPicture(CArgbImage picture, int64_t time) {
    picture.rect = RECT{0, 0, picture.Width(), picture.Height()};
    // An equal picture changes nothing now: the shown figure gets its end from the next different
    // picture or from Stop.
    if (m_last) {
        const CArgbImage* shown = m_last->GetBlock();
        if (shown && shown->Width() == picture.Width() && shown->Height() == picture.Height() &&
            shown->ComparePixels(picture))
            return;
    }
    // The recording starts with its first picture.
    if (m_added.empty())
        m_startTime = time;
    int start = FrameAt(time);
    // Pictures close together can round to the same frame. If the last figure starts at 7 and
    // FrameAt also gives 7, the new one starts at 8, so the last keeps one frame.
    if (m_last) {
        // The picture before stayed on the screen until this one came.
        start = std::max(start, m_last->GetStartFrame() + 1);
        m_last->SetSpan(m_last->GetStartFrame(), start);
    }
    std::unique_ptr<CPainterObject> figure =
        MakeCanvasPainter(m_scene, std::move(picture), start, start + 1);
    // Taken before ownership moves to the scene; m_last and m_added only borrow the figure.
    CPainterObject& added = *figure;
    m_scene.DeselectAll();
    added.SetSelected(1);
    m_scene.AddObject(std::move(figure));
    added.ApplyKeys(m_scene.GetCurrentFrame(), KeyMode::Record);
    m_scene.EnsureFrameCount(start + 1);
    m_last = &added;
    m_added.push_back(&added);
    m_scene.SetModified(1);
    m_scene.NotifyObservers(nullptr, kHintProject);
}

int CScreenRecorder::Stop() {
    if (IsStopped())
        return 0;
    // Read before draining, so the time spent adding pictures does not lengthen the last figure.
    const int64_t end = m_clock();
    // ConsumeFrame refuses to work once m_source is null, so the source is cleared only after this
    // loop.
    while (ConsumeFrame()) {
    }
    if (m_last) {
        const int last = std::max(FrameAt(end), m_last->GetStartFrame() + 1);
        m_last->SetSpan(m_last->GetStartFrame(), last);
        m_scene.EnsureFrameCount(last);
    }
    std::vector<int> indices;
    // Matches by pointer alone, so a figure no longer in the scene is skipped.
    for (int i = 0; i < m_scene.GetObjectCount(); ++i)
        if (std::find(m_added.begin(), m_added.end(), m_scene.GetObjectAt(i)) != m_added.end())
            indices.push_back(i);
    if (!indices.empty())
        RecordAddedFigures(m_scene, std::move(indices));
    m_source = nullptr;
    m_last = nullptr;
    m_scene.NotifyObservers(nullptr, kHintProject);
    return int(m_added.size());
}
