/*
 * Finds the icons in a Windows program file or a plain icon file held in memory and decodes one
 * picture of a chosen group. CIconFile::Open picks the reader by the first two bytes; both readers
 * fill the same list of groups, whose entries hold absolute offsets into the bytes CIconFile
 * keeps. For programs, CProgramReader goes from the headers to the section table, then down the
 * resource tree by type, name and language. LoadIcon later chooses an entry and decodes straight
 * from those bytes, so the offsets must be checked while reading. The first failure's reason
 * travels in the caller's error string.
 */
#include "foundation/imagefile/pe_icons.h"

#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_codecs_p.h"
#include "foundation/raster/argb_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

namespace {

// Windows' resource type numbers: 3 holds single icon pictures, 14 the group directories that name
// those pictures by number.
constexpr uint32_t kTypeIcon = 3;
constexpr uint32_t kTypeGroupIcon = 14;
// The flag of both fields of a resource directory entry; the 31 bits below it are then an offset
// from the resource root.
constexpr uint32_t kHighBit = 0x80000000u;
// The largest icon picture: 256 x 256.
constexpr int kMaxIconSide = 256;

// Little-endian reads at offsets of a byte block, each checked against its
// end; the first failure is kept as the reason.
class CByteView {
public:
    // Only a pointer to the bytes and a reference to the string are kept: both must outlive the
    // view, and the vector must not be resized meanwhile. A text already in the string counts as
    // the first failure and stays.
    CByteView(const std::vector<uint8_t>& bytes, std::string& error)
        : m_data(bytes.data()), m_size(bytes.size()), m_error(error) {}

    // Compares by subtraction, because offset + length could wrap around. With 100 bytes, offset
    // 90 and length 20 fail since 20 > 10; a length of 0 at offset 100 passes.
    bool Has(uint64_t offset, uint64_t length, const char* what) {
        if (offset <= m_size && length <= m_size - offset)
            return true;
        return Fail(std::string(what) + ": " + std::to_string(length) + " bytes at offset " +
                    std::to_string(offset) + " lie past the end of the " + std::to_string(m_size) +
                    "-byte file");
    }
    // On failure v keeps its old value. Callers that have already checked the range therefore
    // ignore the result, and the others start from 0.
    bool U16(uint64_t offset, uint32_t& v, const char* what) {
        if (!Has(offset, 2, what))
            return false;
        v = uint32_t(m_data[offset]) | uint32_t(m_data[offset + 1]) << 8;
        return true;
    }
    bool U32(uint64_t offset, uint32_t& v, const char* what) {
        if (!Has(offset, 4, what))
            return false;
        v = uint32_t(m_data[offset]) | uint32_t(m_data[offset + 1]) << 8 |
            uint32_t(m_data[offset + 2]) << 16 | uint32_t(m_data[offset + 3]) << 24;
        return true;
    }
    // Unchecked: the caller must have proved the offset with Has or with a bound at least as
    // tight.
    uint8_t Byte(uint64_t offset) const { return m_data[offset]; }
    // Returns false so that callers can return it directly. The first reason wins, so a general
    // message from an outer caller does not replace the exact one from a failed read.
    bool Fail(std::string why) {
        if (m_error.empty())
            m_error = std::move(why);
        return false;
    }
    size_t Size() const { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    std::string& m_error;
};

// Maps a range of the loaded image (virtual) to a range of the file (raw). The two sizes may
// differ, which ToFile has to allow for.
struct CSection {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawOffset;
};

// A resource directory: where its entries start within the resource
// section and how many it holds. Entries are read one at a time where they
// are used: a directory of 131,070 entries costs nothing until walked, and
// no entry's name is read unless the entry is an icon group.
struct CDirectory {
    // Offset of the 16-byte directory header; the 8-byte entries begin right after it.
    uint32_t at = 0;
    uint32_t count = 0;
};

// One directory entry: its name field (a number, or with the high bit the
// offset of a text) and where it leads (a subdirectory with the high bit,
// else a data entry) within the resource section.
struct CDirEntry {
    uint32_t name = 0;
    uint32_t target = 0;

