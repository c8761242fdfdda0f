/*
 * Gives GIF, FLIC and FFmpeg-read files one interface of frames by index, and plays them one frame
 * at a time or as an endless stream. OpenFrameDecoder picks a decoder by the file's ending;
 * CMovieFrameSource owns it and answers GetFrame from a single cached picture. Start launches a
 * thread that decodes into a ring of images, and TakeNextFrame follows behind it, with m_ringMutex
 * guarding the ring's positions. A second mutex covers the decoder, which GetFrame and the thread
 * share. Stop ends the thread before it frees the ring.
 */
#include "media/movie_frame_source.h"

#include "foundation/imagefile/image_codecs.h"
#include "foundation/io/ascii_case.h"
#include "media/flic_file.h"
#include "media/media_import_gif.h"
#include "media/movie_decoder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

// Reuses the image's pixels when the size already fits, so repeated decoding into one image does
// not allocate each time. False means the allocation left no pixels to write to.
bool SizeImage(CArgbImage& image, int width, int height) {
    if (image.HasPixels() && image.Width() == width && image.Height() == height)
        return true;
    image.Allocate(RECT{0, 0, width, height});
    return image.HasPixels();
}

// The animation composited frame by frame as it is asked for.
class CGifFrameDecoder : public IFrameDecoder {
public:
    explicit CGifFrameDecoder(CGifMovie movie) : m_movie(std::move(movie)) {}
    int Width() const override { return m_movie.Width(); }
    int Height() const override { return m_movie.Height(); }
    int FrameCount() const override { return m_movie.FrameCount(); }
    // The first frame's delay sets the pace (a delay of 0 says nothing).
    double FrameRate() const override {
        // GIF delays count hundredths of a second: a delay of 4 gives 100 / 4 = 25 frames per
        // second. An empty movie is asked for no delay and yields 0.
        const int delay = m_movie.FrameCount() > 0 ? m_movie.Delay(0) : 0;
        return delay > 0 ? 100.0 / delay : 0.0;
    }
    bool Decode(int index, CArgbImage& image, std::string& error) override {
        // The index is tested first, so a frame that does not exist leaves the caller's image as
        // it was.
        if (index < 0 || index >= FrameCount() || !SizeImage(image, Width(), Height())) {
            error = "GIF: frame " + std::to_string(index) + " cannot be given";
            return false;
        }
        return m_movie.Frame(index, image.Pixels(), error);
    }

private:
    CGifMovie m_movie;
};

class CFlicFrameDecoder : public IFrameDecoder {
public:
    bool Open(const std::string& path, std::string& error) {
        // A file that opens but counts no frames is refused too. The reader may have no error text
        // in that case, so the path and a reason are put together here.
        if (!m_flic.Open(path, nullptr, true) || m_flic.FrameCount() <= 0) {
            error = m_flic.GetError().empty() ? path + ": FLIC: the file holds no frame"
                                              : m_flic.GetError();
            return false;
        }
        return true;
    }
    int Width() const override { return m_flic.Width(); }
    int Height() const override { return m_flic.Height(); }
    int FrameCount() const override { return m_flic.FrameCount(); }
    bool Decode(int index, CArgbImage& image, std::string& error) override {
        if (!SizeImage(image, Width(), Height()) ||
            !m_flic.GetFrame(index, image.Pixels(), Width())) {
            error = m_flic.GetError();
            return false;
        }
        return true;
    }

private:
    CFlicFile m_flic;
};

class CFfmpegFrameDecoder : public IFrameDecoder {
public:
    bool Open(const std::string& path, std::string& error) {
        if (!m_movie.Open(path)) {
            error = m_movie.GetError();
            return false;
        }
        if (m_movie.FrameCount() <= 0) {
            error = path + ": the movie holds no frame";
            return false;
        }
        return true;
    }
    int Width() const override { return m_movie.Width(); }
    int Height() const override { return m_movie.Height(); }
    int FrameCount() const override { return m_movie.FrameCount(); }
    double FrameRate() const override { return m_movie.FrameRate(); }
    bool HasSound() const override { return m_movie.HasSound(); }
    bool Decode(int index, CArgbImage& image, std::string& error) override {
        if (!m_movie.GetFrame(index, image)) {
            error = m_movie.GetError();
            return false;
        }
        return true;
    }

private:
    CMovieDecoder m_movie;
};

} // namespace

