/*
 * Encodes 32-bit pictures, and PCM sound if wanted, into a movie through FFmpeg, writing to a
 * temporary output that is committed at the end. Open checks the settings, sets up encoder and
 * container and writes the header; AddFrame converts and encodes a picture, and Drain passes
 * finished packets to the container. AddSound writes its samples without an encoder, and Finish
 * empties the encoder, writes the trailer and commits the output. All of a movie's state sits in
 * CState, which a failure throws away, so later calls return false until Open succeeds again.
 */
#include "media/movie_writer.h"

#include "media/ffmpeg_p.h"
#include "media/stopwatch_p.h"
#include "media/temp_output.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace {

// What FFmpeg's writing callbacks are handed.
struct COutputTarget {
    std::FILE* file = nullptr;
    // Time spent inside fwrite, which Times() reports as the writing share.
    double seconds = 0;
};

// FFmpeg writes through these into the temporary output.
int WritePacket(void* opaque, uint8_t* buffer, int size) {
    auto* target = static_cast<COutputTarget*>(opaque);
    const auto start = std::chrono::steady_clock::now();
    // A successful call need not reset errno, so an old value could otherwise be taken for the
    // reason of a short write. It is copied right after fwrite, before another call can change it.
    errno = 0;
    const size_t written = std::fwrite(buffer, 1, size_t(size), target->file);
    const int reason = errno;
    target->seconds += SecondsSince(start);
    // The system's reason goes on: a full disk says so.
    return written == size_t(size) ? size : AVERROR(reason != 0 ? reason : EIO);
}

int64_t SeekOutput(void* opaque, int64_t offset, int whence) {
    auto* file = static_cast<COutputTarget*>(opaque)->file;
    // FFmpeg asks for the size here and not for a move, so the position is restored after the look
    // at the end.
    if (whence == AVSEEK_SIZE) {
        const off_t here = ftello(file);
        fseeko(file, 0, SEEK_END);
        const off_t size = ftello(file);
        fseeko(file, here, SEEK_SET);
        return size;
    }
    // AVSEEK_FORCE is a flag mixed into whence that fseeko does not know. Seeking matters because
    // containers go back to fill in sizes and indexes.
    if (fseeko(file, off_t(offset), whence & ~AVSEEK_FORCE) != 0)
        return AVERROR(EIO);
    return ftello(file);
}

// 8-bit samples in wave sound are unsigned, the wider ones signed and little-endian.
// AV_CODEC_ID_NONE makes Open refuse the sound.
AVCodecID PcmCodec(const CWaveFormat& format) {
    switch (format.bitsPerSample) {
    case 8:
        return AV_CODEC_ID_PCM_U8;
    case 16:
        return AV_CODEC_ID_PCM_S16LE;
    case 24:
        return AV_CODEC_ID_PCM_S24LE;
    case 32:
        return AV_CODEC_ID_PCM_S32LE;
    default:
        return AV_CODEC_ID_NONE;
    }
}

} // namespace

// Lives from Open until a failure, the next Open or the end of the writer. After a successful
// Finish it stays, so that FramesWritten() and Times() still answer.
struct CMovieWriter::CState {
    CTemporaryOutput output;
    COutputTarget target;
    CMovieWriteTimes times;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* encoder = nullptr;
    // Both streams belong to format and are freed with it; sound stays null for a movie without
    // sound.
    AVStream* video = nullptr;
    AVStream* sound = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    // Frame i starts at i * frameTicksNum / frameTicksDen ticks, rounded down.
    int64_t frameTicksNum = 1;
    int64_t frameTicksDen = 1;
    // Sample frames written so far, and so the start time of the next sound packet.
    int64_t soundSamples = 0;
    int soundBlockAlign = 1;
    // The bytes of a sample frame whose rest comes with the next call.
    std::vector<uint8_t> soundPart;
    int framesWritten = 0;
    bool headerWritten = false;

    // Computed from the frame number, not by adding rounded steps, so the error never builds up:
    // at 24 frames per second and 1000 ticks per second, frames 0 to 3 start at 0, 41, 83 and 125.
    int64_t FrameStart(int64_t frame) const {
        return av_rescale_rnd(frame, frameTicksNum, frameTicksDen, AV_ROUND_DOWN);
    }

