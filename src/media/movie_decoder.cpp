#include "media/movie_decoder.h"

#include "foundation/io/input_files.h"
#include "foundation/raster/pixel_budget.h"
#include "media/ffmpeg_p.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace {

// True when the stream's index marks frames that an edit list leaves out:
// the stored frame count counts them, the decoder gives no picture of them.
bool HasLeftOutFrames(AVStream* stream) {
    for (int i = 0;; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        if (!entry)
            return false;
        if (entry->flags & AVINDEX_DISCARD_FRAME)
            return true;
    }
}

// YUV frames turn into RGB by the matrix and the range the frame states, as
// FFmpeg's own conversion does: HD video is mostly BT.709, and JPEG-coded
// frames, or those flagged so, use the full range of levels. A frame that
// states no matrix takes BT.601 (SWS_CS_DEFAULT).
void SetColourMatrix(SwsContext* scaler, const AVFrame& frame) {
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(AVPixelFormat(frame.format));
    if (!format || (format->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) ||
        format->nb_components < 3)
        return;
    // The J formats are full range whatever the frame says.
    const AVPixelFormat pixels = AVPixelFormat(frame.format);
    const bool full = frame.color_range == AVCOL_RANGE_JPEG || pixels == AV_PIX_FMT_YUVJ420P ||
                      pixels == AV_PIX_FMT_YUVJ422P || pixels == AV_PIX_FMT_YUVJ444P ||
                      pixels == AV_PIX_FMT_YUVJ440P || pixels == AV_PIX_FMT_YUVJ411P;
    const int* matrix = sws_getCoefficients(frame.colorspace);
    sws_setColorspaceDetails(scaler, matrix, full ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                             0, 1 << 16, 1 << 16);
}

// Quarter turns clockwise that the stream's display matrix asks for (a
// telephone's upright movie is stored lying on its side); 0 for none or for
// an angle that is not a whole quarter turn, which FFmpeg's players do not
// turn either.
int QuarterTurns(const AVStream* stream) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(int32_t))
        return 0;
    int32_t values[9];
    std::memcpy(values, matrix, sizeof values);
    const double angle = -av_display_rotation_get(values);
    if (!std::isfinite(angle))
        return 0;
    const double turns = std::round(angle / 90.0);
    if (std::fabs(angle - turns * 90.0) > 1.0)
        return 0;
    return (int(std::fmod(turns, 4.0)) + 4) % 4;
}

// The picture from (width x height pixels, rows stride pixels apart)
// turned clockwise by turns quarter turns into to, which is height x width
// for an odd count.
void TurnPicture(const uint32_t* from, int stride, int width, int height, int turns, uint32_t* to) {
    const ptrdiff_t toWidth = turns % 2 ? height : width;
    // Pixel (x, y) goes to start + x * across + y * down; three turns are a
    // quarter anticlockwise.
    ptrdiff_t start = (width - 1) * toWidth, across = -toWidth, down = 1;
    if (turns == 1) {
        start = height - 1;
        across = toWidth;
        down = -1;
    } else if (turns == 2) {
        start = ptrdiff_t(height) * width - 1;
        across = -1;
        down = -ptrdiff_t(width);
    }
    // In square tiles, so that both the rows read and the columns written
    // stay in the cache: a whole row would write to as many lines of memory
    // as it has pixels.
    constexpr int kTile = 32;
    for (int top = 0; top < height; top += kTile) {
        const int bottom = std::min(height, top + kTile);
        for (int left = 0; left < width; left += kTile) {
            const int right = std::min(width, left + kTile);
            for (int y = top; y < bottom; ++y) {
                const uint32_t* row = from + ptrdiff_t(y) * stride;
                uint32_t* into = to + start + ptrdiff_t(y) * down;
                for (int x = left; x < right; ++x)
                    into[x * across] = row[x];
            }
        }
    }
}

// FFmpeg's own VP8 and VP9 decoders leave out the alpha channel that a
// WebM file carries beside the picture (marked by its alpha_mode tag);
// libvpx's decoders give it. Null where the stream has none, or where this
// FFmpeg lacks libvpx.
const AVCodec* AlphaDecoder(const AVStream& stream) {
    const AVDictionaryEntry* alpha = av_dict_get(stream.metadata, "alpha_mode", nullptr, 0);
    if (!alpha || std::string(alpha->value) != "1")
        return nullptr;
    switch (stream.codecpar->codec_id) {
    case AV_CODEC_ID_VP8:
        return avcodec_find_decoder_by_name("libvpx");
    case AV_CODEC_ID_VP9:
        return avcodec_find_decoder_by_name("libvpx-vp9");
    default:
        return nullptr;
    }
}

