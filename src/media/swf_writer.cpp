/*
 * Writes a SWF movie made of JPEG pictures with an optional MP3 stream, and the HTML page that
 * embeds it. The movie is a header followed by tags: each picture is defined as a bitmap, wrapped
 * in a shape, placed and shown, with the sound for its time span written just before it is shown.
 * The calls must come in order: Open, then SetSoundStream if there is sound, then the pictures,
 * then Finish, which fills in the length and frame count left as zero by Open. RenderSwfMovie runs
 * that sequence for a scene and writes the page last.
 */
#include "media/swf_writer.h"

#include "foundation/imagefile/image_codecs.h"
#include "foundation/io/report.h"
#include "foundation/raster/argb_image.h"
#include "media/byte_order_p.h"
#include "media/frame_driver_p.h"
#include "media/mp3_encoder.h"
#include "media/stopwatch_p.h"
#include "scene/scene_manager.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// SWF measures in twentieths of a pixel, so 550 pixels are written as 11000.
constexpr int kTwipsPerPixel = 20;
constexpr int kSwfVersion = 6;
// Character ids are 16 bits and every frame takes two.
constexpr int kMaxPictures = 32000;

enum SwfTag {
    kTagEnd = 0,
    kTagShowFrame = 1,
    kTagDefineShape = 2,
    kTagSetBackgroundColor = 9,
    kTagSoundStreamHead = 18,
    kTagSoundStreamBlock = 19,
    kTagDefineBitsJpeg2 = 21,
    kTagPlaceObject2 = 26,
};

// SWF's bit fields: most significant bit first, padded to whole bytes.
class CBitWriter {
public:
    // Takes the low count bits of value, highest first: Bits(5, 3) appends 1, 0, 1. Bits gather in
    // m_byte until eight are there.
    void Bits(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = uint8_t(m_byte << 1 | ((value >> i) & 1));
            if (++m_used == 8)
                FlushByte();
        }
    }
    // The cut two's complement value reads back correctly only if count is at least
    // SignedBits(value): -20 in 6 bits is 101100.
    void Signed(int32_t value, int count) { Bits(uint32_t(value), count); }
    void Align() {
        if (m_used > 0) {
            // Moves the bits to the top of the byte and fills the rest with zeros, so a lone 101
            // becomes 10100000.
            m_byte = uint8_t(m_byte << (8 - m_used));
            FlushByte();
        }
    }
    // Safe to call twice in one expression, as the callers do for data and size: once aligned, a
    // second call adds nothing.
    std::vector<uint8_t>& Bytes() {
        Align();
        return m_bytes;
    }

private:
    void FlushByte() {
        m_bytes.push_back(m_byte);
        m_byte = 0;
        m_used = 0;
    }
    std::vector<uint8_t> m_bytes;
    uint8_t m_byte = 0;
    int m_used = 0;
};

