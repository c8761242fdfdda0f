#include "foundation/imagefile/gif_memory.h"

#include <algorithm>
#include <cstring>

namespace {

int ReadFromMemory(GifFileType* gif, GifByteType* target, int length) {
    auto* source = static_cast<CGifMemorySource*>(gif->UserData);
    const size_t n = std::min(size_t(length < 0 ? 0 : length), source->size - source->position);
    std::memcpy(target, source->data + source->position, n);
    source->position += n;
    return int(n);
}

} // namespace

GifFileType* OpenGifMemory(CGifMemorySource& source, std::string& error) {
    if (source.size < 6 || (std::memcmp(source.data, "GIF87a", 6) != 0 &&
                            std::memcmp(source.data, "GIF89a", 6) != 0)) {
        error = "GIF: the file does not begin with \"GIF87a\" or \"GIF89a\"";
        return nullptr;
    }
    int code = 0;
    GifFileType* gif = DGifOpen(&source, ReadFromMemory, &code);
    if (!gif)
        error = GifFailure(code);
    return gif;
}

std::string GifFailure(int code) {
    const char* text = GifErrorString(code);
    return std::string("GIF: ") + (text ? text : "unknown error " + std::to_string(code));
}