// A still picture that a sound file carries as its cover, not a video.
bool IsCoverPicture(const AVStream& stream) {
    return (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

// The first video stream that is no cover picture and that this FFmpeg
// decodes, with its decoder; -1 for none.
int MovingVideoStream(const AVFormatContext& format, const AVCodec*& codec) {
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO || IsCoverPicture(stream))
            continue;
        codec = avcodec_find_decoder(stream.codecpar->codec_id);
        if (codec)
            return int(i);
    }
    codec = nullptr;
    return -1;
}

// The largest movie frame side taken; larger ones are refused before
// anything is allocated.
constexpr int kMaxMovieSide = 16384;
// Decoding errors one after another, with no packet read between them, after
// which a sound decoder is taken to be stuck.
constexpr int kMaxSoundErrorsInRow = 64;

// The width of a picture of square pixels as wide as width pixels of the
// aspect (width to height of one pixel); the width itself for square
// pixels or an aspect the file does not state.
int SquareWidth(int width, AVRational aspect) {
    if (aspect.num <= 0 || aspect.den <= 0 || aspect.num == aspect.den)
        return width;
    const double square = std::round(double(width) * aspect.num / aspect.den);
    return int(std::clamp(square, 1.0, double(kMaxMovieSide)));
}

// The stream's width in square pixels, by the aspect the file states.
int StreamSquareWidth(AVFormatContext* format, AVStream* stream) {
    return SquareWidth(stream->codecpar->width,
                       av_guess_sample_aspect_ratio(format, stream, nullptr));
}

// FFmpeg reads a name with a colon as a protocol's address: a file is
// opened through the file protocol by its absolute path.
std::string FileUrl(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return "file:" + (error ? path : absolute.string());
}

} // namespace

struct CMovieDecoder::CState {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    // Quarter turns clockwise from the stored picture to the one shown.
    int turns = 0;
    // A frame as stored, before it is turned, in rows padded for the
    // conversion to RGB.
    std::vector<uint32_t> stored;
    // The file's address for FFmpeg, as it was opened.
    std::string url;
    // The file as it was opened, held open: the name may meanwhile name
    // another file, or none.
    int file = -1;
    // Index of the frame decoded last; -1 for none. `frame` holds it
    // unless decoding past it failed.
    int current = -1;
    bool flushed = false;
    // The video's frames, counted at the opening when the container
    // stores no frame count, or one that counts frames an edit list
    // leaves out; -1 when the stored count is the count.
    int64_t counted = -1;

    ~CState() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        if (file >= 0)
            ::close(file);
    }
};

CMovieDecoder::CMovieDecoder() = default;
CMovieDecoder::~CMovieDecoder() = default;

bool CMovieDecoder::Fail(std::string why) {
    m_error = m_path + ": " + why;
    m_state.reset();
    return false;
}

void CMovieDecoder::Close() {
    m_state.reset();
}

