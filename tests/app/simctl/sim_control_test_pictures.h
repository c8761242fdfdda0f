// Shared by the simulated-control painter tests: a control picture as a
// QImage, and where the tests keep what they save for a look.
#pragma once

#include "foundation/raster/argb_image.h"

#include <QDir>
#include <QImage>

#include <algorithm>
#include <string>

inline QImage PictureOf(const CArgbImage& pixels) {
    QImage image(pixels.Width(), pixels.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < pixels.Height(); ++y)
        std::copy_n(pixels.Row(y), pixels.Width(), reinterpret_cast<uint32_t*>(image.scanLine(y)));
    return image;
}

inline std::string ArtifactPath(const std::string& name) {
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    std::string path = QUORVANE_TEST_ARTIFACT_DIR;
    path += '/';
    path += name;
    return path;
}
