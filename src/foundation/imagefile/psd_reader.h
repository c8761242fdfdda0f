// Photoshop files. Reading their merged picture is not built yet: Load
// opens the file, tells a Photoshop file from others by its signature, and
// refuses it with a clear reason.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CPsdReader {
public:
    // 0 on success; -1 the file cannot be opened; -2 not a Photoshop file
    // (no "8BPS" signature); -8 a picture this reader cannot decode.
    int Load(const std::string& path);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Width x height pixels, top row first, after a successful Load.
    const uint32_t* Pixels() const { return m_pixels.get(); }
    const std::string& GetError() const { return m_error; }

private:
    int m_width = -1;
    int m_height = -1;
    std::unique_ptr<uint32_t[]> m_pixels;
    std::string m_error;
};