bool CMovieDecoder::Open(const std::string& path) {
    m_path = path;
    m_error.clear();
    std::string unavailable;
    if (!LoadFfmpeg(unavailable))
        return Fail(unavailable);
    m_state = std::make_unique<CState>();
    CState& s = *m_state;
    s.url = FileUrl(path);
    s.file = ::open(s.url.c_str() + std::strlen("file:"), O_RDONLY | O_CLOEXEC);
    int result = avformat_open_input(&s.format, s.url.c_str(), nullptr, nullptr);
    if (result < 0)
        return Fail("cannot be opened as a movie: " + AvError(result));
    result = avformat_find_stream_info(s.format, nullptr);
    if (result < 0)
        return Fail("the streams cannot be read: " + AvError(result));
    const AVCodec* codec = nullptr;
    s.stream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (s.stream >= 0 && IsCoverPicture(*s.format->streams[s.stream]))
        s.stream = MovingVideoStream(*s.format, codec);
    if (s.stream < 0 || !codec)
        return Fail("no video stream that this FFmpeg decodes");
    const AVCodecParameters* par = s.format->streams[s.stream]->codecpar;
    if (const AVCodec* withAlpha = AlphaDecoder(*s.format->streams[s.stream]))
        codec = withAlpha;
    if (par->width < 1 || par->height < 1 || par->width > kMaxMovieSide ||
        par->height > kMaxMovieSide)
        return Fail("frame size " + std::to_string(par->width) + "x" + std::to_string(par->height) +
                    ", expected sides of 1 to " + std::to_string(kMaxMovieSide));
    if (std::string excess = PictureBudgetExcess(
            "frame size", StreamSquareWidth(s.format, s.format->streams[s.stream]), par->height);
        !excess.empty())
        return Fail(excess);
    s.turns = QuarterTurns(s.format->streams[s.stream]);
    s.decoder = avcodec_alloc_context3(codec);
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.decoder || !s.frame || !s.packet || avcodec_parameters_to_context(s.decoder, par) < 0)
        return Fail("out of memory");
    // A frame that grows beyond the budget later in the stream is refused
    // by the decoder before it allocates it.
    s.decoder->max_pixels = kPicturePixelBudget;
    result = avcodec_open2(s.decoder, codec, nullptr);
    if (result < 0)
        return Fail("the video cannot be decoded: " + AvError(result));
    if (s.format->streams[s.stream]->nb_frames <= 0 ||
        HasLeftOutFrames(s.format->streams[s.stream]))
        CountPackets();
    if (std::string excess = FramesBudgetExcess(FrameCount(), Width(), Height(), kMoviePixelBudget);
        !excess.empty())
        return Fail(excess);
    NoteProjectInputFile(path);
    return true;
}

void CMovieDecoder::CountPackets() {
    // A duration times the rate is no count: a longer sound track, or a
    // duration the demuxer guessed, would make frames that are not there
    // or lose some. Every packet of the video stream is one frame, but for
    // those an edit list leaves out, which decode to no picture.
    CState& s = *m_state;
    int64_t count = 0;
    while (av_read_frame(s.format, s.packet) >= 0) {
        if (s.packet->stream_index == s.stream && !(s.packet->flags & AV_PKT_FLAG_DISCARD))
            ++count;
        av_packet_unref(s.packet);
    }
    SeekToStart();
    s.counted = count;
}

void CMovieDecoder::SeekToStart() {
    CState& s = *m_state;
    // The file opened again reads as it did the first time, from its first
    // packet on. A seek to the start is not to be trusted: MP4 demuxers
    // with B-frames land on the last key frame instead, raw streams cannot
    // seek, and a search by time can pass the first key frame.
    // The stream's index and its parameters are the file's own, so the
    // decoder carries on. It is the file opened first, in the format found
    // then: by its name while the name names it, else (another file moved
    // onto the name, or the file removed) through the handle held on it.
    // Only where it does not open as it did does the old input seek.
    AVFormatContext* again = nullptr;
    const AVCodecParameters* was = s.format->streams[s.stream]->codecpar;
    struct stat held {};
    struct stat named {};
    const bool moved = s.file >= 0 && ::fstat(s.file, &held) == 0 &&
                       (::stat(s.url.c_str() + std::strlen("file:"), &named) != 0 ||
                        held.st_dev != named.st_dev || held.st_ino != named.st_ino);
    const std::string url = moved ? "file:/proc/self/fd/" + std::to_string(s.file) : s.url;
    if (avformat_open_input(&again, url.c_str(), s.format->iformat, nullptr) >= 0 &&
        avformat_find_stream_info(again, nullptr) >= 0 && int(again->nb_streams) > s.stream &&
        again->streams[s.stream]->codecpar->codec_id == was->codec_id &&
        again->streams[s.stream]->codecpar->width == was->width &&
        again->streams[s.stream]->codecpar->height == was->height) {
        avformat_close_input(&s.format);
        s.format = again;
    } else {
        avformat_close_input(&again);
        const int sought = av_seek_frame(s.format, s.stream, INT64_MIN, AVSEEK_FLAG_BACKWARD);
        if (sought < 0)
            avformat_seek_file(s.format, s.stream, INT64_MIN, 0, 0, 0);
    }
    avcodec_flush_buffers(s.decoder);
    s.current = -1;
    s.flushed = false;
}