std::string LowerFileEnding(const std::string& path) {
    // Only the file name is searched, so a dot in a folder name does not count: "a.b/movie" has no
    // ending, while "take.1.GIF" gives ".gif".
    const std::string name = std::filesystem::path(path).filename().string();
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return {};
    return AsciiLower(name.substr(dot));
}

std::unique_ptr<IFrameDecoder> OpenFrameDecoder(const std::string& path, std::string& error) {
    // Project files name their movies: only a regular file is opened, never
    // a device, a pipe or (through FFmpeg) a network address.
    std::error_code failed;
    // The error_code overloads keep the filesystem calls from throwing; a path that cannot be
    // examined counts as not regular and ends here with a message.
    if (!std::filesystem::is_regular_file(path, failed)) {
        error = path + ": " +
                (std::filesystem::exists(path, failed) ? "not a regular file" : "no such file");
        return nullptr;
    }
    const std::string ending = LowerFileEnding(path);
    if (ending == ".gif") {
        std::vector<uint8_t> bytes;
        CGifMovie movie;
        if (!ReadImageFile(path, bytes, error))
            return nullptr;
        // The file's bytes move into the movie, which then moves into the decoder, so the file is
        // not read again for later frames.
        if (!movie.Open(std::move(bytes), error)) {
            error = path + ": " + error;
            return nullptr;
        }
        return std::make_unique<CGifFrameDecoder>(std::move(movie));
    }
    if (ending == ".flc" || ending == ".fli") {
        auto flic = std::make_unique<CFlicFrameDecoder>();
        if (!flic->Open(path, error))
            return nullptr;
        return flic;
    }
    auto movie = std::make_unique<CFfmpegFrameDecoder>();
    if (!movie->Open(path, error))
        return nullptr;
    return movie;
}

// The decoder must not be null, as it is read at once. A negative frame count becomes 0, on which
// GetFrame and Start do nothing.
CMovieFrameSource::CMovieFrameSource(std::unique_ptr<IFrameDecoder> decoder)
    : m_decoder(std::move(decoder)) {
    m_width = m_decoder->Width();
    m_height = m_decoder->Height();
    m_frameCount = std::max(0, m_decoder->FrameCount());
    m_frameRate = m_decoder->FrameRate();
    m_hasSound = m_decoder->HasSound();
}

CMovieFrameSource::~CMovieFrameSource() {
    // Destroying a std::thread that is still joinable ends the program, and the thread uses the
    // members about to go away.
    Stop();
}

int CMovieFrameSource::Wrap(int index) const {
    // In C++ the remainder takes the sign of the dividend: with 10 frames, -1 gives -1 and then 9,
    // and 23 gives 3. The frame count must be above 0, which both callers check.
    const int i = index % m_frameCount;
    return i < 0 ? i + m_frameCount : i;
}

const CArgbImage* CMovieFrameSource::GetFrame(int index) {
    if (m_frameCount <= 0)
        return nullptr;
    const int frame = Wrap(index);
    // The picture of the last successful call is handed out again without decoding. The pointer
    // leads to the one m_seekFrame, so a call for another frame overwrites what an earlier pointer
    // shows.
    if (frame == m_seekIndex)
        return &m_seekFrame;
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    m_frameError.clear();
    // Forgotten before decoding, since a failed decode may leave m_seekFrame half overwritten and
    // it must not pass for the old frame.
    m_seekIndex = -1;
    if (!m_decoder->Decode(frame, m_seekFrame, m_frameError)) {
        if (m_frameError.empty())
            m_frameError = "frame " + std::to_string(frame) + " cannot be decoded";
        return nullptr;
    }
    m_seekIndex = frame;
    return &m_seekFrame;
}

