// PNG files (libpng) of test pictures, so that test output can be opened in
// any viewer and judged by ImageMagick, and stored pictures read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False when the file cannot be written.
bool WriteGrayPng(const std::string& path, const uint8_t* pixels, int width, int height);
// rgba: width x height pixels of R, G, B, A bytes, rows from the top.
bool WriteRgbaPng(const std::string& path, const uint8_t* rgba, int width, int height);
// Any PNG as R, G, B, A bytes, rows from the top; false when it cannot be
// read.
bool ReadRgbaPng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height);
