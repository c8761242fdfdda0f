// FFmpeg is opened on first use rather than linked: its libraries pull in
// some hundred codec libraries whose relocations every run of the program
// would pay for before main(), even the runs that never touch a movie.
// Every FFmpeg function the media folder calls is defined here under its
// own name and forwards to the library's copy, found with dlsym().
#include "media/ffmpeg_p.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "quorvane/ffmpeg_libraries.h"

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Each function: its result, its name, its parameters and the arguments that
// pass them on. The compiler holds the parameters to FFmpeg's own headers: a
// C function cannot be overloaded, so a list that differs does not build.
#define QUORVANE_FFMPEG_FUNCTIONS(X)                                                               \
    X(int, av_channel_layout_compare, (const AVChannelLayout* a, const AVChannelLayout* b),        \
      (a, b))                                                                                      \
    X(int, av_channel_layout_copy, (AVChannelLayout * to, const AVChannelLayout* from),            \
      (to, from))                                                                                  \
    X(void, av_channel_layout_default, (AVChannelLayout * layout, int channels),                   \
      (layout, channels))                                                                          \
    X(void, av_channel_layout_uninit, (AVChannelLayout * layout), (layout))                        \
    X(void, av_dict_free, (AVDictionary * *dict), (dict))                                          \
    X(AVDictionaryEntry*, av_dict_get,                                                             \
      (const AVDictionary* dict, const char* key, const AVDictionaryEntry* prev, int flags),       \
      (dict, key, prev, flags))                                                                    \
    X(int, av_dict_set, (AVDictionary * *dict, const char* key, const char* value, int flags),     \
      (dict, key, value, flags))                                                                   \
    X(double, av_display_rotation_get, (const int32_t matrix[9]), (matrix))                        \
    X(int, av_find_best_stream,                                                                    \
      (AVFormatContext * format, enum AVMediaType type, int wanted, int related,                   \
       const AVCodec** decoder, int flags),                                                        \
      (format, type, wanted, related, decoder, flags))                                             \
    X(AVFrame*, av_frame_alloc, (void), ())                                                        \
    X(void, av_frame_free, (AVFrame * *frame), (frame))                                            \
    X(int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))                      \
    X(int, av_frame_make_writable, (AVFrame * frame), (frame))                                     \
    X(void, av_free, (void* block), (block))                                                       \
    X(void, av_freep, (void* block), (block))                                                      \
    X(enum AVPixelFormat, av_get_pix_fmt, (const char* name), (name))                              \
    X(const AVOutputFormat*, av_guess_format,                                                      \
      (const char* name, const char* file, const char* mime), (name, file, mime))                  \
    X(AVRational, av_guess_sample_aspect_ratio,                                                    \
      (AVFormatContext * format, AVStream * stream, AVFrame * frame), (format, stream, frame))     \
    X(void, av_log_set_level, (int level), (level))                                                \
    X(void*, av_malloc, (size_t size), (size))                                                     \
    X(int, av_new_packet, (AVPacket * packet, int size), (packet, size))                           \
    X(AVPacket*, av_packet_alloc, (void), ())                                                      \
    X(void, av_packet_free, (AVPacket * *packet), (packet))                                        \
    X(void, av_packet_rescale_ts, (AVPacket * packet, AVRational from, AVRational to),             \
      (packet, from, to))                                                                          \
    X(void, av_packet_unref, (AVPacket * packet), (packet))                                        \
    X(const AVPixFmtDescriptor*, av_pix_fmt_desc_get, (enum AVPixelFormat format), (format))       \
    X(int, av_read_frame, (AVFormatContext * format, AVPacket * packet), (format, packet))         \
    X(int64_t, av_rescale, (int64_t a, int64_t b, int64_t c), (a, b, c))                           \
    X(int64_t, av_rescale_q, (int64_t a, AVRational b, AVRational c), (a, b, c))                   \
    X(int64_t, av_rescale_q_rnd, (int64_t a, AVRational b, AVRational c, enum AVRounding r),       \
      (a, b, c, r))                                                                                \
    X(int64_t, av_rescale_rnd, (int64_t a, int64_t b, int64_t c, enum AVRounding r), (a, b, c, r)) \
    X(int, av_seek_frame, (AVFormatContext * format, int stream, int64_t time, int flags),         \
      (format, stream, time, flags))                                                               \
    X(uint8_t*, av_stream_get_side_data,                                                           \
      (const AVStream* stream, enum AVPacketSideDataType type, size_t* size),                      \
      (stream, type, size))                                                                        \
    X(int, av_strerror, (int code, char* text, size_t size), (code, text, size))                   \
    X(int, av_write_frame, (AVFormatContext * format, AVPacket * packet), (format, packet))        \
    X(int, av_write_trailer, (AVFormatContext * format), (format))                                 \
    X(AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))                    \
    X(const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))                             \
    X(const AVCodec*, avcodec_find_decoder_by_name, (const char* name), (name))                    \
    X(const AVCodec*, avcodec_find_encoder_by_name, (const char* name), (name))                    \
    X(void, avcodec_flush_buffers, (AVCodecContext * codec), (codec))                              \
    X(void, avcodec_free_context, (AVCodecContext * *codec), (codec))                              \
    X(int, avcodec_open2,                                                                          \
      (AVCodecContext * context, const AVCodec* codec, AVDictionary** options),                    \
      (context, codec, options))                                                                   \
    X(int, avcodec_parameters_from_context,                                                        \
      (AVCodecParameters * parameters, const AVCodecContext* codec), (parameters, codec))          \
    X(int, avcodec_parameters_to_context,                                                          \
      (AVCodecContext * codec, const AVCodecParameters* parameters), (codec, parameters))          \
    X(int, avcodec_receive_frame, (AVCodecContext * codec, AVFrame * frame), (codec, frame))       \
    X(int, avcodec_receive_packet, (AVCodecContext * codec, AVPacket * packet), (codec, packet))   \
    X(int, avcodec_send_frame, (AVCodecContext * codec, const AVFrame* frame), (codec, frame))     \
    X(int, avcodec_send_packet, (AVCodecContext * codec, const AVPacket* packet), (codec, packet)) \
    X(int, avformat_alloc_output_context2,                                                         \
      (AVFormatContext * *format, const AVOutputFormat* muxer, const char* name,                   \
       const char* file),                                                                          \
      (format, muxer, name, file))                                                                 \
    X(void, avformat_close_input, (AVFormatContext * *format), (format))                           \
    X(int, avformat_find_stream_info, (AVFormatContext * format, AVDictionary * *options),         \
      (format, options))                                                                           \
    X(void, avformat_free_context, (AVFormatContext * format), (format))                           \
    X(const AVIndexEntry*, avformat_index_get_entry, (AVStream * stream, int index),               \
      (stream, index))                                                                             \
    X(AVStream*, avformat_new_stream, (AVFormatContext * format, const AVCodec* codec),            \
      (format, codec))                                                                             \
    X(int, avformat_open_input,                                                                    \
      (AVFormatContext * *format, const char* url, const AVInputFormat* demuxer,                   \
       AVDictionary** options),                                                                    \
      (format, url, demuxer, options))                                                             \
    X(int, avformat_query_codec, (const AVOutputFormat* muxer, enum AVCodecID id, int strict),     \
      (muxer, id, strict))                                                                         \
    X(int, avformat_seek_file,                                                                     \
      (AVFormatContext * format, int stream, int64_t least, int64_t time, int64_t most,            \
       int flags),                                                                                 \
      (format, stream, least, time, most, flags))                                                  \
    X(int, avformat_write_header, (AVFormatContext * format, AVDictionary * *options),             \
      (format, options))                                                                           \
    X(AVIOContext*, avio_alloc_context,                                                            \
      (unsigned char* buffer, int size, int writable, void* opaque,                                \
       int (*read)(void*, uint8_t*, int), int (*write)(void*, uint8_t*, int),                      \
       int64_t (*seek)(void*, int64_t, int)),                                                      \
      (buffer, size, writable, opaque, read, write, seek))                                         \
    X(void, avio_context_free, (AVIOContext * *io), (io))                                          \
    X(void, avio_flush, (AVIOContext * io), (io))                                                  \
    X(int, swr_alloc_set_opts2,                                                                    \
      (struct SwrContext * *resampler, AVChannelLayout * outLayout, enum AVSampleFormat outFormat, \
       int outRate, AVChannelLayout* inLayout, enum AVSampleFormat inFormat, int inRate,           \
       int logOffset, void* logContext),                                                           \
      (resampler, outLayout, outFormat, outRate, inLayout, inFormat, inRate, logOffset,            \
       logContext))                                                                                \
    X(int, swr_convert,                                                                            \
      (struct SwrContext * resampler, uint8_t * *out, int outCount, const uint8_t** in,            \
       int inCount),                                                                               \
      (resampler, out, outCount, in, inCount))                                                     \
    X(void, swr_free, (struct SwrContext * *resampler), (resampler))                               \
    X(int, swr_get_out_samples, (struct SwrContext * resampler, int samples),                      \
      (resampler, samples))                                                                        \
    X(int, swr_init, (struct SwrContext * resampler), (resampler))                                 \
    X(void, sws_freeContext, (struct SwsContext * scaler), (scaler))                               \
    X(struct SwsContext*, sws_getCachedContext,                                                    \
      (struct SwsContext * scaler, int fromW, int fromH, enum AVPixelFormat fromFormat, int toW,   \
       int toH, enum AVPixelFormat toFormat, int flags, SwsFilter* fromFilter,                     \
       SwsFilter* toFilter, const double* param),                                                  \
      (scaler, fromW, fromH, fromFormat, toW, toH, toFormat, flags, fromFilter, toFilter, param))  \
    X(const int*, sws_getCoefficients, (int colourSpace), (colourSpace))                           \
    X(struct SwsContext*, sws_getContext,                                                          \
      (int fromW, int fromH, enum AVPixelFormat fromFormat, int toW, int toH,                      \
       enum AVPixelFormat toFormat, int flags, SwsFilter* fromFilter, SwsFilter* toFilter,         \
       const double* param),                                                                       \
      (fromW, fromH, fromFormat, toW, toH, toFormat, flags, fromFilter, toFilter, param))          \
    X(int, sws_scale,                                                                              \
      (struct SwsContext * scaler, const uint8_t* const from[], const int fromStride[], int top,   \
       int rows, uint8_t* const to[], const int toStride[]),                                       \
      (scaler, from, fromStride, top, rows, to, toStride))                                         \
    X(int, sws_setColorspaceDetails,                                                               \
      (struct SwsContext * scaler, const int fromTable[4], int fromRange, const int toTable[4],    \
       int toRange, int brightness, int contrast, int saturation),                                 \
      (scaler, fromTable, fromRange, toTable, toRange, brightness, contrast, saturation))

