// The table of formats holds together: the lookups derived from it can reach
// every row, and every row can do what its fields promise.
#include "foundation/imagefile/image_formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

TEST(ImageFormats, NamesAndExtensionsAreUnique) {
    std::map<std::string, std::string> owner;
    for (const CImageFormat& format : ImageFormats()) {
        EXPECT_EQ(FindImageFormat(format.name), &format) << format.name;
        ASSERT_NE(format.extensions[0], nullptr) << format.name;
        for (const char* ext : format.extensions) {
            if (!ext)
                continue;
            const auto [at, added] = owner.emplace(ext, format.name);
            EXPECT_TRUE(added) << "." << ext << " is claimed by " << at->second << " and "
                               << format.name;
        }
    }
    EXPECT_EQ(FindImageFormat("bitmap"), nullptr);
}

TEST(ImageFormats, EveryRowCanReadWhatItClaims) {
    for (const CImageFormat& format : ImageFormats()) {
        // The reader needs a decoder, or both of its own readers.
        EXPECT_TRUE(format.decode || (format.readInfo && format.readPixels)) << format.name;
        // A fuzz entry and the corpus replay exercise the decoder.
        if (format.fuzz) {
            EXPECT_NE(format.decode, nullptr) << format.name;
        }
        // A row the reader never selects (its endings are not three letters)
        // must be reached through another row's decoder and fuzzed on its own.
        const bool selectable = std::strlen(format.extensions[0]) == 3;
        if (!selectable) {
            EXPECT_EQ(format.write, nullptr) << format.name;
            EXPECT_NE(format.fuzz, nullptr) << format.name;
        }
    }
}

TEST(ImageFormats, PathLookupGoesByTheLastThreeCharactersInAnyCase) {
    const struct {
        const char* path;
        const char* format; // null: none
    } cases[] = {
        {"a.png", "png"},  {"A.PNG", "png"},    {"dir.x/b.Tga", "tga"}, {"pic.wbmp", "bmp"},
        {"x.JPG", "jpeg"}, {"x.jpeg", nullptr}, {"a.tif", "tiff"},      {"a.tiff", nullptr},
        {"a.emf", "wmf"},  {"xpng", "png"},     {"pn", nullptr},        {"", nullptr},
    };
    for (const auto& c : cases) {
        const CImageFormat* found = ImageFormatOfPath(c.path);
        EXPECT_EQ(found ? std::string(found->name) : std::string("none"),
                  c.format ? std::string(c.format) : std::string("none"))
            << c.path;
    }
}

} // namespace