int CMovieDecoder::Width() const {
    if (!m_state)
        return 0;
    AVStream* stream = m_state->format->streams[m_state->stream];
    return m_state->turns % 2 ? stream->codecpar->height
                              : StreamSquareWidth(m_state->format, stream);
}

int CMovieDecoder::Height() const {
    if (!m_state)
        return 0;
    AVStream* stream = m_state->format->streams[m_state->stream];
    return m_state->turns % 2 ? StreamSquareWidth(m_state->format, stream)
                              : stream->codecpar->height;
}

double CMovieDecoder::FrameRate() const {
    int num = 0, den = 0;
    return FrameRate(num, den) ? double(num) / den : 0.0;
}

bool CMovieDecoder::FrameRate(int& num, int& den) const {
    if (!m_state)
        return false;
    const AVStream* stream = m_state->format->streams[m_state->stream];
    const AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return false;
    num = rate.num;
    den = rate.den;
    return true;
}

int CMovieDecoder::FrameCount() const {
    if (!m_state)
        return 0;
    const AVStream* stream = m_state->format->streams[m_state->stream];
    const int64_t frames = m_state->counted >= 0 ? m_state->counted : stream->nb_frames;
    return frames > INT32_MAX ? INT32_MAX : frames > 0 ? int(frames) : 0;
}

