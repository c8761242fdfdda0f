// The process-wide cache of five decoded pictures in front of the image
// decoders, keyed by the path exactly as given and by the file's stamp
// (modification time in nanoseconds and size): an unchanged file is decoded
// once while the file watcher is enabled.
//
// Replacement is deliberately simple: free entries in index order, then
// always entry 0. An entry whose file has changed stays in its slot until
// it is overwritten.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct CFileStamp {
    int64_t modified = 0; // nanoseconds since the epoch
    int64_t size = 0;
    bool valid = false;
    bool operator==(const CFileStamp&) const = default;
};

// The stamp of the file at path; not valid when its status cannot be read.
CFileStamp GetFileStamp(const std::string& path);

struct CImageCacheEntry {
    CFileStamp fileTime;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::string path; // empty: a free entry
    std::unique_ptr<uint32_t[]> pixels;
};

class CImageCache {
public:
    static constexpr int kEntryCount = 5;

    // The first entry (0 to 4) whose path equals the given one byte for byte
    // and whose stamp equals the file's present one; -1 when none, or when
    // the file's status cannot be read.
    int Find(const std::string& path) const;
    // 0, 0, width and height of the entry; 0 when the file is not cached.
    int GetInfo(const std::string& path, int& x, int& y, int& width, int& height) const;
    // Registers the path with the file watcher for the main window's
    // receiver, then copies the cached pixels. 0 when the file is not cached
    // or the entry's size is not width x height.
    int ReadPixels(const std::string& path, uint32_t* pixels, int width, int height);
    // Keeps a copy in the first free entry, or in entry 0 when all are used.
    void Store(const std::string& path, const uint32_t* pixels, int width, int height);

    // The path an entry holds ("" when free).
    std::string EntryPath(int index) const;

private:
    int FindLocked(const std::string& path) const;

    mutable std::mutex m_lock;
    CImageCacheEntry m_entries[kEntryCount];
};

// The single cache, made on first use.
CImageCache& GetImageCache();