    bool IsText() const { return (name & kHighBit) != 0; }
    bool IsDirectory() const { return (target & kHighBit) != 0; }
    uint32_t Offset() const { return target & ~kHighBit; }
};

// Most characters of icon-group names read from one file, all groups
// together. Real names run to a few dozen characters; without the bound
// 4096 groups sharing one name of 65,535 characters would cost 256 million.
constexpr uint64_t kMaxNameCharacters = uint64_t(1) << 20;

// Serves a single Read: sections and the count of name characters only grow. Read must fill
// m_sections before ToFile is of use, and must set m_resources and m_resourceSize before a
// directory, name or leaf is read.
class CProgramReader {
public:
    CProgramReader(const std::vector<uint8_t>& bytes, std::string& error) : m_in(bytes, error) {}

    bool Read(std::vector<CIconGroup>& groups);

private:
    // The file offset of an address of the loaded image; false when no
    // section holds it with length bytes in the file.
    bool ToFile(uint32_t rva, uint64_t length, uint64_t& offset, const char* what);
    // The directory's header at the offset, its entries checked to lie in
    // the resource section; none is read.
    bool ReadDirectory(uint32_t at, CDirectory& directory, const char* what);
    CDirEntry Entry(const CDirectory& directory, uint32_t index);
    bool ReadName(uint32_t at, std::string& text);
    // The data of the first language of a name: its file offset and size.
    // Only that language's entry is read, however many the directory holds.
    bool LeafData(const CDirEntry& name, uint64_t& offset, uint32_t& size, const char* what);