bool CMovieDecoder::HasSound() const {
    return m_state &&
           av_find_best_stream(m_state->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
}

bool CMovieDecoder::DecodeNext() {
    CState& s = *m_state;
    for (;;) {
        const int got = avcodec_receive_frame(s.decoder, s.frame);
        if (got == 0) {
            ++s.current;
            return true;
        }
        if (got == AVERROR_EOF)
            return false;
        if (got != AVERROR(EAGAIN)) {
            m_error = m_path + ": frame " + std::to_string(s.current + 1) +
                      " cannot be decoded: " + AvError(got);
            return false;
        }
        if (s.flushed)
            return false;
        const int read = av_read_frame(s.format, s.packet);
        if (read < 0) {
            avcodec_send_packet(s.decoder, nullptr);
            s.flushed = true;
            continue;
        }
        if (s.packet->stream_index == s.stream)
            avcodec_send_packet(s.decoder, s.packet);
        av_packet_unref(s.packet);
    }
}

bool CMovieDecoder::GetFrame(int index, CArgbImage& image) {
    if (!m_state || index < 0)
        return false;
    // A reason left from an earlier frame is not this frame's.
    m_error.clear();
    CState& s = *m_state;
    // A failed step past the current frame (the end, a damaged frame)
    // leaves no picture of it.
    const bool held = s.current >= 0 && s.frame->data[0] != nullptr;
    if (index != s.current || !held) {
        // Back to the start: every frame then decodes in order, which is
        // exact whatever the file's time stamps are. Forward jumps decode
        // through the frames between.
        if (index < s.current || (index == s.current && !held))
            SeekToStart();
        while (s.current < index) {
            if (!DecodeNext()) {
                if (m_error.empty())
                    m_error = m_path + ": frame " + std::to_string(index) + " is past the end";
                return false;
            }
        }
    }
    const int stored = s.frame->width, height = s.frame->height;
    if (stored < 1 || height < 1 || stored > kMaxMovieSide || height > kMaxMovieSide) {
        m_error = m_path + ": frame " + std::to_string(index) + " has the size " +
                  std::to_string(stored) + "x" + std::to_string(height);
        return false;
    }
    // Pixels that are not square (anamorphic video) are widened or narrowed
    // to square ones, so that the picture keeps its proportions.
    const int width = SquareWidth(
        stored, av_guess_sample_aspect_ratio(s.format, s.format->streams[s.stream], s.frame));
    if (std::string excess = PictureBudgetExcess("frame size", width, height); !excess.empty()) {
        m_error = m_path + ": frame " + std::to_string(index) + ": " + excess;
        return false;
    }
    s.scaler =
        sws_getCachedContext(s.scaler, stored, height, AVPixelFormat(s.frame->format), width,
                             height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!s.scaler) {
        m_error = m_path + ": frame " + std::to_string(index) + " cannot be converted";
        return false;
    }
    SetColourMatrix(s.scaler, *s.frame);
    const int shownWidth = s.turns % 2 ? height : width;
    const int shownHeight = s.turns % 2 ? width : height;
    if (image.Width() != shownWidth || image.Height() != shownHeight || !image.HasPixels())
        image.Allocate(RECT{0, 0, shownWidth, shownHeight});
    // FFmpeg's fast conversions from YUV to RGB write each row in whole
    // groups of pixels, into rows as long as FFmpeg's own frames have (a
    // multiple of 16 pixels): in rows of other widths they leave the last
    // pixels out, or write past the last row's end. Such pictures are
    // converted into rows of that length first.
    const int stride = (width + 15) / 16 * 16;
    const bool direct = s.turns == 0 && stride == width;
    if (!direct)
        s.stored.resize(size_t(stride) * size_t(height));
    uint32_t* converted = direct ? image.Pixels() : s.stored.data();
    uint8_t* target[1] = {reinterpret_cast<uint8_t*>(converted)};
    const int strides[1] = {stride * 4};
    sws_scale(s.scaler, s.frame->data, s.frame->linesize, 0, height, target, strides);
    if (s.turns != 0) {
        TurnPicture(converted, stride, width, height, s.turns, image.Pixels());
    } else if (!direct) {
        for (int y = 0; y < height; ++y)
            std::copy_n(converted + size_t(y) * size_t(stride), width,
                        image.Pixels() + size_t(y) * size_t(width));
    }
    return true;
}

namespace {

// An opened sound stream and its decoder.
struct CSoundInput {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    int stream = -1;

    ~CSoundInput() {
        // Without FFmpeg there is nothing to free, nor a library to free it.
        if (decoder)
            avcodec_free_context(&decoder);
        if (format)
            avformat_close_input(&format);
    }

    bool Open(const std::string& path, std::string& error) {
        std::string unavailable;
        if (!LoadFfmpeg(unavailable)) {
            error = path + ": " + unavailable;
            return false;
        }
        int result = avformat_open_input(&format, FileUrl(path).c_str(), nullptr, nullptr);
        if (result >= 0)
            result = avformat_find_stream_info(format, nullptr);
        if (result < 0) {
            error = path + ": cannot be opened as a movie: " + AvError(result);
            return false;
        }
        const AVCodec* codec = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream < 0 || !codec) {
            error = path + ": no sound that this FFmpeg decodes";
            return false;
        }
        decoder = avcodec_alloc_context3(codec);
        bool ready = decoder &&
                     avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) >= 0;
        // In the stream's time base, the decoder moves a frame's time stamp
        // past the encoder's delay it leaves out of the frame.
        if (ready)
            decoder->pkt_timebase = format->streams[stream]->time_base;
        ready = ready && avcodec_open2(decoder, codec, nullptr) >= 0;
        if (!ready || decoder->sample_rate < 1 || decoder->ch_layout.nb_channels < 1) {
            error = path + ": the sound cannot be decoded";
            return false;
        }
        return true;
    }

    int OutputChannels() const { return std::min(decoder->ch_layout.nb_channels, 2); }

    // Sample frames from the movie's first picture to the sound's start:
    // above 0 the sound starts later, below 0 earlier. 0 without a picture
    // (a wave file), when a start is not known, or when the distance is
    // longer than the movie, which only a damaged file states.
    int64_t SamplesFromFirstPicture() const {
        const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video < 0)
            return 0;
        const AVStream* picture = format->streams[video];
        const AVStream* sound = format->streams[stream];
        if (picture->start_time == AV_NOPTS_VALUE || sound->start_time == AV_NOPTS_VALUE ||
            format->duration <= 0)
            return 0;
        const AVRational perSample{1, decoder->sample_rate};
        const int64_t soundStart = av_rescale_q(sound->start_time, sound->time_base, perSample);
        const int64_t pictureStart =
            av_rescale_q(picture->start_time, picture->time_base, perSample);
        const int64_t length = av_rescale_q(format->duration, AV_TIME_BASE_Q, perSample);
        const int64_t distance = soundStart - pictureStart;
        return distance > length || distance < -length ? 0 : distance;
    }
};

} // namespace

bool MovieSoundFormat(const std::string& path, CWaveFormat& format) {
    CSoundInput input;
    std::string error;
    if (!input.Open(path, error))
        return false;
    format = CWaveFormat{};
    format.channels = uint16_t(input.OutputChannels());
    format.samplesPerSec = uint32_t(input.decoder->sample_rate);
    format.bitsPerSample = 16;
    format.blockAlign = uint16_t(2 * format.channels);
    format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
    return true;
}

