// JPEG through libjpeg-turbo, decoding straight into 0xAARRGGBB rows (its
// BGRA output is that layout in memory). Errors come back by longjmp: the
// functions that call setjmp hold only trivially destructible locals.
#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_codecs_p.h"

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Coefficients of 2 bytes, 4 components of a budget-sized picture, and room
// for the library's own tables.
constexpr long kMaxJpegWorkingBytes = long(kMaxImagePixels) * 4 * 2 + (long(64) << 20);

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool endedEarly = false;
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings are dropped, except the one that says the data ran out: the
// library then pads the picture with grey, which would hide a truncated file.
void JpegEmitMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        errors->endedEarly = true;
}

void JpegOutputMessage(j_common_ptr) {}

void InstallErrors(JpegErrors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegErrorExit;
    errors.manager.emit_message = JpegEmitMessage;
    errors.manager.output_message = JpegOutputMessage;
}

// Inks of CMYK files; Adobe's files store them inverted.
void CmykRowToArgb(const uint8_t* cmyk, uint32_t* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        out[x] = 0xFF000000u | ((c * k / 255) << 16) | ((m * k / 255) << 8) | (y * k / 255);
    }
}

// The size to decode at: the picture's own when it fits the budget; else,
// for a picture of up to kMaxScaledJpegPixels, the first of a half and a
// quarter of it that fits (a quarter holds any such picture: a sixteenth of
// its pixels, sides of at most 16384), which the library makes while it
// decodes (its reduced inverse transforms), so no full-size row or picture
// is ever held. The notice says so. False with the error set when the
// picture is refused.
bool ChooseDecodedSize(jpeg_decompress_struct& info, CImageDecode& decode) {
    const int64_t width = info.image_width, height = info.image_height;
    // Arithmetic coding can spend less than a bit on a block.
    const bool expands = info.arith_code;
    if (FitsPictureBudget(width, height))
        return decode.SetSize("JPEG", width, height, expands);
    // The limit that refuses it is the photographs', not the pictures'.
    if (width * height > kMaxScaledJpegPixels)
        return decode.RefuseSize(
            "JPEG: size " + std::to_string(width) + "x" + std::to_string(height) +
            " is more than the " + std::to_string(kMaxScaledJpegPixels) +
            " pixels of the largest photograph read scaled down (one of up to " +
            std::to_string(kMaxImagePixels) + " pixels, sides up to " +
            std::to_string(kMaxImageSide) + ", is read whole)");
    if (!decode.CheckSourceBytes("JPEG", width, height, expands, kMaxScaledJpegPixels))
        return false;
    for (const unsigned denominator : {2u, 4u}) {
        info.scale_num = 1;
        info.scale_denom = denominator;
        jpeg_calc_output_dimensions(&info);
        const int64_t outWidth = info.output_width, outHeight = info.output_height;
        if (!FitsPictureBudget(outWidth, outHeight))
            continue;
        if (!decode.SetSize("JPEG", outWidth, outHeight, true))
            return false;
        decode.Note("JPEG: size " + std::to_string(width) + "x" + std::to_string(height) +
                    " is beyond the largest picture read whole (sides up to " +
                    std::to_string(kMaxImageSide) + ", " + std::to_string(kMaxImagePixels) +
                    " pixels); it was scaled down to " + std::to_string(outWidth) + "x" +
                    std::to_string(outHeight));
        return true;
    }
    return decode.SetSize("JPEG", width, height, expands);
}

