// Movie files written through FFmpeg: one video stream encoded from 32-bit
// frames and, optionally, one PCM sound stream. The file is written into a
// temporary beside the target and renamed into place by Finish(); a writer
// destroyed before that leaves the target as it was.
#pragma once

#include "media/wave_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// How the video stream is encoded and timed.
struct CVideoEncoding {
    // FFmpeg encoder name ("libx264", "mjpeg", "qtrle", ...).
    std::string encoder;
    // FFmpeg pixel format name the encoder is fed ("yuv420p", "argb", ...).
    std::string pixelFormat;
    // Encoder options ("crf", "preset", ...).
    std::vector<std::pair<std::string, std::string>> options;
    // Fixed quantiser (1 best .. 31) for encoders without a rate factor; 0:
    // the encoder's default.
    int qscale = 0;
    int width = 0;
    int height = 0;
    // The stream's time base is 1 / timeScale; every frame lasts frameTicks.
    int timeScale = 25;
    int frameTicks = 1;
    // When rateNum is above 0, the frames keep rateNum / rateDen frames per
    // second instead, which need not be whole ticks: frame i starts at
    // i * timeScale * rateDen / rateNum ticks, rounded down, so the frames
    // last whole ticks that add up to the true time.
    int rateNum = 0;
    int rateDen = 1;
};

// The muxer's name ("mov", "avi").
struct CMovieContainer {
    std::string muxer;
    // Muxer options ("video_track_timescale", ...).
    std::vector<std::pair<std::string, std::string>> options;
};

// Where a movie's writing time went, in seconds.
struct CMovieWriteTimes {
    double convert = 0; // 32-bit pixels to the encoder's format
    double encode = 0;  // the encoder, less the writing it causes
    double write = 0;   // the muxer's bytes into the file
};

class CMovieWriter {
public:
    CMovieWriter();
    ~CMovieWriter();
    CMovieWriter(const CMovieWriter&) = delete;
    CMovieWriter& operator=(const CMovieWriter&) = delete;

    // sound: the PCM format of the sound stream, or null for none. False
    // with the reason in GetError().
    bool Open(const std::string& path, const CMovieContainer& container,
              const CVideoEncoding& video, const CWaveFormat* sound);
    // One frame of width x height 0xAARRGGBB pixels, rows top down.
    bool AddFrame(const uint32_t* pixels);
    // PCM bytes of the sound stream, whole blocks.
    bool AddSound(const uint8_t* data, size_t bytes);
    // Flushes the encoder, finishes the file and renames it into place.
    bool Finish();

    int FramesWritten() const;
    CMovieWriteTimes Times() const;
    const std::string& GetError() const { return m_error; }

private:
    struct CState;
    bool Fail(std::string why);
    bool Drain(bool flush);

    std::unique_ptr<CState> m_state;
    std::string m_path;
    std::string m_error;
};

// True when the installed FFmpeg has the encoder and the muxer can carry
// what it makes.
bool MovieEncoderAvailable(const std::string& muxer, const std::string& encoder);