// Bits a signed field needs for value.
int SignedBits(int64_t value) {
    // One sign bit plus the bits of the magnitude: 0 needs 1, 11000 needs 14 + 1 = 15, and -11000
    // the same.
    uint64_t magnitude = uint64_t(value < 0 ? -value : value);
    int bits = 1;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// Writes a 5-bit field width, then left, right, top and bottom in that width. A movie of 550 by
// 400 pixels needs 15 bits a field, 65 bits in all, padded to 9 bytes. Finish repeats this sum to
// find the frame count, so the two must change together.
void WriteRect(CBitWriter& bits, int32_t width, int32_t height) {
    const int n = std::max(SignedBits(width), SignedBits(height));
    bits.Bits(uint32_t(n), 5);
    bits.Signed(0, n);
    bits.Signed(width, n);
    bits.Signed(0, n);
    bits.Signed(height, n);
    bits.Align();
}

// The rectangle of the whole movie filled with the bitmap at one pixel per
// bitmap pixel.
std::vector<uint8_t> DefineBitmapShape(uint16_t shapeId, uint16_t bitmapId, int width, int height) {
    const int32_t w = width * kTwipsPerPixel, h = height * kTwipsPerPixel;
    CByteWriter shape;
    shape.U16(shapeId);
    CBitWriter bounds;
    WriteRect(bounds, w, h);
    shape.Bytes(bounds.Bytes().data(), bounds.Bytes().size());
    shape.U8(1);    // one fill style
    shape.U8(0x41); // clipped bitmap
    shape.U16(bitmapId);
    CBitWriter matrix;
    // Shape units are twips, so the bitmap is enlarged 20 times to make one of its pixels cover
    // one movie pixel. As 16.16 fixed point that is 1310720, which takes 22 bits.
    const int32_t scale = kTwipsPerPixel << 16; // 16.16 fixed
    const int scaleBits = SignedBits(scale);
    matrix.Bits(1, 1); // scale
    matrix.Bits(uint32_t(scaleBits), 5);
    matrix.Signed(scale, scaleBits);
    matrix.Signed(scale, scaleBits);
    matrix.Bits(0, 1); // no rotation
    matrix.Bits(0, 5); // no translation
    shape.Bytes(matrix.Bytes().data(), matrix.Bytes().size());
    shape.U8(0); // no line style
    CBitWriter records;
    records.Bits(1, 4); // fill index bits
    records.Bits(0, 4); // line index bits
    // Style change: fill style 1 on the right of the outline, from (0, 0).
    records.Bits(0, 1);
    // Only the flags for fill style 1 and for a move are set. The move comes first, as a 5-bit
    // field width of 1 and two zero offsets, and then the fill index in the single bit announced
    // above.
    records.Bits(0b00101, 5);
    records.Bits(1, 5);
    records.Signed(0, 1);
    records.Signed(0, 1);
    records.Bits(1, 1);
    // Clockwise: right, down, left, up.
    const int32_t edges[4][2] = {{w, 0}, {0, h}, {-w, 0}, {0, -h}};
    for (const auto& edge : edges) {
        const bool vertical = edge[0] == 0;
        const int32_t delta = vertical ? edge[1] : edge[0];
        // The width is stored less two, so it cannot be smaller than two.
        const int n = std::max(2, SignedBits(delta));
        records.Bits(0b11, 2); // edge, straight
        records.Bits(uint32_t(n - 2), 4);
        records.Bits(0, 1); // not general: one axis
        records.Bits(vertical ? 1 : 0, 1);
        records.Signed(delta, n);
    }
    // A style change record without a single flag set is what ends the shape.
    records.Bits(0, 6); // end of shape
    shape.Bytes(records.Bytes().data(), records.Bytes().size());
    // The data is a member of a local, so without the move it would be copied on return.
    return std::move(shape.data);
}

// Each code doubles the rate of the one before; -1 makes SetSoundStream refuse the sound.
int SwfSoundRateCode(int rate) {
    switch (rate) {
    case 5512:
        return 0;
    case 11025:
        return 1;
    case 22050:
        return 2;
    case 44100:
        return 3;
    default:
        return -1;
    }
}

// The layer III frame whose header starts at p, when it is one.
bool ReadMp3Header(const uint8_t* p, size_t left, CMp3Frame& frame) {
    // The first row is for MPEG-1, the second for MPEG-2 and 2.5. The zeros at both ends stand for
    // the free-format and forbidden indexes, which are rejected below.
    static const int kBitrates[2][16] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
    static const int kRates[3] = {44100, 48000, 32000};
    if (left < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    const int version = (p[1] >> 3) & 3; // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    const int layer = (p[1] >> 1) & 3;   // 1 layer III
    const int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3;
    if (version == 1 || layer != 1 || rateIndex == 3)
        return false;
    const bool mpeg1 = version == 3;
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][bitrateIndex];
    if (bitrate == 0)
        return false;
    // The later versions halve and quarter the MPEG-1 rates: 44100 becomes 22050 for MPEG-2 and
    // 11025 for MPEG-2.5.
    frame.sampleRate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    frame.samples = mpeg1 ? 1152 : 576;
    frame.channels = (p[3] >> 6) == 3 ? 1 : 2;
    // The frame's bytes including its header, rounded down, plus the padding bit: 128 kbit/s at
    // 44100 Hz gives 417, or 418 when padded.
    frame.size = size_t((mpeg1 ? 144 : 72) * bitrate * 1000 / frame.sampleRate + ((p[2] >> 1) & 1));
    // A last frame that is cut off counts as no frame, so copying frame.size bytes stays inside
    // the data.
    return frame.size <= left;
}

// True for the frame MP3 encoders put first to carry the stream's length
// ("Xing" or "Info" after the side information): it holds no sound.
bool IsInfoFrame(const uint8_t* data, const CMp3Frame& frame) {
    const bool mpeg1 = frame.samples == 1152;
    const size_t sideInfo =
        mpeg1 ? (frame.channels == 1 ? 17 : 32) : (frame.channels == 1 ? 9 : 17);
    // The tag follows the 4-byte header and the side information, which puts it at byte 36 in an
    // MPEG-1 stereo frame.
    const size_t at = 4 + sideInfo;
    if (frame.size < at + 4)
        return false;
    const uint8_t* tag = data + frame.offset + at;
    return std::memcmp(tag, "Xing", 4) == 0 || std::memcmp(tag, "Info", 4) == 0;
}

} // namespace

