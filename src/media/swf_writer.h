// The Flash export: an uncompressed SWF movie whose every frame is one
// full-size JPEG picture on a rectangle, with the project's sound as a
// streaming MP3 track, and the HTML page that embeds it. The writer is our
// own; FFmpeg's SWF reader is the judge of what it writes.
#pragma once

#include "media/frame_export.h"
#include "media/temp_output.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One frame of an MP3 stream.
struct CMp3Frame {
    size_t offset = 0;
    size_t size = 0;
    int samples = 0; // per channel
    int sampleRate = 0;
    int channels = 0;
};

// The frames of an MP3 stream, from its first frame header (an ID3v2 tag
// before it is skipped) to the last whole frame. False with the reason in
// error when there is no frame or the frames change rate or channels.
bool ParseMp3Frames(const uint8_t* data, size_t size, std::vector<CMp3Frame>& frames,
                    std::string& error);

class CSwfWriter {
public:
    // Creates the movie (through a temporary beside path): width x height
    // pixels, framesPerSecond frames a second. False with the reason in
    // GetError().
    bool Open(const std::string& path, int width, int height, int framesPerSecond);
    // The streaming sound: an MP3 stream at 11025, 22050 or 44100 Hz (or
    // 5512), kept until the last frame took its part, its first leadFrames
    // frames (after an info frame) left out. Before the first frame.
    bool SetSoundStream(std::vector<uint8_t> mp3, int leadFrames = 0);
    // One frame showing the JPEG picture over the whole movie.
    bool AddJpegFrame(const std::vector<uint8_t>& jpeg);
    // Adds frames showing the last picture until the sound has played,
    // fills in the header and renames the file into place.
    bool Finish();
    // The frames the header holds once finished.
    int FrameCount() const { return m_frames; }
    const std::string& GetError() const { return m_error; }

private:
    bool Fail(std::string why);
    bool WriteTag(int code, const std::vector<uint8_t>& body);
    // The sound block of the frame about to be shown, when its time holds
    // sound.
    bool WriteSoundBlock();
    bool ShowFrame();

    CTemporaryOutput m_file;
    std::string m_path;
    int m_width = 0;
    int m_height = 0;
    int m_rate = 1;
    int m_frames = 0;
    uint16_t m_nextId = 1;
    std::vector<uint8_t> m_mp3;
    std::vector<CMp3Frame> m_mp3Frames;
    size_t m_nextMp3 = 0;
    uint64_t m_soundSamples = 0; // streamed so far
    std::string m_error;
};

// The movie's path with its last three characters replaced by "htm".
std::string SwfHtmlPagePath(const std::string& moviePath);
// The HTML page beside the movie, at SwfHtmlPagePath, embedding the movie by its file name at
// width x height. The page's path, or empty with the reason in error.
std::string WriteSwfHtmlPage(const std::string& moviePath, int width, int height,
                             std::string& error);

struct CSwfSettings {
    // JPEG quality of the pictures, 1 to 100.
    int quality = 75;
    // The sound's MP3 bit rate in kbps (one of kMp3Bitrates).
    int bitrate = 40;
    CExportFrames frames;
};

// Writes the HTML page, then the movie with the project's wave file as its
// sound (none when it does not open as a wave). result.path is the movie.
CExportResult RenderSwfMovie(CSceneManager& scene, const std::string& path,
                             const CSwfSettings& settings, IRenderProgress& progress);
