/*
 * Opens, decodes and saves pictures for a reader object, and turns the picture paths a project
 * stores into files that exist. Open takes the kind from the extension and the size from the image
 * cache or, failing that, from the file's header; ReadPixels builds on that state and asks the
 * cache before it decodes. Codec work goes through CImageIO, whose error text the reader takes
 * over. Beside the reader lives process-wide state: the count of unread pictures, the project
 * folder, and the records of missing and scaled-down pictures, which one mutex guards.
 */
#include "foundation/imagefile/image_file_reader.h"

#include "foundation/imagefile/image_cache.h"
#include "foundation/imagefile/image_formats.h"
#include "foundation/imagefile/image_io.h"
#include "foundation/io/ascii_case.h"
#include "foundation/io/data_files.h"
#include "foundation/io/file_watcher.h"
#include "foundation/io/input_files.h"
#include "foundation/io/report.h"
#include "foundation/io/string_array.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <utility>

namespace {

CImageFileReader::Kind KindFromExtension(const std::string& path) {
    const CImageFormat* format = ImageFormatOfPath(path);
    return format ? format->kind : CImageFileReader::kOther;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// A path "names a folder" when a separator follows its first character; a
// bare file name does not. Stored paths may use either separator.
bool NamesFolder(const std::string& path) {
    // The size test comes first because begin() + 1 would lie past the end of an empty string.
    // Starting at the second character makes "/a.png" a bare name, while "img/a.png" names a
    // folder.
    return path.size() > 1 && std::any_of(path.begin() + 1, path.end(), IsSeparator);
}

std::string FileNameOf(const std::string& path) {
    // "img/a.png" gives "a.png"; a path ending in a separator gives "", which the callers below
    // refuse.
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
    // An empty folder adds no separator: "" and "a.png" give "a.png", not "/a.png", which would be
    // looked for at the root.
    if (folder.empty() || IsSeparator(folder.back()))
        return folder + name;
    return folder + "/" + name;
}

// A file of a folder of the program's directories. Looking for a picture
// never makes the folder: a read-only install, or a project that is then
// refused, leaves the program's folders as they were.
std::string ProgramFolderFile(std::string folder, const std::string& name) {
    // Both spellings of a folder end up alike: "\Material" and "/Material/" with "a.bmp" both ask
    // for "/Material/a.bmp".
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return FindProgramPath(folder + name);
}

std::atomic<int> g_unreadPictures{0};

std::string& ProjectFolder() {
    static std::string folder;
    return folder;
}

} // namespace

int CImageFileReader::Open(const std::string& path) {
    m_path = path;
    m_error.clear();
    // The kind is known even for a cached file, so that a read after the
    // file changed on disk goes to the right decoder.
    m_kind = KindFromExtension(path);
    int x = 0, y = 0, width = 0, height = 0;
    // On a cache hit the header is not read and no codec runs. The trailing 32, 0, 0 match what a
    // header read through a decoder reports.
    if (GetImageCache().GetInfo(path, x, y, width, height)) {
        m_info = ImageFileInfo{x, y, width, height, 32, 0, 0};
        return 1;
    }
    m_info = ImageFileInfo{};
    CImageIO io;
    const int ok = io.GetInfoByExtension(path, m_info);
    m_error = io.GetError();
    if (!ok) {
        ++g_unreadPictures;
        // This overrides the kind found by extension, so that later GetInfo and ReadPixels calls
        // fail unless the cache holds the path by then.
        m_kind = kNoImage;
        return 0;
    }
    return 1;
}

int CImageFileReader::GetInfo(int& x, int& y, int& width, int& height) {
    // The cache is asked again, ahead of m_info, because ReadPixels also prefers the cached
    // picture and the caller's buffer must fit that one.
    if (GetImageCache().GetInfo(m_path, x, y, width, height))
        return 1;
    if (m_kind == kNoImage || m_kind == kUnopened)
        return 0;
    x = m_info.x;
    y = m_info.y;
    width = m_info.width;
    height = m_info.height;
    return 1;
}

int CImageFileReader::Decode(uint32_t* pixels, int width, int height) {
    CImageIO io;
    const int ok = io.LoadByExtension(m_path, pixels, width, height);
    m_error = io.GetError();
    if (ok && m_tellsScaling && !io.GetNotice().empty())
        TellScaledPicture(m_path, io.GetNotice());
    return ok;
}

int CImageFileReader::ReadPixels(uint32_t* pixels, int width, int height) {
    // The wrapper counts a failure once, whichever return of ReadPixelsOnce it came from. A failed
    // Open has already counted one, so reading after it without a cached picture counts a second.
    const int read = ReadPixelsOnce(pixels, width, height);
    if (!read)
        ++g_unreadPictures;
    return read;
}

int CImageFileReader::ReadPixelsOnce(uint32_t* pixels, int width, int height) {
    m_error.clear();
    CImageCache& cache = GetImageCache();
    if (cache.Find(m_path) >= 0) {
        // When the cache holds the path but cannot fill the asked size, the read fails here; the
        // file is not tried instead.
        if (cache.ReadPixels(m_path, pixels, width, height))
            return 1;
        m_error = m_path + ": the cached picture is not " + std::to_string(width) + "x" +
                  std::to_string(height);
        return 0;
    }
    if (m_kind == kNoImage || m_kind == kUnopened) {
        m_error = (m_path.empty() ? std::string("image reader") : m_path) + ": no file is open";
        return 0;
    }
    if (!pixels) {
        m_error = m_path + ": no pixel buffer given";
        return 0;
    }
    if (!Decode(pixels, width, height))
        return 0;
    // Storing waits for a successful decode, so a failed read puts no half-filled picture into the
    // cache.
    if (IsFileWatcherEnabled())
        cache.Store(m_path, pixels, width, height);
    return 1;
}

int CImageFileReader::Close() {
    // Path, kind and size stay as they were, so GetInfo still answers after Close.
    m_readState = 0;
    return 1;
}

int CImageFileReader::Save(const std::string& path, int x, int y, int width, int height,
                           const uint32_t* pixels, int flags) {
    (void)flags;
    CImageIO io;
    // The quality goes along whatever the format; it is 75 unless SetQuality was called before.
    const int ok = io.SaveByExtension(path, CImageToWrite{pixels, width, height, x, y, m_quality});
    m_error = io.GetError();
    return ok;
}

void CImageFileReader::ReportReadFailure() const {
    ReportMessage("could not read!", ReportKind::Warning, m_error);
}

int ImageTypeFromExtension(const std::string& path) {
    // Three letters count after a dot; a longer ending ("wbmp") by its
    // letters alone.
    auto endsWith = [&path](std::string_view ext) {
        // For a three-letter ending the length test also asks for room for the dot, which keeps at
        // - 1 from running below zero.
        const size_t dot = ext.size() <= 3 ? 1 : 0;
        if (path.size() < ext.size() + dot)
            return false;
        const size_t at = path.size() - ext.size();
        if (dot && path[at - 1] != '.')
            return false;
        for (size_t i = 0; i < ext.size(); ++i)
            if (AsciiLower(path[at + i]) != ext[i])
                return false;
        return true;
    };
    // Movies share the numbering.
    if (endsWith("avi"))
        return 0;
    // For "x.wbmp" the "bmp" row is passed over, since a 'w' and not a dot stands before its
    // letters; the "wbmp" row then gives 10.
    for (const CImageFormat& format : ImageFormats())
        for (const char* ext : format.extensions)
            if (ext && endsWith(ext))
                return format.type;
    return -1;
}

int GetUnreadPictureCount() {
    return g_unreadPictures;
}

void ResetUnreadPictureCount() {
    g_unreadPictures = 0;
}

namespace {

// Paths in untold are also in noted. They leave untold when handed over but stay in noted, which
// is what keeps a picture from being told twice.
struct CMissingPictures {
    std::mutex lock;
    std::set<std::string> noted;
    std::vector<std::string> untold;
    // Pictures read scaled down whose warning was shown.
    std::set<std::string> scaledTold;
};

CMissingPictures& MissingPictures() {
    static CMissingPictures missing;
    return missing;
}

} // namespace

void NoteMissingPicture(const std::string& path) {
    if (path.empty())
        return;
    CMissingPictures& missing = MissingPictures();
    const std::lock_guard<std::mutex> hold(missing.lock);
    // The insert reports whether the path is new, so a figure drawn again and again queues its
    // picture once.
    if (missing.noted.insert(path).second)
        missing.untold.push_back(path);
}

std::vector<std::string> TakeMissingPictures() {
    CMissingPictures& missing = MissingPictures();
    const std::lock_guard<std::mutex> hold(missing.lock);
    // The exchange empties the list under the same lock, so a path noted meanwhile by another
    // thread lands in this batch or the next and is not lost.
    return std::exchange(missing.untold, {});
}

void ForgetMissingPictures() {
    CMissingPictures& missing = MissingPictures();
    const std::lock_guard<std::mutex> hold(missing.lock);
    missing.noted.clear();
    missing.untold.clear();
    missing.scaledTold.clear();
}

void TellScaledPicture(const std::string& path, const std::string& detail) {
    {
        // The inner block frees the mutex before the message is shown. Held longer, it would block
        // threads noting pictures, and a report leading back here would lock it twice.
        CMissingPictures& missing = MissingPictures();
        const std::lock_guard<std::mutex> hold(missing.lock);
        if (!missing.scaledTold.insert(path).second)
            return;
    }
    ReportMessage(path + " was read scaled down!", ReportKind::Warning, detail);
}

void SetProjectFolder(const std::string& folder) {
    ProjectFolder() = folder;
}

std::string GetProjectFolder() {
    return ProjectFolder();
}

std::string FindBesideProject(const std::string& path) {
    const std::string name = FileNameOf(path);
    // Unlike FindImagePath, this accepts a bare name that exists in the working directory as
    // found, and so returns "".
    if (path.empty() || IsRegularFile(path) || ProjectFolder().empty() || name.empty())
        return {};
    std::string beside = JoinFolder(ProjectFolder(), name);
    return IsRegularFile(beside) ? beside : std::string();
}

namespace {

std::string FindImagePath(const std::string& path) {
    const bool namesFolder = NamesFolder(path);
    // A bare name skips this test even when the working directory has such a file; the search goes
    // on to the project's folder.
    if (namesFolder && IsRegularFile(path))
        return path;
    const std::string name = FileNameOf(path);
    if (!ProjectFolder().empty() && !name.empty()) {
        const std::string beside = JoinFolder(ProjectFolder(), name);
        if (IsRegularFile(beside))
            return beside;
    }
    CStringArray folders;
    // A user settings block: read only where they are (never headless).
    LoadDataObject("IAMGE_PATH", folders);
    for (const std::string& folder : folders.items) {
        // An empty entry in the list leaves the bare name, which is then looked for in the working
        // directory.
        const std::string candidate = JoinFolder(folder, name);
        if (!name.empty() && IsRegularFile(candidate))
            return candidate;
    }
    const std::string candidate = ProgramFolderFile("/Image/", name);
    // Whether the path names a folder matters again only at this last place, so a bare name can
    // still be found in the earlier ones.
    if (!namesFolder || name.empty() || !IsRegularFile(candidate))
        return {};
    return candidate;
}

} // namespace

std::string ResolveImagePath(const std::string& path) {
    std::string found = FindImagePath(path);
    // An empty path names no picture, so it does not count as an unread one.
    if (found.empty() && !path.empty())
        ++g_unreadPictures;
    NoteProjectInputFile(found);
    return found;
}

std::string ResolveResourcePath(const std::string& path, const std::string& folder) {
    const bool namesFolder = NamesFolder(path);
    if (namesFolder && IsRegularFile(path))
        return path;
    const std::string name = FileNameOf(path);
    const std::string candidate = ProgramFolderFile(folder, name);
    if (name.empty() || !IsRegularFile(candidate))
        return {};
    // The search starts at the second character, so a leading dot is no extension: ".bmp" is
    // refused as a bare name, "a.bmp" passes.
    if (!namesFolder && name.find('.', 1) == std::string::npos)
        return {};
    return candidate;
}
