/*
 * Answers picture look-ups by comparing the path and the file's present stamp with five slots
 * guarded by one mutex. The public methods take the lock and the look-ups go through FindLocked,
 * which must not lock again because std::mutex is not recursive. Store puts its own copy of the
 * pixels into a slot, and ReadPixels copies them out under the same lock, so no caller holds a
 * pointer into an entry.
 */
#include "foundation/imagefile/image_cache.h"

#include "foundation/io/file_watcher.h"

#include <sys/stat.h>

#include <algorithm>

CFileStamp GetFileStamp(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return {};
    return CFileStamp{int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                      int64_t(st.st_size), true};
}

// The caller holds m_lock. The early return on an invalid stamp matters: two invalid stamps
// compare equal, so without it an entry stored while its file was unreadable would match.
int CImageCache::FindLocked(const std::string& path) const {
    const CFileStamp stamp = GetFileStamp(path);
    if (!stamp.valid)
        return -1;
    for (int i = 0; i < kEntryCount; ++i) {
        const CImageCacheEntry& entry = m_entries[i];
        if (!entry.path.empty() && entry.path == path && entry.fileTime == stamp)
            return i;
    }
    return -1;
}

// The lock is released on return, so a later Store may already have overwritten the slot this
// index names.
int CImageCache::Find(const std::string& path) const {
    std::lock_guard guard(m_lock);
    return FindLocked(path);
}

int CImageCache::GetInfo(const std::string& path, int& x, int& y, int& width, int& height) const {
    std::lock_guard guard(m_lock);
    const int i = FindLocked(path);
    if (i < 0)
        return 0;
    x = m_entries[i].x;
    y = m_entries[i].y;
    width = m_entries[i].width;
    height = m_entries[i].height;
    return 1;
}

int CImageCache::ReadPixels(const std::string& path, uint32_t* pixels, int width, int height) {
    // Registered before the look-up, so the path is watched even when the call then returns 0.
    RegisterFileWatch(path, GetMainFileWatchReceiver());
    std::lock_guard guard(m_lock);
    const int i = FindLocked(path);
    if (i < 0 || !pixels)
        return 0;
    const CImageCacheEntry& entry = m_entries[i];
    // The copy below writes width x height words, so only an exact match of both sides fits the
    // caller's buffer.
    if (entry.width != width || entry.height != height)
        return 0;
    std::copy_n(entry.pixels.get(), size_t(width) * size_t(height), pixels);
    return 1;
}

void CImageCache::Store(const std::string& path, const uint32_t* pixels, int width, int height) {
    if (path.empty() || !pixels || width <= 0 || height <= 0)
        return;
    std::lock_guard guard(m_lock);
    // Stays 0 when no entry is free. The path is not searched for, so a changed file stored again
    // takes another slot while one is free.
    int slot = 0;
    for (int i = 0; i < kEntryCount; ++i) {
        if (m_entries[i].path.empty()) {
            slot = i;
            break;
        }
    }
    CImageCacheEntry& entry = m_entries[slot];
    const size_t count = size_t(width) * size_t(height);
    // Frees the old pixels before allocating, so the two pictures are not in memory together.
    entry.pixels.reset();
    entry.pixels = std::make_unique_for_overwrite<uint32_t[]>(count);
    std::copy_n(pixels, count, entry.pixels.get());
    entry.path = path;
    entry.x = 0;
    entry.y = 0;
    entry.width = width;
    entry.height = height;
    // A file whose status cannot be read gets a stamp that matches nothing.
    entry.fileTime = GetFileStamp(path);
}

std::string CImageCache::EntryPath(int index) const {
    std::lock_guard guard(m_lock);
    return index >= 0 && index < kEntryCount ? m_entries[index].path : std::string();
}

CImageCache& GetImageCache() {
    static CImageCache cache;
    return cache;
}
