// The icons of Windows program files and libraries (EXE, DLL) and of icon
// files (".ico"): the icon groups a file holds, and the picture of a group
// with its transparency. Program files are read as data: their resource
// tree (icon groups, type 14, naming icons, type 3) is walked with every
// offset and size checked against the file; nothing of them is run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CArgbImage;

// One picture of an icon group as its directory describes it.
struct CIconEntry {
    int width = 0;  // 256 for a stored 0
    int height = 0; // 256 for a stored 0
    int bitCount = 0;
    uint32_t bytes = 0;
    // Where its bytes lie in the file.
    uint64_t offset = 0;
};

// An icon group: its resource name (a number, or a text when isText) and
// its pictures.
struct CIconGroup {
    bool isText = false;
    uint32_t id = 0;
    std::string text;
    std::vector<CIconEntry> entries;
};

// Most icon groups, and pictures in a group, that a file is read with.
// With the names of the groups held to 2^20 characters in all, and every
// directory entry read at most once per use (no name is read but a
// group's, a language directory gives its first entry alone, icons are
// found by number through one sorted index), opening any file costs at
// most its root and icon directories (131,070 entries each) once and
// 4096 x 256 picture lookups.
constexpr size_t kMaxIconGroups = 4096;
constexpr size_t kMaxGroupEntries = 256;

class CIconFile {
public:
    // Reads the icon groups of a program file ("MZ"), or the one group of an
    // icon file. False, with the reason in error and no groups, when the
    // bytes are neither or their directories do not fit the file.
    bool Open(std::vector<uint8_t> bytes, std::string& error);
    bool OpenFile(const std::string& path, std::string& error);

    const std::vector<CIconGroup>& Groups() const { return m_groups; }
    // The picture of the group that suits a 32 x 32 display best (the size
    // nearest to 32, then the most colours), as straight-alpha 0xAARRGGBB
    // pixels: a bitmap's own alpha when it has any, else its mask; PNG
    // pictures keep theirs. Fully transparent pixels are 0. False with the
    // reason when the picture cannot be decoded.
    bool LoadIcon(size_t group, CArgbImage& out, std::string& error) const;
    // The index of that picture in the group's entries; -1 for none.
    static int BestEntry(const CIconGroup& group);

private:
    bool ReadProgram(std::string& error);
    bool ReadIconFile(std::string& error);

    std::vector<uint8_t> m_bytes;
    std::vector<CIconGroup> m_groups;
};

// One icon picture (a bitmap whose height counts its mask, or a PNG) from
// its bytes, with its transparency. False with the reason.
bool DecodeIconPicture(const uint8_t* data, size_t size, CArgbImage& out, std::string& error);

// The fuzz entry: every group of the bytes read and decoded.
void FuzzIconFile(const uint8_t* data, size_t size);