bool ParseMp3Frames(const uint8_t* data, size_t size, std::vector<CMp3Frame>& frames,
                    std::string& error) {
    frames.clear();
    size_t offset = 0;
    if (size >= 10 && std::memcmp(data, "ID3", 3) == 0) {
        // The tag's size holds 7 bits in each of four bytes: 00 00 02 01 means 2 * 128 + 1 = 257.
        // The 10-byte header comes on top, and another 10 when the flag for a footer is set.
        const uint32_t tag = uint32_t(data[6] & 0x7F) << 21 | uint32_t(data[7] & 0x7F) << 14 |
                             uint32_t(data[8] & 0x7F) << 7 | uint32_t(data[9] & 0x7F);
        offset = 10 + size_t(tag) + ((data[5] & 0x10) ? 10 : 0);
    }
    CMp3Frame frame;
    // Bytes before the first valid header are skipped. After that the frames must follow one
    // another without a gap, so the first thing that is not a frame, such as a trailing tag, ends
    // the list.
    while (offset < size && !ReadMp3Header(data + offset, size - offset, frame))
        ++offset;
    while (offset < size && ReadMp3Header(data + offset, size - offset, frame)) {
        // The movie has one sound head for the whole stream, and WriteSoundBlock times everything
        // by the first frame's rate.
        if (!frames.empty() &&
            (frame.sampleRate != frames[0].sampleRate || frame.channels != frames[0].channels)) {
            error = "the MP3 stream changes its sample rate or channels";
            return false;
        }
        frame.offset = offset;
        frames.push_back(frame);
        offset += frame.size;
    }
    if (frames.empty()) {
        error = "no MP3 frame in the sound";
        return false;
    }
    return true;
}

// Returns false so that a caller can report the reason and drop the unfinished output in a single
// return statement.
bool CSwfWriter::Fail(std::string why) {
    m_error = m_path + ": " + std::move(why);
    m_file.Discard();
    return false;
}

bool CSwfWriter::Open(const std::string& path, int width, int height, int framesPerSecond) {
    m_path = path;
    m_error.clear();
    if (width < 1 || height < 1 || width > 8191 || height > 8191)
        return Fail("SWF movies are 1 to 8191 pixels wide and high");
    // The rate goes into the upper byte of a 16-bit field, so 255 is the most it can hold; 25 is
    // stored as 6400.
    if (framesPerSecond < 1 || framesPerSecond > 255)
        return Fail("SWF movies play 1 to 255 frames a second");
    m_width = width;
    m_height = height;
    m_rate = framesPerSecond;
    m_frames = 0;
    m_nextId = 1;
    if (!m_file.Create(path, m_error))
        return false;
    CByteWriter header;
    header.Bytes("FWS", 3);
    header.U8(kSwfVersion);
    header.U32(0); // the file's length, filled in at the end
    CBitWriter frame;
    WriteRect(frame, width * kTwipsPerPixel, height * kTwipsPerPixel);
    header.Bytes(frame.Bytes().data(), frame.Bytes().size());
    header.U16(uint16_t(framesPerSecond << 8)); // 8.8 fixed
    header.U16(0);                              // frames, filled in at the end
    if (std::fwrite(header.data.data(), 1, header.data.size(), m_file.File()) != header.data.size())
        return Fail(std::string("write failed: ") + std::strerror(errno));
    // White behind the pictures, as the page shows it.
    return WriteTag(kTagSetBackgroundColor, {0xFF, 0xFF, 0xFF});
}