    CByteView m_in;
    std::vector<CSection> m_sections;
    uint64_t m_resources = 0;    // file offset of the resource section's root
    uint64_t m_resourceSize = 0; // bytes of it in the file
    // Running total over the names of all groups; it stays within kMaxNameCharacters, so the
    // subtraction in ReadName cannot wrap.
    uint64_t m_nameCharacters = 0;
};

// The first section that holds the address decides. With a section at address 0x1000 stored at
// file offset 0x400, address 0x1010 becomes offset 0x410.
bool CProgramReader::ToFile(uint32_t rva, uint64_t length, uint64_t& offset, const char* what) {
    for (const CSection& s : m_sections) {
        // The larger size is used so that an address in a section's unstored tail is still matched
        // to it and refused for that reason, not as lying in no section.
        const uint64_t extent = std::max(s.virtualSize, s.rawSize);
        if (rva < s.virtualAddress || uint64_t(rva) - s.virtualAddress >= extent)
            continue;
        const uint64_t inSection = uint64_t(rva) - s.virtualAddress;
        // The first test keeps the unsigned subtraction in the second from wrapping.
        if (inSection > s.rawSize || length > s.rawSize - inSection)
            return m_in.Fail(std::string(what) + ": " + std::to_string(length) +
                             " bytes at address " + std::to_string(rva) +
                             " run past the section's " + std::to_string(s.rawSize) +
                             " stored bytes");
        // The section header may promise more than the file has, so the resulting range is checked
        // against the file too.
        offset = uint64_t(s.rawOffset) + inSection;
        return m_in.Has(offset, length, what);
    }
    return m_in.Fail(std::string(what) + ": address " + std::to_string(rva) +
                     " lies in no section of the file");
}

// A name is a 16-bit count followed by that many 16-bit characters, with no terminator.
bool CProgramReader::ReadName(uint32_t at, std::string& text) {
    uint32_t length = 0;
    if (uint64_t(at) + 2 > m_resourceSize)
        return m_in.Fail("resource name: offset " + std::to_string(at) +
                         " lies outside the resource section");
    if (!m_in.U16(m_resources + at, length, "resource name"))
        return false;
    if (uint64_t(at) + 2 + uint64_t(length) * 2 > m_resourceSize)
        return m_in.Fail("resource name: " + std::to_string(length) +
                         " characters run past the resource section");
    // Charged against the whole file's budget before memory is reserved or a character is read.
    if (length > kMaxNameCharacters - m_nameCharacters)
        return m_in.Fail("icon group names: a name of " + std::to_string(length) +
                         " characters after " + std::to_string(m_nameCharacters) + " passes the " +
                         std::to_string(kMaxNameCharacters) + " characters a file is read with");
    m_nameCharacters += length;
    text.clear();
    text.reserve(length);
    // The section bound above covers these bytes, and the section ends within the file, so the
    // unchecked Byte reads below stay inside.
    const uint64_t first = m_resources + at + 2;
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t c = uint32_t(m_in.Byte(first + uint64_t(i) * 2)) |
                           uint32_t(m_in.Byte(first + uint64_t(i) * 2 + 1)) << 8;
        // Names are plain text; anything past ASCII is kept as '?'.
        text.push_back(c < 0x80 ? char(c) : '?');
    }
    return true;
}

// The header ends in two 16-bit counts, of named and of numbered entries, which are added. Two
// named and three numbered entries need 16 + 5 * 8 = 56 bytes from the start of the directory.
bool CProgramReader::ReadDirectory(uint32_t at, CDirectory& directory, const char* what) {
    if (uint64_t(at) + 16 > m_resourceSize)
        return m_in.Fail(std::string(what) + ": directory at offset " + std::to_string(at) +
                         " lies outside the " + std::to_string(m_resourceSize) +
                         "-byte resource section");
    uint32_t named = 0, numbered = 0;
    m_in.U16(m_resources + at + 12, named, what);
    m_in.U16(m_resources + at + 14, numbered, what);
    const uint64_t count = uint64_t(named) + numbered;
    if (uint64_t(at) + 16 + count * 8 > m_resourceSize)
        return m_in.Fail(std::string(what) + ": " + std::to_string(count) +
                         " entries run past the resource section");
    directory.at = at;
    directory.count = uint32_t(count);
    return true;
}

// The index must be below directory.count; it is not checked here.
CDirEntry CProgramReader::Entry(const CDirectory& directory, uint32_t index) {
    // ReadDirectory checked that every entry lies in the section.
    const uint64_t e = m_resources + directory.at + 16 + uint64_t(index) * 8;
    CDirEntry entry;
    m_in.U32(e, entry.name, "resource directory");
    m_in.U32(e + 4, entry.target, "resource directory");
    return entry;
}

// Takes an entry of the name level, steps into its language directory and from there to the
// 16-byte data entry, whose first two fields are the address and size of the data.
bool CProgramReader::LeafData(const CDirEntry& name, uint64_t& offset, uint32_t& size,
                              const char* what) {
    if (!name.IsDirectory())
        return m_in.Fail(std::string(what) + ": the name leads to no language directory");
    CDirectory languages;
    if (!ReadDirectory(name.Offset(), languages, what))
        return false;
    if (languages.count == 0)
        return m_in.Fail(std::string(what) + ": no language holds the resource");
    // A language entry has to be a leaf: one that leads to a further directory is refused below.
    const CDirEntry language = Entry(languages, 0);
    if (language.IsDirectory() || uint64_t(language.Offset()) + 16 > m_resourceSize)
        return m_in.Fail(std::string(what) + ": data entry at offset " +
                         std::to_string(language.Offset()) + " lies outside the resource section");
    uint32_t rva = 0;
    m_in.U32(m_resources + language.Offset(), rva, what);
    m_in.U32(m_resources + language.Offset() + 4, size, what);
    // Unlike the tree's other offsets, a data entry's address counts from the loaded image, so it
    // goes through the section table and not through m_resources.
    return ToFile(rva, size, offset, what);
}

// A program without resources or icon groups succeeds with an empty list. On failure the groups
// read so far may remain in the list; CIconFile::Open drops them.
bool CProgramReader::Read(std::vector<CIconGroup>& groups) {
    uint32_t signature = 0, peOffset = 0;
    if (!m_in.U16(0, signature, "DOS header") || signature != 0x5A4D)
        return m_in.Fail("not a program file: no \"MZ\" at its start");
    if (!m_in.U32(0x3C, peOffset, "DOS header"))
        return false;
    uint32_t pe = 0;
    if (!m_in.U32(peOffset, pe, "PE header") || pe != 0x4550)
        return m_in.Fail("PE header: no \"PE\" signature at offset " + std::to_string(peOffset));
    // The COFF header follows the 4-byte signature and is 20 bytes long; the optional header comes
    // straight after it.
    const uint64_t coff = uint64_t(peOffset) + 4;
    uint32_t sectionCount = 0, optionalSize = 0, magic = 0;
    if (!m_in.U16(coff + 2, sectionCount, "COFF header") ||
        !m_in.U16(coff + 16, optionalSize, "COFF header") ||
        !m_in.U16(coff + 20, magic, "optional header"))
        return false;
    const uint64_t optional = coff + 20;
    uint64_t directories = 0, countField = 0;
    // The two forms differ in the width of some fields, which moves the directory count and the
    // table behind it by 16 bytes.
    if (magic == 0x10B) {
        countField = 92, directories = 96;
    } else if (magic == 0x20B) {
        countField = 108, directories = 112;
    } else {
        return m_in.Fail("optional header: magic " + std::to_string(magic) +
                         ", expected 267 (PE32) or 523 (PE32+)");
    }
    uint32_t directoryCount = 0, resourceRva = 0, resourceSize = 0;
    if (!m_in.U32(optional + countField, directoryCount, "optional header"))
        return false;
    // Resources are the third directory, 8 bytes each, so three must be both counted and present.
    // For PE32 that takes an optional header of at least 96 + 24 = 120 bytes.
    if (directoryCount < 3 || directories + 3 * 8 > optionalSize) {
        groups.clear();
        return true; // no resource directory: no icons
    }
    if (!m_in.U32(optional + directories + 16, resourceRva, "resource directory") ||
        !m_in.U32(optional + directories + 20, resourceSize, "resource directory"))
        return false;
    // The section table begins where the optional header's stated size ends, whatever that header
    // holds.
    const uint64_t sectionTable = optional + optionalSize;
    // Checking the whole table once, at 40 bytes a section, is what lets the loop ignore the
    // results of its reads.
    if (!m_in.Has(sectionTable, uint64_t(sectionCount) * 40, "section table"))
        return false;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint64_t s = sectionTable + uint64_t(i) * 40;
        CSection section{};
        m_in.U32(s + 8, section.virtualSize, "section table");
        m_in.U32(s + 12, section.virtualAddress, "section table");
        m_in.U32(s + 16, section.rawSize, "section table");
        m_in.U32(s + 20, section.rawOffset, "section table");
        m_sections.push_back(section);
    }
    if (resourceRva == 0 || resourceSize == 0) {
        groups.clear();
        return true;
    }
    // The resource tree's offsets count from its root; only the part of the
    // section that lies in the file can be read.
    uint64_t root = 0;
    // Sixteen bytes are the root directory's own header, the least a tree can have.
    if (!ToFile(resourceRva, 16, root, "resource directory"))
        return false;
    m_resources = root;
    m_resourceSize = m_in.Size() - root;
    // Cuts the tree off where its section's stored bytes end. With 0x400 stored bytes and the root
    // 0x100 into the section, 0x300 remain. The size from the header's directory is tested only
    // for zero and does not bound anything.
    for (const CSection& s : m_sections) {
        if (resourceRva >= s.virtualAddress &&
            uint64_t(resourceRva) - s.virtualAddress < std::max(s.virtualSize, s.rawSize))
            m_resourceSize = std::min<uint64_t>(
                m_resourceSize, s.rawSize - (uint64_t(resourceRva) - s.virtualAddress));
    }