bool DecodeMovieSound(const std::string& path,
                      const std::function<bool(const uint8_t*, size_t)>& sink, std::string& error) {
    CSoundInput input;
    if (!input.Open(path, error))
        return false;
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, input.OutputChannels());
    const int rate = input.decoder->sample_rate;
    // The layout, sample format and rate the resampler takes. A stream may
    // change them on the way (joined recordings, a broadcast): the sound
    // keeps the first rate and channels, so that it keeps its pitch and its
    // place against the pictures.
    AVChannelLayout inLayout{};
    const std::unique_ptr<AVChannelLayout, void (*)(AVChannelLayout*)> ownedLayout(
        &inLayout, [](AVChannelLayout* l) { av_channel_layout_uninit(l); });
    int inFormat = input.decoder->sample_fmt;
    int inRate = rate;
    SwrContext* resampler = nullptr;
    const std::unique_ptr<SwrContext*, void (*)(SwrContext**)> owned(
        &resampler, [](SwrContext** s) { swr_free(s); });
    const auto setUp = [&](const AVChannelLayout& layout, int format, int from) {
        if (av_channel_layout_copy(&inLayout, &layout) < 0 ||
            swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, rate, &inLayout,
                                AVSampleFormat(format), from, 0, nullptr) < 0 ||
            swr_init(resampler) < 0) {
            error = path + ": the sound cannot be converted to 16-bit PCM";
            return false;
        }
        inFormat = format;
        inRate = from;
        return true;
    };
    if (!setUp(input.decoder->ch_layout, inFormat, inRate))
        return false;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const std::unique_ptr<AVPacket, void (*)(AVPacket*)> ownedPacket(
        packet, [](AVPacket* p) { av_packet_free(&p); });
    const std::unique_ptr<AVFrame, void (*)(AVFrame*)> ownedFrame(
        frame, [](AVFrame* f) { av_frame_free(&f); });
    if (!packet || !frame) {
        error = "out of memory";
        return false;
    }
    const int blockAlign = 2 * input.OutputChannels();
    // The sound as it plays against the movie's first picture: silence
    // before a sound that starts later, and nothing of what plays before it.
    const int64_t fromPicture = input.SamplesFromFirstPicture();
    if (fromPicture > 0) {
        const std::vector<uint8_t> silence(size_t(1) << 16, 0);
        for (uint64_t left = uint64_t(fromPicture) * uint64_t(blockAlign); left > 0;) {
            const size_t n =
                size_t(std::min<uint64_t>(left, silence.size() / blockAlign * blockAlign));
            if (!sink(silence.data(), n)) {
                error = path + ": the sound could not be written";
                return false;
            }
            left -= n;
        }
    }
    uint64_t skip = fromPicture < 0 ? uint64_t(-fromPicture) * uint64_t(blockAlign) : 0;
    const auto emit = [&](const uint8_t* data, size_t bytes) {
        const size_t dropped = size_t(std::min<uint64_t>(skip, bytes));
        skip -= dropped;
        return dropped == bytes || sink(data + dropped, bytes - dropped);
    };
    std::vector<uint8_t> pcm;
    auto convert = [&](const uint8_t** data, int samples) {
        const int room = swr_get_out_samples(resampler, samples);
        if (room <= 0)
            return true;
        pcm.resize(size_t(room) * size_t(blockAlign));
        uint8_t* out[1] = {pcm.data()};
        const int got = swr_convert(resampler, out, room, data, samples);
        if (got <= 0)
            return got == 0;
        return emit(pcm.data(), size_t(got) * size_t(blockAlign));
    };
    // A damaged packet is left out by the decoder, and packets the reader
    // could not make out (a damaged container) never reach it: the time
    // they held plays as silence, so that the sound after it stays in its
    // place. The next whole frame's time tells how long that was.
    const AVRational timeBase = input.format->streams[input.stream]->time_base;
    const AVRational perSample{1, rate};
    const int64_t longest = input.format->duration > 0
                                ? av_rescale_q(input.format->duration, AV_TIME_BASE_Q, perSample)
                                : 0;
    // Where the next frame should start: at first the sound's own start, so
    // that a damaged first packet also leaves its time silent.
    const int64_t streamStart = input.format->streams[input.stream]->start_time;
    int64_t nextStart = streamStart == AV_NOPTS_VALUE
                            ? AV_NOPTS_VALUE
                            : av_rescale_q(streamStart, timeBase, perSample);
    // Time stamps are only as fine as their time base: a gap of two of its
    // steps is their rounding.
    const int64_t rounding =
        2 * std::max<int64_t>(1, av_rescale_q_rnd(1, timeBase, perSample,
                                                  AVRounding(AV_ROUND_UP | AV_ROUND_PASS_MINMAX)));
    bool damaged = false;
    int errorsInRow = 0;
    int64_t framesOut = 0;
    const auto fillDamage = [&]() {
        const int64_t length = av_rescale(frame->nb_samples, rate, frame->sample_rate);
        const int64_t at = frame->best_effort_timestamp;
        if (at == AV_NOPTS_VALUE) {
            if (nextStart != AV_NOPTS_VALUE)
                nextStart += length;
            return true;
        }
        const int64_t start = av_rescale_q(at, timeBase, perSample);
        const int64_t gap = nextStart == AV_NOPTS_VALUE ? 0 : start - nextStart;
        // Without a decoding error, a gap of at least half a frame after
        // another frame is one of packets lost on the way. (Before the
        // first, the stream's start may count the encoder's delay.)
        const bool first = framesOut++ == 0;
        const bool lost = !first && gap > rounding && gap >= length / 2;
        const bool fill = (damaged || lost) && gap > 0 && gap <= longest;
        // The next frame belongs where this one ends: by its time stamp
        // after a gap, and by the sound given so far otherwise, so that
        // stamps that step back and forth (joined recordings) add nothing.
        nextStart =
            fill || first || nextStart == AV_NOPTS_VALUE ? start + length : nextStart + length;
        if (!fill)
            return true;
        const std::vector<uint8_t> silence(size_t(1) << 16, 0);
        for (uint64_t left = uint64_t(gap) * uint64_t(blockAlign); left > 0;) {
            const size_t n =
                size_t(std::min<uint64_t>(left, silence.size() / blockAlign * blockAlign));
            if (!emit(silence.data(), n))
                return false;
            left -= n;
        }
        return true;
    };
    bool flushed = false;
    for (;;) {
        const int got = avcodec_receive_frame(input.decoder, frame);
        if (got == 0) {
            const bool changed = frame->sample_rate != inRate || frame->format != inFormat ||
                                 av_channel_layout_compare(&frame->ch_layout, &inLayout) != 0;
            if (changed && (frame->sample_rate < 1 || frame->ch_layout.nb_channels < 1)) {
                error = path + ": the sound cannot be decoded";
                return false;
            }
            // What the resampler holds of the sound before the change goes
            // first.
            if (changed && !convert(nullptr, 0)) {
                error = path + ": the sound could not be written";
                return false;
            }
            if (changed && !setUp(frame->ch_layout, frame->format, frame->sample_rate))
                return false;
            if (!fillDamage()) {
                error = path + ": the sound could not be written";
                return false;
            }
            damaged = false;
            errorsInRow = 0;
            if (!convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples)) {
                error = path + ": the sound could not be converted or written";
                return false;
            }
            continue;
        }
        if (got == AVERROR_EOF)
            break;
        if (got != AVERROR(EAGAIN)) {
            // A decoder that fails on and on has no more sound to give.
            if (++errorsInRow > kMaxSoundErrorsInRow) {
                error = path + ": the sound cannot be decoded: " + AvError(got);
                return false;
            }
            damaged = true;
            if (flushed)
                break;
            continue;
        }
        if (flushed)
            break;
        if (av_read_frame(input.format, packet) < 0) {
            avcodec_send_packet(input.decoder, nullptr);
            flushed = true;
            continue;
        }
        if (packet->stream_index == input.stream) {
            errorsInRow = 0;
            const int sent = avcodec_send_packet(input.decoder, packet);
            if (sent < 0 && sent != AVERROR(EAGAIN))
                damaged = true;
        }
        av_packet_unref(packet);
    }
    // What the resampler still holds.
    if (!convert(nullptr, 0)) {
        error = path + ": the sound could not be written";
        return false;
    }
    return true;
}