bool CSwfWriter::WriteTag(int code, const std::vector<uint8_t>& body) {
    // No message is set here, so the reason of an earlier failure is not overwritten.
    if (!m_file.IsOpen())
        return false;
    CByteWriter tag;
    // A short tag keeps its length in the low six bits, with the code above them: the background
    // colour, code 9 with 3 bytes, becomes 579. The value 63 is reserved to say that a 32-bit
    // length follows, so a body of exactly 63 bytes already takes the long form.
    if (body.size() < 0x3F) {
        tag.U16(uint16_t(code << 6 | int(body.size())));
    } else {
        if (body.size() > 0x7FFFFFFF)
            return Fail("a picture too large for a movie");
        tag.U16(uint16_t(code << 6 | 0x3F));
        tag.U32(uint32_t(body.size()));
    }
    tag.Bytes(body.data(), body.size());
    if (std::fwrite(tag.data.data(), 1, tag.data.size(), m_file.File()) != tag.data.size())
        return Fail(std::string("write failed: ") + std::strerror(errno));
    return true;
}

bool CSwfWriter::SetSoundStream(std::vector<uint8_t> mp3, int leadFrames) {
    if (m_frames > 0)
        return Fail("the sound must come before the first frame");
    std::string error;
    if (!ParseMp3Frames(mp3.data(), mp3.size(), m_mp3Frames, error))
        return Fail(error);
    // Played as sound, the info frame would put the whole sound a frame
    // late against the pictures.
    if (m_mp3Frames.size() > 1 && IsInfoFrame(mp3.data(), m_mp3Frames[0]))
        m_mp3Frames.erase(m_mp3Frames.begin());
    // The encoder's lead: without it the sound would play that much after
    // its pictures.
    const size_t lead = std::min(size_t(std::max(0, leadFrames)), m_mp3Frames.size() - 1);
    // The lead is capped at one less than the frame count, so at least one frame is left for the
    // line below, however large leadFrames is.
    m_mp3Frames.erase(m_mp3Frames.begin(), m_mp3Frames.begin() + ptrdiff_t(lead));
    const CMp3Frame& first = m_mp3Frames[0];
    const int code = SwfSoundRateCode(first.sampleRate);
    if (code < 0)
        return Fail("SWF sound plays at 5512, 11025, 22050 or 44100 Hz, not " +
                    std::to_string(first.sampleRate));
    // The frames hold offsets into these bytes, not pointers, so they stay valid after the move.
    m_mp3 = std::move(mp3);
    const uint8_t stereo = first.channels == 2 ? 1 : 0;
    // For 44100 Hz stereo this is 3 << 2 | 2 | 1 = 15, and the stream's own byte below becomes
    // 0x2F with the MP3 code on top.
    const uint8_t format = uint8_t(code << 2 | 1 << 1 | stereo); // 16-bit
    CByteWriter head;
    head.U8(format);
    head.U8(uint8_t(2 << 4 | format)); // MP3
    // The average number of samples a picture lasts: 44100 Hz at 25 pictures a second gives 1764.
    head.U16(uint16_t(first.sampleRate / m_rate));
    head.U16(0); // latency seek
    return WriteTag(kTagSoundStreamHead, head.data);
}