namespace {

// The element type and the count are both deduced from the header's list, so that list can grow or
// shrink without an edit here. Deduction needs at least one name, and all of them of one type. The
// order counts: OpenFfmpeg opens the libraries in this order and takes a function from the first
// one that has it.
constexpr std::array kLibraries{QUORVANE_FFMPEG_SONAMES};

// The address of every function the media folder calls, or why FFmpeg could
// not be had.
struct CFfmpegBinding {
// Turns one entry of the list into a null pointer member with the function's own name; av_free,
// for one, becomes a member of type void (*)(void*). The type is taken from FFmpeg's header
// through decltype, so it cannot drift from the declaration. The leading :: is needed because the
// member bears the same name as the function whose type is asked for.
#define QUORVANE_FFMPEG_POINTER(result, name, params, args) decltype(&::name) name = nullptr;
    // A function added to the list gets its member here, its name in FfmpegFunctionNames, its
    // address in the constructor and its forwarder at the end of the file, all from that one
    // entry. It must then be present in one of the libraries, as a single name that is not found
    // makes the whole load fail.
    QUORVANE_FFMPEG_FUNCTIONS(QUORVANE_FFMPEG_POINTER)
#undef QUORVANE_FFMPEG_POINTER
    std::string error;

    // Fills in all the pointers or none of them. When OpenFfmpeg reports a reason, the members
    // keep their null values and error holds the text, so an empty error is the sign that the
    // pointers may be called.
    CFfmpegBinding() {
        std::vector<void*> addresses;
        error = OpenFfmpeg({kLibraries.begin(), kLibraries.end()}, addresses);
        // Leaving here matters: after a failure addresses is empty, and the steps below would
        // index past its end and then call a null pointer.
        if (!error.empty())
            return;
        // Position in the list is the sole link between a name and its address. The first entry,
        // av_channel_layout_compare, takes addresses[0], the second, av_channel_layout_copy, takes
        // addresses[1], and so on. This holds because FfmpegFunctionNames expands the same list in
        // the same order and OpenFfmpeg appends one address for each name.
        size_t next = 0;
// dlsym gives plain void pointers, which POSIX lets a program convert to function pointers. The
// cast accepts whatever address it is given, so the compiler would not notice a shifted index: a
// function would simply be called with another one's parameters.
#define QUORVANE_FFMPEG_TAKE(result, name, params, args)                                           \
    name = reinterpret_cast<decltype(name)>(addresses[next++]);
        // Once this has run, the members can be called. Inside the constructor av_log_set_level
        // means the member, which hides the global forwarder of that name. The forwarder must not
        // be used here: it goes through Bound() to Binding(), whose static object is still being
        // constructed, and entering that initialisation again from the same thread is undefined
        // behaviour.
        QUORVANE_FFMPEG_FUNCTIONS(QUORVANE_FFMPEG_TAKE)
#undef QUORVANE_FFMPEG_TAKE
        // FFmpeg prints its encoders' statistics, notes and the errors of
        // damaged files to standard error; the program reports failures
        // itself, with FFmpeg's reason, so only FFmpeg's fatal messages stay.
        av_log_set_level(AV_LOG_FATAL);
    }
};

// Loads FFmpeg at the first call and hands out the same object afterwards. C++ runs the
// initialisation of a local static once even when several threads arrive together; the others wait
// for it to finish. A failure is kept just as a success is: the libraries are not tried again in
// the same run, and later callers read the same reason.
const CFfmpegBinding& Binding() {
    static const CFfmpegBinding binding;
    return binding;
}

// The media folder asks for FFmpeg before its first call; a call that comes
// without that question is a fault of ours, and cannot go on without the
// library.
const CFfmpegBinding& Bound() {
    // The forwarders come through here at each call, so the cost of a call after the first is the
    // check of the static and the test of an empty string.
    const CFfmpegBinding& binding = Binding();
    // There is no result that could carry this failure back for all the forwarders: they return
    // int, double, pointers, structures or nothing at all. Going on would call a null pointer, so
    // the program stops with the reason printed first, which the abort by itself would not give.
    if (!binding.error.empty()) {
        std::fprintf(stderr, "%s\n", binding.error.c_str());
        std::abort();
    }
    return binding;
}

} // namespace

