// Writes 8-bit gray pictures as PNG files (libpng), so that test output can
// be opened in any viewer and judged by ImageMagick.
#pragma once

#include <cstdint>
#include <string>

// False when the file cannot be written.
bool WriteGrayPng(const std::string& path, const uint8_t* pixels, int width, int height);