bool CSwfWriter::WriteSoundBlock() {
    if (m_nextMp3 >= m_mp3Frames.size())
        return true;
    const int rate = m_mp3Frames[0].sampleRate;
    // Both ends are worked out from the picture's number instead of adding up a rounded length, so
    // no error builds up: at 44100 Hz and 24 pictures a second the first two end at 1837 and 3675.
    const uint64_t frameStart = uint64_t(m_frames) * uint64_t(rate) / uint64_t(m_rate);
    const uint64_t frameEnd = uint64_t(m_frames + 1) * uint64_t(rate) / uint64_t(m_rate);
    const uint64_t blockStart = m_soundSamples;
    CByteWriter block;
    block.U16(0); // samples, below
    // How far the block's first sample lies from the picture's start. At 44100 Hz and 25 pictures
    // a second, picture 0 takes two MP3 frames, 2304 samples, so the block of picture 1, which
    // starts at 1764, gets 540.
    block.U16(uint16_t(
        int16_t(std::clamp<int64_t>(int64_t(blockStart) - int64_t(frameStart), -32768, 32767))));
    // MP3 frames cannot be split, so the last one taken may run past the picture's end; the next
    // picture then needs less.
    while (m_nextMp3 < m_mp3Frames.size() && m_soundSamples < frameEnd) {
        const CMp3Frame& frame = m_mp3Frames[m_nextMp3++];
        block.Bytes(m_mp3.data() + frame.offset, frame.size);
        m_soundSamples += uint64_t(frame.samples);
    }
    // Happens at high picture rates: at 60 a second and 44100 Hz, the first two pictures take 2304
    // samples, while the third ends at 2205.
    if (m_soundSamples == blockStart)
        return true; // this frame's time is covered by earlier blocks
    WriteLe16(block.data.data(), uint16_t(m_soundSamples - blockStart));
    return WriteTag(kTagSoundStreamBlock, block.data);
}

bool CSwfWriter::ShowFrame() {
    // The sound has to come before the tag that ends the picture, and the count rises only when
    // both are written, because WriteSoundBlock takes its time span from m_frames.
    if (!WriteSoundBlock() || !WriteTag(kTagShowFrame, {}))
        return false;
    ++m_frames;
    return true;
}

bool CSwfWriter::AddJpegFrame(const std::vector<uint8_t>& jpeg) {
    if (!m_file.IsOpen())
        return Fail("the movie is not open");
    if (m_frames >= kMaxPictures)
        return Fail("a movie holds at most " + std::to_string(kMaxPictures) + " pictures");
    // The first picture gets ids 1 and 2, and the 32000th gets 63999 and 64000, still within 16
    // bits.
    const uint16_t bitmapId = m_nextId++, shapeId = m_nextId++;
    CByteWriter bitmap;
    bitmap.U16(bitmapId);
    bitmap.Bytes(jpeg.data(), jpeg.size());
    // Each picture replaces the one before at the same depth, so that the
    // player's display list stays one picture long.
    CByteWriter place;
    place.U8(m_frames == 0 ? 0x06 : 0x07); // character, matrix, move after the first
    place.U16(1);                          // depth
    place.U16(shapeId);
    place.U8(0); // the identity matrix
    // Each tag refers to an id defined by the one before it, so the order is fixed; the first
    // failure skips the rest.
    return WriteTag(kTagDefineBitsJpeg2, bitmap.data) &&
           WriteTag(kTagDefineShape, DefineBitmapShape(shapeId, bitmapId, m_width, m_height)) &&
           WriteTag(kTagPlaceObject2, place.data) && ShowFrame();
}

