/*
 * Carries out loads, header reads and saves by looking up the path's row in the format table and
 * calling its functions. A row without its own reader falls back on the shared ones, which are
 * handed its decoder. Each call clears the last error and returns 0 with a new one when no row
 * fits.
 */
#include "foundation/imagefile/image_io.h"

#include "foundation/imagefile/image_formats.h"
#include "foundation/io/ascii_case.h"

namespace {

// "a, b or c" (joiner " or ") or "a, b, c" (joiner ", ").
std::string JoinNames(const std::vector<std::string>& names, const char* lastJoiner) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        // The last joiner goes before the final name only: four names give "TGA, BMP, JPG or PNG",
        // a single name gets none.
        if (i > 0)
            text += i + 1 == names.size() ? lastJoiner : ", ";
        text += names[i];
    }
    return text;
}

std::string UnknownExtension(const std::string& path) {
    std::vector<std::string> read;
    for (const CImageFormat& format : ImageFormats())
        for (const char* ext : format.extensions)
            if (ext && std::char_traits<char>::length(ext) == 3)
                read.push_back(ext);
    return path + ": extension \"" + LowerExtension3(path) + "\" is not one of " +
           JoinNames(read, ", ");
}

std::string NotWritten(const std::string& path) {
    std::vector<std::string> written;
    for (const CImageFormat& format : ImageFormats())
        if (format.write)
            written.push_back(AsciiUpper(format.extensions[0]));
    return path + ": extension \"" + AsciiUpper(LowerExtension3(path)) + "\" is not written (" +
           JoinNames(written, " or ") + ")";
}

} // namespace

int CImageIO::LoadByExtension(const std::string& path, uint32_t* pixels, int width, int height) {
    m_error.clear();
    m_notice.clear();
    const CImageFormat* format = ImageFormatOfPath(path);
    if (!format) {
        m_error = UnknownExtension(path);
        return 0;
    }
    // A row's own pixel reader is given no notice to fill, so m_notice stays empty on this way.
    if (format->readPixels)
        return format->readPixels(path, pixels, width, height, m_error);
    return ReadImagePixels(path, format->decode, pixels, width, height, m_error, &m_notice);
}

int CImageIO::GetInfoByExtension(const std::string& path, ImageFileInfo& info) {
    m_error.clear();
    const CImageFormat* format = ImageFormatOfPath(path);
    if (!format) {
        m_error = UnknownExtension(path);
        return 0;
    }
    if (format->readInfo)
        return format->readInfo(path, info, m_error);
    return ReadImageInfo(path, format->decode, info, m_error);
}

int CImageIO::SaveByExtension(const std::string& path, const CImageToWrite& picture) {
    m_error.clear();
    // Either source will do: a whole buffer in pixels, or rows.
    if (!picture.pixels && !picture.rows) {
        m_error = path + ": no pixels given";
        return 0;
    }
    const CImageFormat* format = ImageFormatOfPath(path);
    // A format that is only read, such as "gif", gets the same message as an unknown extension.
    if (!format || !format->write) {
        m_error = NotWritten(path);
        return 0;
    }
    return format->write(path, picture, m_error);
}