    // Types are numbers: a named type is none of the two looked for, and its
    // name is not read.
    CDirectory types;
    if (!ReadDirectory(0, types, "resource types"))
        return false;
    std::optional<CDirEntry> iconType, groupType;
    for (uint32_t i = 0; i < types.count; ++i) {
        const CDirEntry t = Entry(types, i);
        if (t.IsText() || !t.IsDirectory())
            continue;
        // Should a type number occur twice, the later directory replaces the earlier.
        if (t.name == kTypeIcon)
            iconType = t;
        if (t.name == kTypeGroupIcon)
            groupType = t;
    }
    groups.clear();
    if (!groupType)
        return true;
    CDirectory groupNames;
    if (!ReadDirectory(groupType->Offset(), groupNames, "icon groups"))
        return false;
    // Tested before the list is reserved, so a false count costs no memory.
    if (groupNames.count > kMaxIconGroups)
        return m_in.Fail("icon groups: " + std::to_string(groupNames.count) + " exceed the " +
                         std::to_string(kMaxIconGroups) + " a file is read with");
    // The icons by number, looked up by binary search: a group names its
    // pictures by icon number. Of two icons of one number the later counts.
    std::vector<std::pair<uint32_t, CDirEntry>> icons;
    if (iconType) {
        CDirectory iconNames;
        if (!ReadDirectory(iconType->Offset(), iconNames, "icon resources"))
            return false;
        icons.reserve(iconNames.count);
        for (uint32_t i = 0; i < iconNames.count; ++i) {
            const CDirEntry icon = Entry(iconNames, i);
            // Groups refer to pictures by a 16-bit number, so an icon with a text name can never
            // be asked for.
            if (!icon.IsText())
                icons.emplace_back(icon.name, icon);
        }
        // The sort must be stable: equal numbers keep their file order, and findIcon relies on
        // that to return the later one.
        std::stable_sort(icons.begin(), icons.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    const auto findIcon = [&icons](uint32_t id) -> const CDirEntry* {
        // With numbers 1, 2, 2, 5, a search for 2 stops at 5 and steps back to the second 2; a
        // search for 3 also steps back to 2, which differs, and gives null. The pointer stays good
        // because icons does not change any more.
        auto after = std::upper_bound(icons.begin(), icons.end(), id,
                                      [](uint32_t v, const auto& icon) { return v < icon.first; });
        if (after == icons.begin() || std::prev(after)->first != id)
            return nullptr;
        return &std::prev(after)->second;
    };
    groups.reserve(groupNames.count);
    for (uint32_t g = 0; g < groupNames.count; ++g) {
        const CDirEntry name = Entry(groupNames, g);
        uint64_t at = 0;
        uint32_t size = 0;
        if (!LeafData(name, at, size, "icon group"))
            return false;
        uint32_t reserved = 0, type = 0, count = 0;
        // These reads come before the size test; a block under 6 bytes is refused just below
        // whatever they gave.
        m_in.U16(at, reserved, "icon group");
        m_in.U16(at + 2, type, "icon group");
        m_in.U16(at + 4, count, "icon group");
        if (size < 6 || reserved != 0 || type != 1)
            return m_in.Fail("icon group: header (" + std::to_string(reserved) + ", " +
                             std::to_string(type) + ") in " + std::to_string(size) +
                             " bytes, expected (0, 1) in at least 6");
        // Each picture takes 14 bytes after the 6-byte header, so three need 48. Passing this
        // makes the unchecked reads of the entries below valid.
        if (count > kMaxGroupEntries || 6 + uint64_t(count) * 14 > size)
            return m_in.Fail("icon group: " + std::to_string(count) + " pictures do not fit its " +
                             std::to_string(size) + " bytes");
        CIconGroup group;
        group.isText = name.IsText();
        if (group.isText) {
            if (!ReadName(name.name & ~kHighBit, group.text))
                return false;
        } else {
            group.id = name.name;
        }
        group.entries.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t e = at + 6 + uint64_t(i) * 14;
            uint32_t bitCount = 0, iconId = 0;
            m_in.U16(e + 6, bitCount, "icon group");
            m_in.U16(e + 12, iconId, "icon group");
            CIconEntry entry;
            // A side is stored in one byte, so 0 stands for 256.
            entry.width = m_in.Byte(e) ? m_in.Byte(e) : kMaxIconSide;
            entry.height = m_in.Byte(e + 1) ? m_in.Byte(e + 1) : kMaxIconSide;
            entry.bitCount = int(bitCount);
            // The picture is the icon resource of that number.
            const CDirEntry* icon = findIcon(iconId);
            // The group then ends up with fewer entries than its count, perhaps none, which
            // LoadIcon reports. An icon that exists but whose data cannot be located fails the
            // whole file instead.
            if (!icon)
                continue; // a group may name an icon the file lacks
            uint32_t bytes = 0;
            if (!LeafData(*icon, entry.offset, bytes, "icon"))
                return false;
            // The size comes from the icon's own data entry; the group's copy of it is not read.
            entry.bytes = bytes;
            group.entries.push_back(entry);
        }
        groups.push_back(std::move(group));
    }
    return true;
}

// Runs the decoder twice: first without a pixel buffer to learn the size, then into an image
// allocated to it. If the first pass or the size test fails, out is left as it was.
bool DecodeInto(bool (*decoder)(const uint8_t*, size_t, CImageDecode&), const uint8_t* data,
                size_t size, CArgbImage& out, std::string& error) {
    CImageDecode header;
    header.SetSourceBytes(size);
    if (!decoder(data, size, header)) {
        error = header.Error();
        return false;
    }
    // Has to stand before Allocate, so that a header claiming a huge picture is refused before
    // memory is taken for it.
    if (header.Width() > kMaxIconSide || header.Height() > kMaxIconSide) {
        error = "icon: " + std::to_string(header.Width()) + " x " +
                std::to_string(header.Height()) + " pixels exceed 256 x 256";
        return false;
    }
    out.Allocate(RECT{0, 0, header.Width(), header.Height()});
    CImageDecode decode(out.Pixels(), header.Width(), header.Height());
    decode.SetSourceBytes(size);
    if (!decoder(data, size, decode)) {
        error = decode.Error();
        return false;
    }
    return true;
}

// Gives DecodeDib the signature DecodeInto expects, so bitmaps and PNG pictures share the same two
// passes.
bool DecodeIconDib(const uint8_t* data, size_t size, CImageDecode& decode) {
    CImageBytes in(data, size);
    return DecodeDib(in, 0, true, "icon", decode);
}

// The transparency of a bitmap icon: its alpha bytes when it has 32 bits
// and any of them is set, else its 1-bit mask after the colour rows.
bool ApplyIconMask(const uint8_t* data, size_t size, CArgbImage& image, std::string& error) {
    // CByteView reads from a vector, hence the copy; the row loops below still use data itself.
    std::vector<uint8_t> bytes(data, data + size);
    CByteView in(bytes, error);
    uint32_t headerSize = 0, bitCount = 0, coloursUsed = 0, heightField = 0, compression = 0;
    in.U32(0, headerSize, "icon bitmap");
    in.U32(8, heightField, "icon bitmap");
    in.U16(14, bitCount, "icon bitmap");
    // The count of colours used fills bytes 32 to 35, so a shorter header cannot hold it; both
    // values then stay 0.
    if (headerSize >= 36) {
        in.U32(16, compression, "icon bitmap");
        in.U32(32, coloursUsed, "icon bitmap");
    }
    // A 40-byte header of a bit-field bitmap is followed by its three masks.
    const uint64_t masks = headerSize == 40 && compression == 3 ? 12 : 0;
    // The decoded image's height is used, since the height field of an icon's bitmap counts colour
    // and mask rows together. Only the field's sign matters here: negative means the top row comes
    // first.
    const int w = image.Width(), h = image.Height();
    const bool topDown = int32_t(heightField) < 0;
    // Entries take 4 bytes, and a count of 0 means the full set: 4 bits give 16 colours, 64 bytes.
    const uint64_t palette =
        bitCount <= 8 ? uint64_t(coloursUsed ? coloursUsed : 1u << bitCount) * 4 : 0;
    // Rows are padded to whole 4-byte units. For a 32 x 32 icon of 4 bits behind a 40-byte header,
    // the rows start at 40 + 64 = 104 with a stride of 16, the mask starts at 104 + 512 = 616 with
    // a stride of 4, and the data ends at 744.
    const uint64_t colourStride = (uint64_t(w) * bitCount + 31) / 32 * 4;
    const uint64_t pixels = uint64_t(headerSize) + masks + palette;
    const uint64_t mask = pixels + colourStride * uint64_t(h);
    const uint64_t maskStride = (uint64_t(w) + 31) / 32 * 4;
    // If the colour rows run past the end, the mask behind them does too: the check below then
    // returns false, and this first reason is the one kept.
    if (bitCount == 32 && in.Has(pixels, colourStride * uint64_t(h), "icon colour rows")) {
        bool anyAlpha = false;
        for (uint64_t i = 0; i < uint64_t(w) * uint64_t(h) && !anyAlpha; ++i)
            anyAlpha = data[pixels + i * 4 + 3] != 0;
        // With every alpha byte at 0 the picture would vanish entirely, so such a bitmap falls
        // through to its mask. Once alpha is used the mask is not looked at and may be absent.
        if (anyAlpha) {
            for (int r = 0; r < h; ++r) {
                const uint8_t* row = data + pixels + colourStride * uint64_t(r);
                // Bottom-up files store the last row first: with h = 32, file row 0 goes to image
                // row 31.
                uint32_t* target = image.Row(topDown ? r : h - 1 - r);
                for (int x = 0; x < w; ++x) {
                    const uint32_t a = row[4 * x + 3];
                    // A pixel with alpha 0 loses its colour as well; others keep the decoded
                    // colour, not multiplied by alpha.
                    target[x] = a ? (target[x] & 0x00FFFFFFu) | a << 24 : 0;
                }
            }
            return true;
        }
    }
    if (!in.Has(mask, maskStride * uint64_t(h), "icon mask rows"))
        return false;
    for (int r = 0; r < h; ++r) {
        const uint8_t* row = data + mask + maskStride * uint64_t(r);
        uint32_t* target = image.Row(topDown ? r : h - 1 - r);
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel is the highest bit: x = 10 tests 0x20 of byte 1. A set bit clears
            // the pixel; an unset one leaves it as decoded.
            if (row[x / 8] & (0x80 >> (x % 8)))
                target[x] = 0;
        }
    }
    return true;
}

} // namespace