    // Copes with a state that Open left half built, since these calls accept null. The body runs
    // before the members are destroyed, so the FFmpeg objects are gone before the output they
    // wrote to.
    ~CState() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&encoder);
        if (format) {
            // The I/O context was made by Open and is freed separately below, so format lets go of
            // it first.
            format->pb = nullptr;
            avformat_free_context(format);
        }
        if (io) {
            // Freed through the context because FFmpeg may have replaced the buffer Open
            // allocated; avio_context_free does not free it.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

CMovieWriter::CMovieWriter() = default;
// Defined here, where CState is complete, as deleting it requires.
CMovieWriter::~CMovieWriter() = default;

bool CMovieWriter::Fail(std::string why) {
    m_error = m_path + ": " + why;
    // Ends the state that callers hold as a reference s, so they have to return at once without
    // touching it. The message comes by value and is built before this.
    m_state.reset();
    return false;
}

int CMovieWriter::FramesWritten() const {
    return m_state ? m_state->framesWritten : 0;
}

CMovieWriteTimes CMovieWriter::Times() const {
    if (!m_state)
        return {};
    CMovieWriteTimes times = m_state->times;
    times.write = m_state->target.seconds;
    times.encode -= times.write;
    return times;
}

bool CMovieWriter::Open(const std::string& path, const CMovieContainer& container,
                        const CVideoEncoding& video, const CWaveFormat* sound) {
    m_path = path;
    m_error.clear();
    std::string unavailable;
    if (!LoadFfmpeg(unavailable))
        return Fail(unavailable);
    m_state = std::make_unique<CState>();
    CState& s = *m_state;
    // Chosen by the container's name alone; the ending of path plays no part.
    const AVOutputFormat* muxer = av_guess_format(container.muxer.c_str(), nullptr, nullptr);
    if (!muxer)
        return Fail("this FFmpeg has no \"" + container.muxer + "\" writer");
    const AVCodec* codec = avcodec_find_encoder_by_name(video.encoder.c_str());
    if (!codec)
        return Fail("this FFmpeg has no \"" + video.encoder + "\" encoder");
    const AVPixelFormat pixelFormat = av_get_pix_fmt(video.pixelFormat.c_str());
    // A rateNum of 0 is allowed and means that no exact rate is given: each frame then lasts
    // frameTicks. A rateDen below 1 is refused even then.
    if (pixelFormat == AV_PIX_FMT_NONE || video.width < 1 || video.height < 1 ||
        video.timeScale < 1 || video.frameTicks < 1 || video.rateNum < 0 || video.rateDen < 1)
        return Fail("video stream of " + std::to_string(video.width) + "x" +
                    std::to_string(video.height) + " pixels in " + video.pixelFormat +
                    " cannot be encoded");
    if (avformat_alloc_output_context2(&s.format, muxer, nullptr, nullptr) < 0)
        return Fail("out of memory");

    s.encoder = avcodec_alloc_context3(codec);
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.encoder || !s.frame || !s.packet)
        return Fail("out of memory");
    s.encoder->width = video.width;
    s.encoder->height = video.height;
    s.encoder->pix_fmt = pixelFormat;
    s.encoder->time_base = AVRational{1, video.timeScale};
    // With a time scale of 600 and 40 ticks per frame this is 15 frames per second.
    s.encoder->framerate = AVRational{video.timeScale, video.frameTicks};
    s.frameTicksNum = video.frameTicks;
    if (video.rateNum > 0) {
        s.encoder->framerate = AVRational{video.rateNum, video.rateDen};
        // At 30000/1001 frames per second and a scale of 1000, a frame lasts 1001000 / 30000 =
        // 33.37 ticks, and frames start at 0, 33, 66 and 100. A rate of 120 at a scale of 100
        // gives 100 / 120, less than a tick, and is refused.
        s.frameTicksNum = int64_t(video.timeScale) * video.rateDen;
        s.frameTicksDen = video.rateNum;
        // Two frames must not start at the same tick.
        if (s.frameTicksNum < s.frameTicksDen)
            return Fail(std::to_string(video.rateNum) + "/" + std::to_string(video.rateDen) +
                        " frames per second are faster than the time base of 1/" +
                        std::to_string(video.timeScale) + " s holds");
    }
    s.encoder->sample_aspect_ratio = AVRational{1, 1};
    // These two pixel formats stand for full-range values, so the range is set before the limited
    // one is filled in below.
    if (pixelFormat == AV_PIX_FMT_YUVJ420P || pixelFormat == AV_PIX_FMT_YUVJ422P)
        s.encoder->color_range = AVCOL_RANGE_JPEG;
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(pixelFormat);
    if (layout && !(layout->flags & AV_PIX_FMT_FLAG_RGB) && layout->nb_components >= 3) {
        // The conversion below takes the BT.601 matrix. Players guess
        // BT.709 for an untagged HD picture and would shift its colours.
        s.encoder->colorspace = AVCOL_SPC_SMPTE170M;
        if (s.encoder->color_range == AVCOL_RANGE_UNSPECIFIED)
            s.encoder->color_range = AVCOL_RANGE_MPEG;
    }
    if (video.qscale > 0) {
        s.encoder->flags |= AV_CODEC_FLAG_QSCALE;
        // FFmpeg takes a fixed quality in lambda units, 118 to one step of qscale: 3 becomes 354.
        s.encoder->global_quality = FF_QP2LAMBDA * video.qscale;
    }
    // Such containers keep the codec's setup data in their own header and not in the frames. The
    // encoder must know before it is opened.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        s.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    for (const auto& [key, value] : video.options)
        av_dict_set(&options, key.c_str(), value.c_str(), 0);
    // Cleared so that an ENOMEM seen after the call was set during it.
    errno = 0;
    const int opened = avcodec_open2(s.encoder, codec, &options);
    // An encoder of a library of its own (x264) that cannot allocate its
    // pictures says no more than that it failed; the allocation that failed
    // left its reason.
    const bool noMemory =
        opened == AVERROR(ENOMEM) || (opened == AVERROR_EXTERNAL && errno == ENOMEM);
    // Options the encoder did not recognise remain in the dictionary and are dropped here without
    // a message.
    av_dict_free(&options);
    if (noMemory)
        return Fail("the \"" + video.encoder + "\" encoder could not start on pictures of " +
                    std::to_string(video.width) + "x" + std::to_string(video.height) + " " +
                    video.pixelFormat + ": not enough memory");
    if (opened < 0)
        return Fail("the \"" + video.encoder + "\" encoder refused " + std::to_string(video.width) +
                    "x" + std::to_string(video.height) + " " + video.pixelFormat + ": " +
                    AvError(opened));

    s.video = avformat_new_stream(s.format, nullptr);
    // Only after avcodec_open2 are the encoder's parameters complete, setup data included, so they
    // are copied here and not earlier.
    if (!s.video || avcodec_parameters_from_context(s.video->codecpar, s.encoder) < 0)
        return Fail("out of memory");
    // Only a wish: avformat_write_header may choose another time base, which is why packet times
    // are converted later.
    s.video->time_base = s.encoder->time_base;
    s.video->avg_frame_rate = s.encoder->framerate;

    if (sound) {
        const AVCodecID pcm = PcmCodec(*sound);
        if (sound->formatTag != CWaveFormat::kPcm || pcm == AV_CODEC_ID_NONE)
            return Fail("sound of format tag " + std::to_string(sound->formatTag) + " with " +
                        std::to_string(sound->bitsPerSample) +
                        " bits per sample; only 8, 16, 24 or 32-bit PCM is written");
        // A damaged header may disagree with itself: the packets and their
        // times follow the block align, the decoder the bits and channels.
        const uint32_t frameBytes = uint32_t(sound->channels) * sound->bitsPerSample / 8;
        // 16-bit stereo must have a block align of 2 * 16 / 8 = 4. The upper limit on the rate is
        // there because FFmpeg keeps rates and time bases in an int.
        if (sound->samplesPerSec == 0 || sound->samplesPerSec > uint32_t(INT32_MAX) ||
            sound->blockAlign != frameBytes)
            return Fail("sound of " + std::to_string(sound->channels) + " channels of " +
                        std::to_string(sound->bitsPerSample) + " bits at " +
                        std::to_string(sound->samplesPerSec) + " Hz with block align " +
                        std::to_string(sound->blockAlign) +
                        "; expected a rate above 0 and block align " + std::to_string(frameBytes));
        s.sound = avformat_new_stream(s.format, nullptr);
        if (!s.sound)
            return Fail("out of memory");
        AVCodecParameters* par = s.sound->codecpar;
        par->codec_type = AVMEDIA_TYPE_AUDIO;
        par->codec_id = pcm;
        par->sample_rate = int(sound->samplesPerSec);
        av_channel_layout_default(&par->ch_layout, sound->channels);
        par->bits_per_coded_sample = sound->bitsPerSample;
        par->block_align = sound->blockAlign;
        // 44100 Hz with 4 bytes per sample frame comes to 1411200 bits per second.
        par->bit_rate = int64_t(sound->samplesPerSec) * sound->blockAlign * 8;
        s.sound->time_base = AVRational{1, int(sound->samplesPerSec)};
        s.soundBlockAlign = sound->blockAlign;
    }

    // Reached only after the stream settings have been accepted, so a refused format creates no
    // output. Create writes its own reason into m_error, which Fail would replace.
    if (!s.output.Create(path, m_error)) {
        m_state.reset();
        return false;
    }
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
    s.target.file = s.output.File();
    s.io = avio_alloc_context(buffer, kBufferSize, 1, &s.target, nullptr, WritePacket, SeekOutput);
    if (!s.io) {
        // Without a context the buffer has no other owner, and CState's destructor would not find
        // it.
        av_free(buffer);
        return Fail("out of memory");
    }
    s.format->pb = s.io;
    AVDictionary* muxOptions = nullptr;
    for (const auto& [key, value] : container.options)
        av_dict_set(&muxOptions, key.c_str(), value.c_str(), 0);
    // Fixes the streams' time bases, so it must come before any packet; both streams have to exist
    // by now.
    const int header = avformat_write_header(s.format, &muxOptions);
    av_dict_free(&muxOptions);
    if (header < 0)
        return Fail("the " + container.muxer + " header could not be written: " + AvError(header));
    s.headerWritten = true;

    s.frame->format = pixelFormat;
    s.frame->width = video.width;
    s.frame->height = video.height;
    // Needs the format and size set above; 0 lets FFmpeg choose the alignment, so rows may be
    // longer than the picture is wide.
    if (av_frame_get_buffer(s.frame, 0) < 0)
        return Fail("out of memory");
    // 0xAARRGGBB words are B, G, R, A bytes in memory.
    s.scaler = sws_getContext(video.width, video.height, AV_PIX_FMT_BGRA, video.width, video.height,
                              pixelFormat, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!s.scaler)
        return Fail("no conversion from 32-bit pixels to " + video.pixelFormat);
    return true;
}

