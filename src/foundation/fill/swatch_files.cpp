/*
 * Turns swatch lists and the material record into bytes and back, moves whole files between memory
 * and disk, and supplies the starting palette and the thumbnail size. The Store and Read functions
 * work on memory files, while ReadWholeFile and WriteWholeFile know nothing of the format, so a
 * caller joins the two halves. Both readers decode into a local object and hand it over only after
 * the last check, so a refused file leaves the caller's data untouched.
 */
#include "foundation/fill/swatch_files.h"

#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/colour.h"

#include <cerrno>
#include <cstring>

const char* const kColourSwatchFile = "Color.dat";
const char* const kGradientSwatchFile = "VaryColor.dat";
const char* const kImageSwatchFile = "ImageTexture.dat";
const char* const kMaterialFile = "Material.dat";

namespace {

// An image path longer than this is damage, not a file name.
constexpr size_t kMaxPathBytes = 32768;

// Always returns false, so that a reader can set the message and give up in one statement.
bool Refuse(const CArchive& ar, const char* what, std::string& error) {
    error = std::string(what) + ": " + ar.Error();
    return false;
}

bool EndsExactly(const CArchive& ar, const char* what, std::string& error) {
    if (ar.BytesLeft() == 0)
        return true;
    error =
        std::string(what) + ": " + std::to_string(ar.BytesLeft()) + " bytes after the last record";
    return false;
}

} // namespace

std::vector<uint8_t> StoreSwatchList(const std::vector<CFillStyle>& swatches) {
    // The stream carries no version number, so writer and reader must put the same version in
    // force around Serialize, or the fields read would not match those written.
    const CDocumentVersionScope version(kProgramDocumentVersion);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << int32_t(swatches.size());
    for (const CFillStyle& swatch : swatches) {
        // Serialize serves both directions and takes no const fill.
        CFillStyle copy(swatch);
        copy.Serialize(ar);
    }
    return file.Detach();
}

bool ReadSwatchList(const uint8_t* data, size_t size, std::vector<CFillStyle>& swatches,
                    std::string& error) {
    const CDocumentVersionScope version(kProgramDocumentVersion);
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    int32_t count = 0;
    ar >> count;
    if (ar.IsBad())
        return Refuse(ar, "swatch count", error);
    // Has to come before the vector is sized from count, which is still an unverified number from
    // the file. At 21 bytes or more per record, 210 remaining bytes cannot hold more than 10
    // swatches.
    if (!ar.CheckCount(count, kMinFillRecordBytes, "swatches"))
        return Refuse(ar, "swatch count", error);
    std::vector<CFillStyle> read(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        read[size_t(i)].Serialize(ar);
        if (ar.IsBad()) {
            error =
                "swatch " + std::to_string(i) + " of " + std::to_string(count) + ": " + ar.Error();
            return false;
        }
        // The archive accepts any integer as a kind, so the range is tested here, before the
        // record can reach the caller.
        if (read[size_t(i)].kind < 0 || read[size_t(i)].kind > 2) {
            error = "swatch " + std::to_string(i) + ": fill kind " +
                    std::to_string(read[size_t(i)].kind) + ", expected 0 to 2";
            return false;
        }
    }
    if (!EndsExactly(ar, "swatch list", error))
        return false;
    swatches = std::move(read);
    return true;
}

std::vector<uint8_t> StoreMaterialRecord(const CMaterialRecord& record) {
    const CDocumentVersionScope version(kProgramDocumentVersion);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    CFillStyle fill(record.fill);
    fill.Serialize(ar);
    CGradientFill gradient(record.gradient);
    gradient.Serialize(ar);
    // Field order is the format: ReadMaterialRecord must take fill, gradient, colour and path in
    // this same sequence.
    ar << record.fill.colour;
    ar << record.imagePath;
    return file.Detach();
}