void CMovieFrameSource::Start(int first) {
    // The old thread has to be joined first: assigning to a joinable std::thread ends the program,
    // and the ring must not be replaced while a thread writes into it.
    Stop();
    if (m_frameCount <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_ringMutex);
    // A large movie's frames would take gigabytes at the full count.
    const int64_t frameBytes = std::max<int64_t>(1, int64_t(m_width) * m_height * 4);
    // A 1920x1080 frame takes 8294400 bytes, so 32 fit into the 256 MB; at 640x480 218 would fit
    // and the limit of 60 applies. The clamp below raises the result to 2 for a one-frame movie or
    // for huge pictures.
    const int fitting = int(std::min<int64_t>(kMovieRingFrames, kMovieRingBytes / frameBytes));
    const int size = std::clamp(std::min(m_frameCount, fitting), 2, kMovieRingFrames);
    m_ring.assign(size_t(size), CArgbImage());
    m_read = -1;
    m_write = 0;
    m_filled = 0;
    m_nextFrame = Wrap(first);
    m_stopping = false;
    m_streamError.clear();
    m_thread = std::thread(&CMovieFrameSource::DecodeAhead, this);
}

void CMovieFrameSource::DecodeAhead() {
    // Read without the lock: the ring keeps its size from before the thread starts until Stop has
    // joined it.
    const int size = int(m_ring.size());
    for (;;) {
        int slot = 0, frame = 0;
        {
            std::unique_lock<std::mutex> lock(m_ringMutex);
            // With 4 slots, slot 0 held and 1 to 3 waiting, m_write is back at 0 and m_filled is
            // 3, so the thread sleeps until the next take releases slot 0.
            m_ringChanged.wait(lock, [&] { return m_stopping || m_filled < size - 1; });
            if (m_stopping)
                return;
            slot = m_write;
            frame = m_nextFrame;
        }
        // Outside the ring's lock: the figure takes finished frames
        // meanwhile. The slot is neither filled nor held, so no one else
        // touches it.
        std::string error;
        bool decoded = false;
        {
            std::lock_guard<std::mutex> lock(m_decoderMutex);
            decoded = m_decoder->Decode(frame, m_ring[size_t(slot)], error);
        }
        std::lock_guard<std::mutex> lock(m_ringMutex);
        if (!decoded) {
            // The frame goes without pixels (the figure shows its
            // placeholder) and the stream goes on: later frames, and the
            // first ones again after the wrap, may well decode.
            if (m_streamError.empty())
                m_streamError = "frame " + std::to_string(frame) + ": " + error;
            // Clears whatever a broken decode or an earlier round left in the slot.
            m_ring[size_t(slot)] = CArgbImage();
        }
        m_write = (m_write + 1) % size;
        m_nextFrame = (frame + 1) % m_frameCount;
        // Counted only after decoding has ended, so TakeNextFrame cannot reach a slot that is
        // still being written.
        ++m_filled;
        m_ringChanged.notify_all();
    }
}

const CArgbImage* CMovieFrameSource::TakeNextFrame() {
    std::lock_guard<std::mutex> lock(m_ringMutex);
    // Does not wait for the decoder: null means that no frame is ready yet or that the stream is
    // stopped.
    if (m_ring.empty() || m_stopping || m_filled == 0)
        return nullptr;
    // Moving on gives the slot taken before back to the thread, so the pointer from the previous
    // call must no longer be used.
    m_read = (m_read + 1) % int(m_ring.size());
    --m_filled;
    m_ringChanged.notify_all();
    return &m_ring[size_t(m_read)];
}

void CMovieFrameSource::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_ringMutex);
        m_stopping = true;
        m_ringChanged.notify_all();
    }
    // Joined with m_ringMutex released, because the thread needs that lock to see m_stopping. A
    // decode in progress is finished first.
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_ringMutex);
    // Frames handed out by TakeNextFrame end here. m_stopping stays set until the next Start, and
    // m_streamError stays readable.
    m_ring.clear();
    m_filled = 0;
    m_read = -1;
}

int CMovieFrameSource::RingSize() const {
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return int(m_ring.size());
}

std::string CMovieFrameSource::GetStreamError() const {
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_streamError;
}

std::unique_ptr<IMovieFrames> OpenMovieFrameSource(const std::string& path, std::string& error) {
    std::unique_ptr<IFrameDecoder> decoder = OpenFrameDecoder(path, error);
    if (!decoder)
        return nullptr;
    return std::make_unique<CMovieFrameSource>(std::move(decoder));
}