// Writes every packet the encoder has ready. EAGAIN means that it wants another frame first; the
// end of the stream is a normal result only when flushing. After false the state is gone.
bool CMovieWriter::Drain(bool flush) {
    CState& s = *m_state;
    for (;;) {
        const int got = avcodec_receive_packet(s.encoder, s.packet);
        if (got == AVERROR(EAGAIN) || (flush && got == AVERROR_EOF))
            return true;
        if (got < 0)
            return Fail("encoding failed: " + AvError(got));
        s.packet->stream_index = s.video->index;
        // Encoders with reordering do not carry the frame's duration over to
        // its packet: it follows from the frame the packet's time belongs to.
        const int64_t frame =
            av_rescale_rnd(s.packet->pts, s.frameTicksDen, s.frameTicksNum, AV_ROUND_UP);
        // Rounding up undoes FrameStart's rounding down: at 24 frames per second and 1000 ticks,
        // pts 41 gives 41 * 24 / 1000 = 0.98, so frame 1, and the duration is 83 - 41 = 42. This
        // relies on frames being at least one tick long, which Open enforces.
        s.packet->duration = s.FrameStart(frame + 1) - s.packet->pts;
        // Comes after the duration, which was worked out in encoder ticks; pts, dts and duration
        // are converted together.
        av_packet_rescale_ts(s.packet, s.encoder->time_base, s.video->time_base);
        // Not interleaved: the sound follows the frames as one run, which the
        // containers index without buffering every frame.
        const int written = av_write_frame(s.format, s.packet);
        // av_write_frame leaves the packet with its caller, so it is emptied here before its next
        // use, also when writing failed.
        av_packet_unref(s.packet);
        if (written < 0)
            return Fail("writing a frame failed: " + AvError(written));
    }
}