// Icon pictures come in two forms, told apart by the PNG signature; anything else is taken as a
// bitmap without a file header. If the mask fails, out already holds the decoded colours, so its
// content counts only when true is returned.
bool DecodeIconPicture(const uint8_t* data, size_t size, CArgbImage& out, std::string& error) {
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) {
        if (!DecodeInto(DecodePng, data, size, out, error))
            return false;
        // Makes fully transparent pixels plain 0, the same value ApplyIconMask gives them.
        for (size_t i = 0; i < out.PixelCount(); ++i)
            if ((out.Pixels()[i] >> 24) == 0)
                out.Pixels()[i] = 0;
        return true;
    }
    if (!DecodeInto(DecodeIconDib, data, size, out, error))
        return false;
    return ApplyIconMask(data, size, out, error);
}

// The string is cleared first because CByteView would otherwise keep an old reason. The bytes are
// stored before reading, as the entries' offsets refer to m_bytes; after a failure no group is
// left to point into them.
bool CIconFile::Open(std::vector<uint8_t> bytes, std::string& error) {
    error.clear();
    m_bytes = std::move(bytes);
    m_groups.clear();
    const bool ok = m_bytes.size() >= 2 && m_bytes[0] == 'M' && m_bytes[1] == 'Z'
                        ? ReadProgram(error)
                        : ReadIconFile(error);
    if (!ok)
        m_groups.clear();
    return ok;
}