bool ReadMaterialRecord(const uint8_t* data, size_t size, CMaterialRecord& record,
                        std::string& error) {
    const CDocumentVersionScope version(kProgramDocumentVersion);
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    CMaterialRecord read;
    read.fill.Serialize(ar);
    if (ar.IsBad())
        return Refuse(ar, "material fill", error);
    if (read.fill.kind < 0 || read.fill.kind > 2) {
        error = "material fill: kind " + std::to_string(read.fill.kind) + ", expected 0 to 2";
        return false;
    }
    read.gradient.Serialize(ar);
    if (ar.IsBad())
        return Refuse(ar, "material gradient", error);
    // Overwrites the colour that came with the fill, so where the two copies in a file differ,
    // this later one wins.
    ar >> read.fill.colour;
    ar.ReadString(read.imagePath, kMaxPathBytes, "material image path");
    if (ar.IsBad())
        return Refuse(ar, "material", error);
    if (!EndsExactly(ar, "material", error))
        return false;
    record = std::move(read);
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    // Cleared first because an empty error is the answer for a file that does not exist; text left
    // from an earlier call would look like a real failure.
    error.clear();
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read)) {
        if (errno != ENOENT)
            error = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> read(size_t(file.GetLength()));
    // An empty file skips the read and succeeds with no bytes; a short read counts as failure and
    // leaves bytes as it was.
    if (!read.empty() && file.Read(read.data(), read.size()) != read.size()) {
        error = path + ": " + std::to_string(file.GetLength()) + " bytes could not be read";
        return false;
    }
    bytes = std::move(read);
    return true;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::AtomicWrite)) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Close is part of the success test, since a write can still fail when the file is finished.
    // The message is built before Abandon, whose own system calls could change errno.
    if (!file.Write(bytes.data(), bytes.size()) || !file.Close()) {
        error = path + ": " + std::strerror(errno);
        file.Abandon();
        return false;
    }
    return true;
}

std::vector<CFillStyle> DefaultColourSwatches() {
    std::vector<CFillStyle> swatches;
    const auto add = [&swatches](uint32_t r, uint32_t g, uint32_t b) {
        CFillStyle fill;
        fill.SetSolidColour(MakeArgb(0xFF, r, g, b));
        swatches.push_back(fill);
    };
    // 3825 is 15 x 255, so the division is exact and the grey falls by 17 each time: 255, 238, and
    // so on down to 0, 16 values in all.
    for (int n = 3825; n >= 0; n -= 255) {
        const uint32_t grey = uint32_t(n / 15);
        add(grey, grey, grey);
    }
    struct CRow {
        float value;
        int steps;
    };
    // Each value has as many saturation rows as steps, 6 + 5 + 4 + 3 = 18 rows of 7 hues, or 126
    // colours. Saturation stops at 1 / steps, since 0 would only repeat a grey. Hue 360 wraps to
    // 0, so a row ends on the colour it began with.
    for (const CRow row : {CRow{1.0f, 6}, CRow{0.75f, 5}, CRow{0.5f, 4}, CRow{0.25f, 3}})
        for (int s = row.steps; s >= 1; --s)
            for (int hue = 0; hue <= 360; hue += 60) {
                float r = 0, g = 0, b = 0;
                HsvToRgb(float(hue % 360), float(s) / float(row.steps), row.value, r, g, b);
                add(uint32_t(r * 255.0f), uint32_t(g * 255.0f), uint32_t(b * 255.0f));
            }
    return swatches;
}

// The column count divides the height too, so the area shows as many rows as columns. A client
// area of 315 x 200 with 5 columns gives cells of 60 x 40; one narrower than the scroll bar gives
// width 0, not a negative one.
CSwatchCell SwatchCellSize(int clientWidth, int clientHeight, int columns) {
    constexpr int kScrollBarPixels = 15;
    if (columns <= 0)
        return {0, 0};
    const int width = (clientWidth - kScrollBarPixels) / columns;
    const int height = clientHeight / columns;
    return {width > 0 ? width : 0, height > 0 ? height : 0};
}

void FuzzSwatchFiles(const uint8_t* data, size_t size) {
    std::string error;
    std::vector<CFillStyle> swatches;
    if (ReadSwatchList(data, size, swatches, error))
        (void)StoreSwatchList(swatches);
    CMaterialRecord record;
    if (ReadMaterialRecord(data, size, record, error))
        (void)StoreMaterialRecord(record);
}