bool CMovieWriter::AddFrame(const uint32_t* pixels) {
    if (!m_state)
        return false;
    CState& s = *m_state;
    // The encoder may still hold the previous picture's buffer; this gives the frame a buffer of
    // its own before it is overwritten.
    if (av_frame_make_writable(s.frame) < 0)
        return Fail("out of memory");
    const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(pixels)};
    // Rows follow each other without padding, so pixels must hold width * height words.
    const int stride[1] = {s.encoder->width * 4};
    auto start = std::chrono::steady_clock::now();
    sws_scale(s.scaler, source, stride, 0, s.encoder->height, s.frame->data, s.frame->linesize);
    s.times.convert += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    // The number of frames accepted so far is this frame's index, so it is raised only once the
    // frame has gone through.
    s.frame->pts = s.FrameStart(s.framesWritten);
    const int sent = avcodec_send_frame(s.encoder, s.frame);
    if (sent < 0)
        return Fail("encoding failed: " + AvError(sent));
    // An encoder that looks ahead may give no packet yet; what it holds back comes out in later
    // calls or in Finish.
    if (!Drain(false))
        return false;
    // Encoding and the muxer's writes; Times() takes the writes out.
    s.times.encode += SecondsSince(start);
    ++s.framesWritten;
    return true;
}