bool CSwfWriter::Finish() {
    if (!m_file.IsOpen())
        return Fail("the movie is not open");
    // Sound longer than the pictures is played out over extra frames that leave the last picture
    // standing. These count towards the limit checked next, which comes from the 16-bit frame
    // count in the header.
    while (m_nextMp3 < m_mp3Frames.size())
        if (!ShowFrame())
            return false;
    if (m_frames > 0xFFFF)
        return Fail("the movie has more than 65535 frames");
    if (!WriteTag(kTagEnd, {}))
        return false;
    std::FILE* file = m_file.File();
    // Taken after the end tag, so that the length covers the whole file.
    const long length = std::ftell(file);
    uint8_t size[4];
    WriteLe32(size, uint32_t(length));
    bool ok =
        length > 0 && std::fseek(file, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file) == 4;
    // The frame count follows the frame rectangle and the rate.
    const int rectBits = 5 + 4 * std::max(SignedBits(m_width * kTwipsPerPixel),
                                          SignedBits(m_height * kTwipsPerPixel));
    uint8_t frames[2];
    WriteLe16(frames, uint16_t(m_frames));
    // Eight bytes of signature, version and length, the rectangle in whole bytes, and two bytes of
    // rate: for 550 by 400 pixels that is 8 + 9 + 2 = 19.
    ok = ok && std::fseek(file, 8 + (rectBits + 7) / 8 + 2, SEEK_SET) == 0 &&
         std::fwrite(frames, 1, 2, file) == 2;
    if (!ok)
        return Fail(std::string("write failed: ") + std::strerror(errno));
    return m_file.Commit(m_error);
}

// Replaces the last three characters whatever they are, so "clip.swf" gives "clip.htm"; the path
// is expected to end in a three-letter extension.
std::string SwfHtmlPagePath(const std::string& moviePath) {
    return moviePath.size() >= 3 ? moviePath.substr(0, moviePath.size() - 3) + "htm"
                                 : moviePath + ".htm";
}

