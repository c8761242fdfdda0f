// Frames of movie files (AVI, QuickTime, and whatever else the installed
// FFmpeg reads), decoded one at a time: the AVI reader of the movie frame
// sources, the grab-frame sources and the background movie track. Movie
// files are untrusted: a file FFmpeg cannot open, or one without a video
// stream of a usable size, is refused with the reason.
#pragma once

#include "foundation/raster/argb_image.h"
#include "media/wave_file.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CMovieDecoder {
public:
    CMovieDecoder();
    ~CMovieDecoder();
    CMovieDecoder(const CMovieDecoder&) = delete;
    CMovieDecoder& operator=(const CMovieDecoder&) = delete;

    // path names a file, whatever characters it holds (a colon included).
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_state != nullptr; }

    // The picture as shown: turned as the file's display matrix asks.
    int Width() const;
    int Height() const;
    // The stream's frame count, else the video packets counted when the
    // movie was opened.
    int FrameCount() const;
    // Frames per second; 0 when the file does not say.
    double FrameRate() const;
    // The same as the file states it: num / den frames per second; false
    // when it does not say.
    bool FrameRate(int& num, int& den) const;
    bool HasSound() const;

    // Frame index (0 first) as 0xAARRGGBB pixels into image, which is sized
    // to the movie. The next frame decodes straight on; any other seeks to
    // the key frame before it and decodes forward, so the pixels are the
    // frame's own. False past the end or on a decoding failure.
    bool GetFrame(int index, CArgbImage& image);
    const std::string& GetError() const { return m_error; }

private:
    struct CState;
    bool Fail(std::string why);
    // Decodes the next frame into the state's frame; false at the end.
    bool DecodeNext();
    // Reads the file through once for the count of video packets.
    void CountPackets();
    // Back to the first frame: the next one decoded is frame 0.
    void SeekToStart();

    std::unique_ptr<CState> m_state;
    std::string m_path;
    std::string m_error;
};

// The sound track of a movie as 16-bit PCM at the track's rate and channel
// count (at most two channels: more are mixed down to stereo). False when
// the movie has no sound that this FFmpeg decodes. Paths name files, as
// the decoder's do.
bool MovieSoundFormat(const std::string& path, CWaveFormat& format);
// Decodes the whole sound track in that format and hands it to sink in
// pieces, as it plays from the movie's first picture on: a sound that
// starts later comes after silence, one that starts earlier loses what
// plays before that picture. False (with the reason in error) when
// decoding failed or sink refused a piece.
bool DecodeMovieSound(const std::string& path,
                      const std::function<bool(const uint8_t*, size_t)>& sink, std::string& error);