bool CMovieWriter::AddSound(const uint8_t* data, size_t bytes) {
    if (!m_state || !m_state->sound)
        return false;
    CState& s = *m_state;
    // Packets of 4096 sample frames.
    const size_t chunk = size_t(4096) * size_t(s.soundBlockAlign);
    // The caller's pieces need not end on a sample frame (a 3-byte frame
    // never divides a power of two): the broken frame waits for its rest.
    std::vector<uint8_t>& part = s.soundPart;
    // With 3-byte frames in pieces of 4 bytes, the first piece writes one frame and keeps 1 byte,
    // the second completes that frame and keeps 2, and the third completes another, writes one
    // more and keeps none.
    if (!part.empty()) {
        const size_t need = std::min(size_t(s.soundBlockAlign) - part.size(), bytes);
        part.insert(part.end(), data, data + need);
        data += need;
        bytes -= need;
        if (part.size() < size_t(s.soundBlockAlign))
            return true;
        std::vector<uint8_t> frame;
        // Empties the waiting part before the call below, which would otherwise take the whole
        // frame for the rest of a broken one.
        frame.swap(part);
        // On failure the state is gone, and part with it, so nothing may follow but the return.
        if (!AddSound(frame.data(), frame.size()))
            return false;
    }
    // Puts the bytes after the last whole sample frame aside. part is empty at this point,
    // whichever way it was reached.
    part.assign(data + bytes - bytes % size_t(s.soundBlockAlign), data + bytes);
    bytes -= bytes % size_t(s.soundBlockAlign);
    for (size_t at = 0; at < bytes; at += chunk) {
        // For 16-bit stereo a packet is 16384 bytes: 50000 bytes make three full packets and one
        // of 848 bytes, or 212 sample frames.
        const size_t n = std::min(chunk, bytes - at);
        if (av_new_packet(s.packet, int(n)) < 0)
            return Fail("out of memory");
        std::copy(data + at, data + at + n, s.packet->data);
        const int64_t samples = int64_t(n) / s.soundBlockAlign;
        s.packet->stream_index = s.sound->index;
        // Counted from the samples written, so the sound starts at time 0 and has no gaps, however
        // the caller splits it.
        s.packet->pts = s.packet->dts = av_rescale_q(
            s.soundSamples, AVRational{1, s.sound->codecpar->sample_rate}, s.sound->time_base);
        s.packet->duration = av_rescale_q(samples, AVRational{1, s.sound->codecpar->sample_rate},
                                          s.sound->time_base);
        // PCM needs no earlier packet to be decoded, so each one is a point to start from.
        s.packet->flags |= AV_PKT_FLAG_KEY;
        s.soundSamples += samples;
        const int written = av_write_frame(s.format, s.packet);
        av_packet_unref(s.packet);
        if (written < 0)
            return Fail("writing the sound failed: " + AvError(written));
    }
    return true;
}

bool CMovieWriter::Finish() {
    if (!m_state)
        return false;
    CState& s = *m_state;
    const auto start = std::chrono::steady_clock::now();
    // A null frame tells the encoder that no more will come, and Drain then collects what it held
    // back. The trailer has to wait for that, as it closes the container over all packets.
    const int sent = avcodec_send_frame(s.encoder, nullptr);
    if (sent < 0)
        return Fail("encoding failed: " + AvError(sent));
    if (!Drain(true))
        return false;
    const int trailer = av_write_trailer(s.format);
    if (trailer < 0)
        return Fail("the movie could not be finished: " + AvError(trailer));
    s.times.encode += SecondsSince(start);
    // Pushes out the bytes still in the I/O buffer. avio_flush returns nothing, so a failed write,
    // here or earlier, shows only in the context's error.
    avio_flush(s.io);
    if (s.io->error < 0)
        return Fail("write failed: " + AvError(s.io->error));
    std::string error;
    // Comes last, so an output with a failed write is not committed. The reason is kept outside
    // m_state, which is reset before it is stored.
    if (!s.output.Commit(error)) {
        m_state.reset();
        m_error = error;
        return false;
    }
    return true;
}

bool MovieEncoderAvailable(const std::string& muxer, const std::string& encoder) {
    std::string unavailable;
    if (!LoadFfmpeg(unavailable))
        return false;
    const AVOutputFormat* format = av_guess_format(muxer.c_str(), nullptr, nullptr);
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    // The query gives 1 when the container can hold the codec, 0 when it cannot and a negative
    // value when it does not know; a container that does not know counts as unavailable.
    return format && codec && avformat_query_codec(format, codec->id, FF_COMPLIANCE_NORMAL) == 1;
}
