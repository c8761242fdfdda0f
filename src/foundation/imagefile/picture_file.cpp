/*
 * Takes the size from the file's header first, so that the image is allocated only once that size
 * is accepted, then has the reader fill the image's own pixels.
 */
#include "foundation/imagefile/picture_file.h"

#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/report.h"
#include "foundation/raster/argb_image.h"

#include <string>

bool ReadPictureFile(const std::string& path, CArgbImage& image) {
    CImageFileReader reader;
    int x = 0, y = 0, width = 0, height = 0;
    if (!reader.Open(path) || !reader.GetInfo(x, y, width, height) || width <= 0 || height <= 0 ||
        !FitsPictureBudget(width, height)) {
        std::string detail = reader.GetError();
        // The reader may have no reason to give when only the size was refused, so the detail
        // names it, such as "a.png: size 0 x 5".
        if (detail.empty())
            detail = path + ": size " + std::to_string(width) + " x " + std::to_string(height);
        ReportMessage(path + " could not read!", ReportKind::Warning, detail);
        return false;
    }
    image.Allocate(RECT{0, 0, width, height});
    const int read = reader.ReadPixels(image.Pixels(), width, height);
    reader.Close();
    if (!read) {
        // Drops the pixels allocated above, so a failed read leaves no partly filled picture.
        image.FreePixels();
        ReportMessage(path + " could not load!", ReportKind::Warning, reader.GetError());
        return false;
    }
    return true;
}
