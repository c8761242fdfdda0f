// Windows and enhanced metafiles: drawing records, not pixels. Linux has no
// renderer for them, so every file is refused with the program's reason.
#include "foundation/imagefile/image_codecs.h"

bool DecodeMetafile(const uint8_t*, size_t, CImageDecode& decode) {
    return decode.Fail("WMF and EMF pictures are not supported on Linux");
}