bool ReadJpeg(jpeg_decompress_struct& info, JpegErrors& errors, const uint8_t* data, size_t size,
              CImageDecode& decode, std::vector<uint8_t>& cmykRow) {
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    // A progressive file keeps every block's coefficients until its last
    // scan: at most those of a budget-sized picture of four components,
    // so that one of a scaled-down picture's size is refused, not allocated.
    info.mem->max_memory_to_use = kMaxJpegWorkingBytes;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!ChooseDecodedSize(info, decode) || !decode.WantsPixels())
        return true;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    if (info.output_width != JDIMENSION(decode.Width()) ||
        info.output_height != JDIMENSION(decode.Height()))
        return decode.Fail("JPEG: output size differs from the header's");
    if (cmyk)
        cmykRow.resize(size_t(decode.Width()) * 4);
    while (info.output_scanline < info.output_height) {
        uint32_t* out = decode.Row(int(info.output_scanline));
        JSAMPROW row = cmyk ? cmykRow.data() : reinterpret_cast<JSAMPROW>(out);
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return decode.Fail("JPEG: the data ended before the last row");
        if (cmyk)
            CmykRowToArgb(cmykRow.data(), out, decode.Width(), info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    return true;
}

struct JpegOutput {
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
};

// The compressed bytes go straight to the file, 64 KiB at a time. A write
// that fails stops the compression; the file's reason is the error.
struct JpegFileDestination {
    jpeg_destination_mgr manager{};
    const std::string* path = nullptr;
    CDiskFile* file = nullptr;
    std::string error;
    bool failed = false;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(size_t(1) << 16);
};

JpegFileDestination& DestinationOf(j_compress_ptr info) {
    return *reinterpret_cast<JpegFileDestination*>(info->dest);
}

void StartFileOutput(j_compress_ptr info) {
    JpegFileDestination& d = DestinationOf(info);
    d.manager.next_output_byte = d.buffer.data();
    d.manager.free_in_buffer = d.buffer.size();
}

void WriteOut(j_compress_ptr info, size_t bytes) {
    JpegFileDestination& d = DestinationOf(info);
    if (!WriteImageBytes(*d.path, *d.file, d.buffer.data(), bytes, d.error)) {
        d.failed = true;
        ERREXIT(info, JERR_FILE_WRITE);
    }
    StartFileOutput(info);
}

boolean EmptyFileOutput(j_compress_ptr info) {
    WriteOut(info, DestinationOf(info).buffer.size());
    return TRUE;
}

void EndFileOutput(j_compress_ptr info) {
    JpegFileDestination& d = DestinationOf(info);
    WriteOut(info, d.buffer.size() - d.manager.free_in_buffer);
}

// Compresses the rows into the destination (null: into memory, output).
// False with the reason in errors, or with rowsFailed when the rows could
// not be had.
bool WriteJpeg(jpeg_compress_struct& info, JpegErrors& errors, JpegOutput& output,
               jpeg_destination_mgr* destination, CPictureRows& rows, int width, int height,
               int quality, bool& rowsFailed) {
    if (setjmp(errors.jump))
        return false;
    jpeg_create_compress(&info);
    if (destination)
        info.dest = destination;
    else
        jpeg_mem_dest(&info, &output.bytes, &output.size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    CRowCursor cursor(rows, width, height, CRowCursor::Direction::Down);
    while (info.next_scanline < info.image_height) {
        const uint32_t* pixels = cursor.Row(int(info.next_scanline));
        if (!pixels) {
            rowsFailed = true;
            return false;
        }
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(pixels));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, CImageDecode& decode) {
    if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
        return decode.Fail("JPEG: the file does not begin with a start-of-image marker (FF D8 FF)");
    jpeg_decompress_struct info{};
    JpegErrors errors;
    InstallErrors(errors);
    info.err = &errors.manager;
    std::vector<uint8_t> cmykRow;
    const bool ok = ReadJpeg(info, errors, data, size, decode, cmykRow);
    const std::string pictureSize =
        std::to_string(info.image_width) + "x" + std::to_string(info.image_height);
    jpeg_destroy_decompress(&info);
    if (!ok && errors.manager.msg_code == JERR_NO_BACKING_STORE)
        return decode.Fail("JPEG: the progressive picture of " + pictureSize + " needs more than " +
                           std::to_string(kMaxJpegWorkingBytes >> 20) + " MiB to decode");
    if (!ok)
        return decode.Fail(std::string("JPEG: ") + errors.message);
    if (errors.endedEarly)
        return decode.Fail("JPEG: the file ends before the picture's last row (" +
                           std::to_string(size) + " bytes)");
    return decode.Error().empty();
}

bool EncodeJpeg(const uint32_t* pixels, int width, int height, int quality,
                std::vector<uint8_t>& out, std::string& error) {
    if (!CheckEncodeSize("JPEG", width, height, error))
        return false;
    jpeg_compress_struct info{};
    JpegErrors errors;
    InstallErrors(errors);
    info.err = &errors.manager;
    JpegOutput output;
    CWholePictureRows rows(pixels, width, height);
    bool rowsFailed = false;
    const bool ok = WriteJpeg(info, errors, output, nullptr, rows, width, height,
                              std::clamp(quality, 0, 100), rowsFailed);
    jpeg_destroy_compress(&info);
    if (ok)
        out.assign(output.bytes, output.bytes + output.size);
    std::free(output.bytes);
    if (!ok)
        error = std::string("JPEG: ") + errors.message;
    return ok;
}

int SaveJpegFile(const std::string& path, const CImageToWrite& picture, std::string& error) {
    if (!CheckEncodeSize("JPEG", picture.width, picture.height, error)) {
        error = path + ": " + error;
        return 0;
    }
    CWholePictureRows whole(picture.pixels, picture.width, picture.height);
    CPictureRows& rows = picture.rows ? *picture.rows : whole;
    CDiskFile file;
    if (!OpenImageFile(path, file, error))
        return 0;
    JpegFileDestination destination;
    destination.manager.init_destination = StartFileOutput;
    destination.manager.empty_output_buffer = EmptyFileOutput;
    destination.manager.term_destination = EndFileOutput;
    destination.path = &path;
    destination.file = &file;
    jpeg_compress_struct info{};
    JpegErrors errors;
    InstallErrors(errors);
    info.err = &errors.manager;
    JpegOutput unused;
    bool rowsFailed = false;
    const bool ok = WriteJpeg(info, errors, unused, &destination.manager, rows, picture.width,
                              picture.height, std::clamp(picture.quality, 0, 100), rowsFailed);
    jpeg_destroy_compress(&info);
    if (!ok) {
        file.Abandon();
        error = destination.failed ? destination.error
                : rowsFailed       ? path + ": " + rows.Error()
                                   : path + ": JPEG: " + errors.message;
        return 0;
    }
    return CloseImageFile(path, file, error) ? 1 : 0;
}

void FuzzJpeg(const uint8_t* data, size_t size) {
    FuzzDecoder(DecodeJpeg, data, size);
}
