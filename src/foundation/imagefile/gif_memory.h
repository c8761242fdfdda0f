// GIF bytes held in memory, opened through giflib: what the picture decoder
// and the animation importer share.
#pragma once

#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The bytes giflib reads from, and how far it has read.
struct CGifMemorySource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

// Checks the signature ("GIF87a" or "GIF89a") and opens the bytes; null,
// with the reason in error, when either fails. The source must outlive the
// handle, which DGifCloseFile closes.
GifFileType* OpenGifMemory(CGifMemorySource& source, std::string& error);
// giflib's text for an error code, prefixed "GIF: ".
std::string GifFailure(int code);

// Decodes the picture whose descriptor gif has just read (DGifGetImageDesc):
// its width x height colour indices into indices, rows from the top
// (an interlaced picture's rows put in order), and reads its data to the
// end. A clear code costs no more than any other, so the work follows the
// file's bytes and pixels. False with error ("GIF: ...") when the data is
// damaged or ends before the picture does.
bool ReadGifIndices(GifFileType* gif, uint8_t* indices, std::string& error);
