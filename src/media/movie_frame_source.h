// Frames of GIF animations, FLIC files and movies (AVI, QuickTime and
// whatever else the installed FFmpeg reads), for the Movie figures and the
// importers.
//
// A frame decoder reads frames by index. A movie frame source is the
// figure's player (IMovieFrames): frames by index, or a stream that a
// decoder thread keeps filled ahead in a ring of frames.
#pragma once

#include "figures/kinds/movie_frames.h"
#include "foundation/raster/argb_image.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class IFrameDecoder {
public:
    virtual ~IFrameDecoder() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int FrameCount() const = 0;
    // Frames per second; 0 when the file does not say.
    virtual double FrameRate() const { return 0.0; }
    virtual bool HasSound() const { return false; }
    // Frame index (0 to FrameCount() - 1) into image, which is sized to the
    // movie. False, with the reason in error, when it cannot be decoded.
    virtual bool Decode(int index, CArgbImage& image, std::string& error) = 0;
};

// The file name's ending from its last dot, lower-case ("" for none).
std::string LowerFileEnding(const std::string& path);

// By the file name's ending, in any case: ".gif" every picture is decoded
// here and now to check it, and frames are composited when asked for;
// ".flc", ".fli" a FLIC file; anything else through FFmpeg. Null, with the
// path and the reason in error, when the file cannot be opened or holds no
// frame.
std::unique_ptr<IFrameDecoder> OpenFrameDecoder(const std::string& path, std::string& error);

// Frames in the ring while streaming: at most this many, and no more than
// kMovieRingBytes of pixels hold, but at least two (the one the figure holds
// and one being decoded).
constexpr int kMovieRingFrames = 60;
constexpr int64_t kMovieRingBytes = int64_t(256) << 20;

class CMovieFrameSource : public IMovieFrames {
public:
    explicit CMovieFrameSource(std::unique_ptr<IFrameDecoder> decoder);
    // Stops the decoder thread.
    ~CMovieFrameSource() override;
    CMovieFrameSource(const CMovieFrameSource&) = delete;
    CMovieFrameSource& operator=(const CMovieFrameSource&) = delete;

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    int FrameCount() const override { return m_frameCount; }
    double FrameRate() const override { return m_frameRate; }
    bool HasSound() const override { return m_hasSound; }
    const CArgbImage* GetFrame(int index) override;
    std::string GetFrameError() const override { return m_frameError; }
    void Start(int first) override;
    const CArgbImage* TakeNextFrame() override;
    void Stop() override;

    // Ring slots while streaming; 0 when stopped.
    int RingSize() const;
    // Why the first streamed frame since Start that could not be decoded
    // failed; "" while every one decodes. Such a frame is handed out
    // without pixels.
    std::string GetStreamError() const;

private:
    void DecodeAhead();
    int Wrap(int index) const;

    std::unique_ptr<IFrameDecoder> m_decoder;
    // Held while the decoder decodes: by the thread while streaming, by
    // GetFrame otherwise.
    std::mutex m_decoderMutex;
    int m_width = 0;
    int m_height = 0;
    int m_frameCount = 0;
    // Read once: the decoder thread may be using the decoder.
    double m_frameRate = 0.0;
    bool m_hasSound = false;
    CArgbImage m_seekFrame;
    int m_seekIndex = -1;
    std::string m_frameError;

    // The ring: the figure holds slot m_read after taking it; the thread
    // writes slot m_write; m_filled frames wait between them. The thread
    // writes only while m_filled < ring size - 1, so it never reaches the
    // slot the figure holds.
    mutable std::mutex m_ringMutex;
    std::condition_variable m_ringChanged;
    std::vector<CArgbImage> m_ring;
    int m_read = -1;
    int m_write = 0;
    int m_filled = 0;
    int m_nextFrame = 0;
    bool m_stopping = false;
    std::string m_streamError;
    std::thread m_thread;
};

// The movie frame source of the file; null with the reason when it cannot
// be opened. The movie reader each program's main gives its scene.
std::unique_ptr<IMovieFrames> OpenMovieFrameSource(const std::string& path, std::string& error);