namespace {

// Text as an attribute value between double quotes.
std::string HtmlAttribute(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// A file name as a relative URL: every byte but letters, digits and "-._~"
// percent-encoded, so that '#', '?', '%', spaces, quotes and non-ASCII names
// still name the file.
std::string UrlPathSegment(const std::string& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url;
    for (const char c : name) {
        // A plain char may be negative, which isalnum does not accept and which would spoil the
        // table index below. The test against 0x80 keeps a locale's accented letters out, so a
        // UTF-8 é becomes %C3%A9.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) && byte < 0x80)
            url += c;
        else if (c == '-' || c == '.' || c == '_' || c == '~')
            url += c;
        else
            url += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
    return url;
}

} // namespace

std::string WriteSwfHtmlPage(const std::string& moviePath, int width, int height,
                             std::string& error) {
    // The page names the movie without its folder, so the two keep working when moved together.
    const size_t slash = moviePath.rfind('/');
    const std::string fileName =
        slash == std::string::npos ? moviePath : moviePath.substr(slash + 1);
    const std::string pagePath = SwfHtmlPagePath(moviePath);
    const std::string name = HtmlAttribute(fileName), url = UrlPathSegment(fileName);
    const std::string pageName = HtmlAttribute(SwfHtmlPagePath(fileName));
    const std::string w = std::to_string(width), h = std::to_string(height);
    const std::string page =
        "<html>\r\n<body>\r\n<p align=\"center\">"
        "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\"\r\n"
        "codebase=\"http://download.macromedia.com/pub/shockwave/cabs/flash/"
        "swflash.cab#version=6,0,40,0\"\r\n"
        "WIDTH=\"" +
        w + "\" HEIGHT=\"" + h + "\" id=\"" + name + "\">\r\n<PARAM NAME=movie VALUE=\"" + url +
        "\">\r\n<PARAM NAME=quality VALUE=best>\r\n<PARAM NAME=bgcolor VALUE=#FFFFFF>\r\n"
        "<EMBED src=\"" +
        url + "\" quality=best bgcolor=#FFFFFF WIDTH=\"" + w + "\" HEIGHT=\"" + h +
        "\"\r\nNAME=\"" + pageName +
        "\" ALIGN=\" \" TYPE=\"application/x-shockwave-flash\"\r\n"
        "PLUGINSPAGE=\"http://www.macromedia.com/go/getflashplayer\"></EMBED>\r\n"
        "</OBJECT>\r\n</p>\r\n</body>\r\n</html>\r\n";
    CTemporaryOutput output;
    if (!output.Create(pagePath, error))
        return {};
    if (std::fwrite(page.data(), 1, page.size(), output.File()) != page.size()) {
        error = pagePath + ": write failed";
        return {};
    }
    return output.Commit(error) ? pagePath : std::string();
}

CExportResult RenderSwfMovie(CSceneManager& scene, const std::string& path,
                             const CSwfSettings& settings, IRenderProgress& progress) {
    CExportResult result;
    result.path = path;
    CFrameRange range;
    // The export writes two files, so both paths are checked before anything is created.
    if (!ResolveRange(scene, settings.frames, range, result) ||
        RefuseProjectInput(scene, path, result) ||
        RefuseProjectInput(scene, SwfHtmlPagePath(path), result))
        return result;
    const POINT size = range.size;
    CSwfWriter movie;
    if (!movie.Open(path, size.x, size.y, ProjectFramesPerSecond(scene))) {
        result.error = movie.GetError();
        return result;
    }
    // A sound that cannot be made into MP3 leaves the movie silent, with a
    // word why.
    const std::string& sound = scene.GetAudioPath();
    // The overload with an error code does not throw; a sound that cannot be found is passed over
    // without a warning.
    std::error_code exists;
    if (!sound.empty() && std::filesystem::exists(sound, exists)) {
        std::string why;
        std::vector<uint8_t> mp3;
        // The sound starts with the first frame.
        int leadFrames = 0;
        // It ends with the last frame; a stop signal is heeded while it is
        // encoded.
        const double rate = ProjectFramesPerSecond(scene);
        // The picture range is turned into seconds: a first picture of 50 at 25 a second starts
        // the sound at 2.0. The count put in leadFrames is what SetSoundStream later drops.
        const std::string mp3Path =
            MakeTempMp3File(sound, settings.bitrate, why, double(range.first) / rate, &leadFrames,
                            double(range.end) / rate, [&] { return progress.IsCancelled(); });
        const bool made = !mp3Path.empty() && ReadImageFile(mp3Path, mp3, why);
        if (!mp3Path.empty())
            std::remove(mp3Path.c_str());
        // Tested before the warning below, so that a stop during encoding is reported as cancelled
        // and not as a sound that failed.
        if (!made && progress.IsCancelled()) {
            result.status = ExportStatus::Cancelled;
            return result;
        }
        // Unlike a failed encoding, this ends the export, because SetSoundStream discards the
        // movie file when it refuses the sound.
        if (made && !movie.SetSoundStream(std::move(mp3), leadFrames)) {
            result.error = movie.GetError();
            return result;
        }
        if (!made)
            ReportMessage(why, ReportKind::Warning);
    }
    const int quality = std::clamp(settings.quality, 1, 100);
    std::vector<uint8_t> jpeg;
    RunFrames(
        scene, range, size.x, size.y, progress, FrameAlpha::OverBlack,
        [&](int, const CArgbImage& image) {
            auto start = std::chrono::steady_clock::now();
            const bool encoded =
                EncodeJpeg(image.Pixels(), size.x, size.y, quality, jpeg, result.error);
            result.times.encode += SecondsSince(start);
            start = std::chrono::steady_clock::now();
            // Skipped when encoding failed, which leaves the encoder's own message in
            // result.error.
            const bool added = encoded && movie.AddJpegFrame(jpeg);
            result.times.write += SecondsSince(start);
            if (encoded && !added)
                result.error = movie.GetError();
            return added;
        },
        result);
    // A picture first read while the frames rendered counts too. The page
    // is written with the finished movie only: a failed or stopped export
    // leaves neither.
    if (result.status == ExportStatus::Done && RefuseProjectInput(scene, path, result))
        return result;
    // Finishing can still fail after all the pictures went in, for instance when a long sound
    // pushes the movie past 65535 frames, so a status of Done has to be taken back.
    if (result.status == ExportStatus::Done && !movie.Finish()) {
        result.status = ExportStatus::Failed;
        result.error = movie.GetError();
    }
    if (result.status == ExportStatus::Done &&
        WriteSwfHtmlPage(path, size.x, size.y, result.error).empty())
        result.status = ExportStatus::Failed;
    return result;
}