bool CIconFile::OpenFile(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(path, bytes, error))
        return false;
    if (Open(std::move(bytes), error))
        return true;
    // Reasons from Open do not name the file, so the path is added here.
    error = path + ": " + error;
    return false;
}

bool CIconFile::ReadProgram(std::string& error) {
    CProgramReader reader(m_bytes, error);
    return reader.Read(m_groups);
}

// An icon file is a 6-byte header and 16-byte entries that give each picture's offset directly,
// where a program's 14-byte entries give an icon number.
bool CIconFile::ReadIconFile(std::string& error) {
    CByteView in(m_bytes, error);
    uint32_t reserved = 0, type = 0, count = 0;
    if (!in.U16(0, reserved, "icon directory") || !in.U16(2, type, "icon directory") ||
        !in.U16(4, count, "icon directory"))
        return false;
    if (reserved != 0 || type != 1)
        return in.Fail("neither a program file nor an icon file: header (" +
                       std::to_string(reserved) + ", " + std::to_string(type) +
                       "), expected \"MZ\" or (0, 1)");
    if (count == 0 || count > kMaxGroupEntries)
        return in.Fail("icon directory: " + std::to_string(count) + " pictures, expected 1 to " +
                       std::to_string(kMaxGroupEntries));
    if (!in.Has(6, uint64_t(count) * 16, "icon directory"))
        return false;
    CIconGroup group;
    // An icon file has no group names, so its pictures form a single group with a fixed number.
    group.id = 1;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t e = 6 + uint64_t(i) * 16;
        uint32_t bitCount = 0, bytes = 0, offset = 0;
        in.U16(e + 6, bitCount, "icon directory");
        in.U32(e + 8, bytes, "icon directory");
        in.U32(e + 12, offset, "icon directory");
        // LoadIcon forms a pointer from the offset and size without another check, so a picture
        // outside the file has to fail here.
        if (!in.Has(offset, bytes, "icon picture"))
            return false;
        CIconEntry entry;
        entry.width = in.Byte(e) ? in.Byte(e) : kMaxIconSide;
        entry.height = in.Byte(e + 1) ? in.Byte(e + 1) : kMaxIconSide;
        entry.bitCount = int(bitCount);
        entry.bytes = bytes;
        entry.offset = offset;
        group.entries.push_back(entry);
    }
    m_groups.push_back(std::move(group));
    return true;
}