// Gives the names to look up, in the order of the function list, which the constructor of
// CFfmpegBinding counts on when it deals out the addresses. The vector is built at the first call
// and lives until the program ends, and its entries point to string literals, so callers may keep
// them.
const std::vector<const char*>& FfmpegFunctionNames() {
// The # makes a string of the name, so the text looked up cannot differ from the name that is
// compiled. The comma after the last name is allowed in a braced list.
#define QUORVANE_FFMPEG_NAME(result, name, params, args) #name,
    static const std::vector<const char*> names{QUORVANE_FFMPEG_FUNCTIONS(QUORVANE_FFMPEG_NAME)};
#undef QUORVANE_FFMPEG_NAME
    return names;
}

// Works in two passes: it opens the libraries in the order given, then looks for each listed
// function in them. An empty result means success, with addresses[i] belonging to the name at
// index i; otherwise the result is the reason and addresses is empty.
std::string OpenFfmpeg(const std::vector<std::string>& libraries, std::vector<void*>& addresses) {
    addresses.clear();
    std::vector<void*> handles;
    // RTLD_NOW resolves a library's undefined functions while it is being opened, so a broken
    // installation shows up here as a null handle with a reason instead of ending the program in
    // the middle of a movie. RTLD_LOCAL keeps the library's names from being offered to libraries
    // loaded later.
    for (const std::string& library : libraries) {
        // Kept open for the rest of the run: FFmpeg's functions are called
        // until the end and it keeps state of its own between calls.
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // dlerror clears its message as it returns it, so it is called once and the pointer
            // kept; a second call would give null. When there is no message, the name of the
            // library stands in for it.
            const char* why = dlerror();
            return "FFmpeg could not be loaded: " + (why ? std::string(why) : library);
        }
        handles.push_back(handle);
    }
    for (const char* name : FfmpegFunctionNames()) {
        void* address = nullptr;
        // The search goes through the handles and stops at the first hit. Asking a handle covers
        // that library and the ones it depends on, but not the program itself. A search of the
        // global scope could instead find the forwarders defined below under the same names, and a
        // forwarder bound to itself would call itself without end.
        for (size_t i = 0; i < handles.size() && !address; ++i)
            address = dlsym(handles[i], name);
        // One missing function refuses FFmpeg as a whole, so that a caller told it is loaded can
        // use the full list. If the third name is not found, the two addresses already stored are
        // cleared again, and the reason names the missing function.
        if (!address) {
            addresses.clear();
            return std::string("FFmpeg could not be loaded: none of its libraries has ") + name;
        }
        addresses.push_back(address);
    }
    return {};
}

// The question to ask before using FFmpeg: the first call does the loading, later ones repeat the
// stored answer. On success error is left as it was, so the return value is what tells the two
// cases apart. A caller that gets false must not go on to an FFmpeg function, since the forwarders
// abort in that state.
bool LoadFfmpeg(std::string& error) {
    const CFfmpegBinding& binding = Binding();
    if (binding.error.empty())
        return true;
    error = binding.error;
    return false;
}

extern "C" {
// Writes one ordinary function for an entry. params and args bring their own parentheses, so
// av_packet_unref becomes a body that returns Bound().av_packet_unref(packet), a call through the
// member pointer. The return also serves the void functions, as C++ lets a void function return a
// void expression.
#define QUORVANE_FFMPEG_FORWARD(result, name, params, args)                                        \
    result name params {                                                                           \
        return Bound().name args;                                                                  \
    }
// C linkage gives these definitions the same symbols as FFmpeg's headers declare, so the media
// folder's calls link against them and the program needs no FFmpeg library at link time. A result
// type or parameter list that disagrees with the header is a compile error here.
QUORVANE_FFMPEG_FUNCTIONS(QUORVANE_FFMPEG_FORWARD)
#undef QUORVANE_FFMPEG_FORWARD
}
