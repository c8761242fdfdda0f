/*
 * Resolves the program's read-only and writable folders from the environment and the running
 * executable, then loads and saves settings blocks in the writable one. Paths are worked out anew
 * on each call, so the one piece of state kept here is the on/off switch that the loaders and the
 * writer test first. Raw blocks and self-serializing objects share a single write path, which
 * creates the folder, fills a temporary through a CArchive and lets closing the file put it in
 * place. Loading reports failure by its return value alone, while a failed write also shows a
 * message, unless the switch is off.
 */
#include "foundation/io/data_files.h"

#include "foundation/io/archive.h"
#include "foundation/io/report.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#ifndef QUORVANE_SOURCE_DATA_DIR
#define QUORVANE_SOURCE_DATA_DIR "data"
#endif

namespace fs = std::filesystem;

namespace {

// An unset and an empty variable both give an empty string. Trailing slashes go, so "/opt/q//"
// becomes "/opt/q", but a lone "/" is kept.
std::string EnvDir(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return {};
    std::string dir(value);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

// Block names come from the program, but a name with a separator would
// leave the data folder: refuse those.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

} // namespace

namespace {

// The install's share/quorvane beside the program's bin/, else the source
// tree's data/.
std::string InstalledDir() {
    std::error_code ec;
    // The link names the running binary itself, so /usr/bin/x leads to /usr/share/quorvane
    // whatever the current directory is.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path share = exe.parent_path().parent_path() / "share" / "quorvane";
        if (fs::is_directory(share, ec))
            return share.string();
    }
    return QUORVANE_SOURCE_DATA_DIR;
}

} // namespace

std::string GetExeDir() {
    std::string home = EnvDir("QUORVANE_HOME");
    if (!home.empty())
        return home;
    return InstalledDir();
}

std::vector<std::string> GetProgramDirs() {
    std::vector<std::string> dirs;
    if (std::string home = EnvDir("QUORVANE_HOME"); !home.empty())
        dirs.push_back(std::move(home));
    std::string installed = InstalledDir();
    // The comparison is by text: a QUORVANE_HOME spelled exactly like the installed folder is
    // listed once, another spelling of the same folder twice.
    if (dirs.empty() || dirs.front() != installed)
        dirs.push_back(std::move(installed));
    return dirs;
}

std::string FindProgramPath(const std::string& relative) {
    std::string tail = relative;
    while (!tail.empty() && tail.front() == '/')
        tail.erase(tail.begin());
    const std::vector<std::string> dirs = GetProgramDirs();
    std::error_code ec;
    for (const std::string& dir : dirs) {
        std::string path = tail.empty() ? dir : dir + "/" + tail;
        if (fs::exists(path, ec))
            return path;
    }
    // dirs is never empty, since GetProgramDirs adds the installed folder whenever the list has
    // nothing in it, so back() is valid.
    return tail.empty() ? dirs.back() : dirs.back() + "/" + tail;
}

std::string GetDataDir() {
    std::string home = EnvDir("QUORVANE_HOME");
    if (!home.empty())
        return home + "/Data/";
    std::string config = EnvDir("XDG_CONFIG_HOME");
    if (config.empty()) {
        const std::string user = EnvDir("HOME");
        // Without HOME the path becomes relative: "./.config/quorvane/Data/".
        config = (user.empty() ? std::string(".") : user) + "/.config";
    }
    return config + "/quorvane/Data/";
}

std::string GetDataFilePath(const std::string& name) {
    return GetDataDir() + name + ".dat";
}

namespace {
std::atomic<bool> g_userDataFiles{true};
} // namespace

void SetUserDataFilesEnabled(bool enabled) {
    g_userDataFiles = enabled;
}

bool AreUserDataFilesEnabled() {
    return g_userDataFiles;
}

bool LoadDataFile(const std::string& name, std::vector<uint8_t>& block) {
    if (!g_userDataFiles || !IsPlainName(name))
        return false;
    CDiskFile file;
    if (!file.Open(GetDataFilePath(name), CDiskFile::Mode::Read))
        return false;
    CArchive ar(&file, CArchive::load);
    int32_t length = 0;
    ar >> length;
    // A damaged file counts as missing; the length is checked against the
    // bytes really there before anything is allocated.
    if (!ar.CheckCount(length, 1, "settings block"))
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    ar.Read(bytes.data(), bytes.size());
    // Also catches a file too short for its length prefix: the failed read leaves length at zero,
    // which by itself looks like an empty block.
    if (ar.IsBad())
        return false;
    block.swap(bytes);
    return true;
}

static bool MakeDataDir() {
    std::error_code ec;
    fs::create_directories(GetDataDir(), ec);
    if (ec) {
        // The filesystem call reports through ec, while the failure paths of WriteDataFile rely on
        // errno.
        errno = ec.value();
        return false;
    }
    return true;
}

// Writes a data file through a temporary file renamed into place; on any
// failure the previous file stays and the system's error text is shown.
static bool WriteDataFile(const std::string& name, const std::function<void(CArchive&)>& write) {
    if (!g_userDataFiles)
        return false;
    if (!IsPlainName(name)) {
        errno = EINVAL;
        ShowLastErrorMessage();
        return false;
    }
    CDiskFile file;
    // The folder has to exist before the open, because the temporary is created inside it.
    if (!MakeDataDir() || !file.Open(GetDataFilePath(name), CDiskFile::Mode::AtomicWrite)) {
        ShowLastErrorMessage();
        return false;
    }
    CArchive ar(&file, CArchive::store);
    write(ar);
    if (ar.IsBad()) {
        // Abandon closes and removes the temporary, which can overwrite errno, so the code of the
        // original failure is kept across it.
        const int code = errno;
        file.Abandon();
        errno = code;
        ShowLastErrorMessage();
        return false;
    }
    if (!file.Close()) {
        ShowLastErrorMessage();
        return false;
    }
    return true;
}

bool SaveDataFile(const std::string& name, const void* bytes, size_t length) {
    // The prefix is a signed 32-bit number: 2147483648 bytes would be stored as a negative length,
    // which LoadDataFile refuses.
    if (length > size_t(INT32_MAX)) {
        errno = EINVAL;
        ShowLastErrorMessage();
        return false;
    }
    return WriteDataFile(name, [&](CArchive& ar) {
        ar << int32_t(length);
        ar.Write(bytes, length);
    });
}

bool LoadDataRecord(const std::string& name, void* record, size_t size) {
    std::vector<uint8_t> block;
    if (!LoadDataFile(name, block) || block.size() != size)
        return false;
    std::memcpy(record, block.data(), size);
    return true;
}

bool LoadDataObject(const std::string& name, CObject& object) {
    if (!g_userDataFiles || !IsPlainName(name))
        return false;
    CDiskFile file;
    if (!file.Open(GetDataFilePath(name), CDiskFile::Mode::Read))
        return false;
    CArchive ar(&file, CArchive::load);
    // Serialize reads straight into the caller's object, so after a false return it may hold some
    // of the fields read before the failure, unlike the block loaders, which change nothing.
    object.Serialize(ar);
    return ar.IsOk();
}

bool SaveDataObject(const std::string& name, CObject& object) {
    return WriteDataFile(name, [&](CArchive& ar) { object.Serialize(ar); });
}