// Picks the width nearest to 32, then the higher bit count; on a full tie the earlier entry stays.
// Widths 16 at 8 bits and 48 at 32 bits are both 16 away, so the 48 wins. Height plays no part,
// and an empty group gives -1.
int CIconFile::BestEntry(const CIconGroup& group) {
    int best = -1;
    for (size_t i = 0; i < group.entries.size(); ++i) {
        const CIconEntry& e = group.entries[i];
        if (best < 0) {
            best = int(i);
            continue;
        }
        const CIconEntry& b = group.entries[size_t(best)];
        const int de = std::abs(e.width - 32), db = std::abs(b.width - 32);
        if (de < db || (de == db && e.bitCount > b.bitCount))
            best = int(i);
    }
    return best;
}

// The group is an index into the list, not the resource's number.
bool CIconFile::LoadIcon(size_t group, CArgbImage& out, std::string& error) const {
    if (group >= m_groups.size()) {
        error = "icon group " + std::to_string(group) + " does not exist";
        return false;
    }
    const int best = BestEntry(m_groups[group]);
    if (best < 0) {
        error = "icon group " + std::to_string(group) + " holds no picture";
        return false;
    }
    const CIconEntry& entry = m_groups[group].entries[size_t(best)];
    return DecodeIconPicture(m_bytes.data() + entry.offset, entry.bytes, out, error);
}

void FuzzIconFile(const uint8_t* data, size_t size) {
    CIconFile file;
    std::string error;
    if (!file.Open(std::vector<uint8_t>(data, data + size), error))
        return;
    // A group that fails to load does not stop the loop, so the remaining groups' pictures are
    // decoded as well.
    for (size_t i = 0; i < file.Groups().size(); ++i) {
        CArgbImage image;
        file.LoadIcon(i, image, error);
    }
}
