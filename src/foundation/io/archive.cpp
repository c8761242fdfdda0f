/*
 * Moves bytes between memory or disk files and a checked binary reader and writer, and replaces
 * files on disk in one step. CArchive works on a file object and keeps its first failure, after
 * which reads give zeros and writes do nothing, so a caller may test once at the end. CDiskFile in
 * AtomicWrite mode writes to a CWholeFileTemp, which takes the target's name only when Close
 * succeeds; until then the old file stays whole. Strings carry a length prefix of varying width
 * and come back as UTF-8. System errors travel in errno, so clean-up steps save and restore it.
 */
#include "foundation/io/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

// --- CMemFile ---------------------------------------------------------------

size_t CMemFile::Read(void* buffer, size_t size) {
    // A read past the end is cut to what is left: at position 8 of 10 bytes, a request for 5
    // copies 2 and returns 2. CArchive::Read turns such a short count into a failure.
    const uint64_t length = GetLength();
    if (m_position >= length)
        return 0;
    const size_t n = size_t(std::min<uint64_t>(size, length - m_position));
    std::memcpy(buffer, Data() + m_position, n);
    m_position += n;
    return n;
}

// Overwrites from the current position and grows the buffer only when the write ends beyond it: 4
// bytes at position 8 of a 10-byte buffer make it 12 long. A file that is a view of bytes held
// elsewhere refuses writes, even empty ones.
bool CMemFile::Write(const void* buffer, size_t size) {
    if (m_view)
        return false;
    if (size == 0)
        return true;
    const uint64_t end = m_position + size;
    if (end > m_bytes.size())
        m_bytes.resize(size_t(end));
    std::memcpy(m_bytes.data() + m_position, buffer, size);
    m_position = end;
    return true;
}

bool CMemFile::Seek(uint64_t position) {
    // The end itself is a valid position, where reads return 0 and writes append. Refusing
    // anything further keeps a gap from forming.
    if (position > GetLength())
        return false;
    m_position = position;
    return true;
}

// Hands the buffer over without copying and leaves this file empty. The position has to go back to
// 0 with it, or it would lie past the new end.
std::vector<uint8_t> CMemFile::Detach() {
    std::vector<uint8_t> out;
    out.swap(m_bytes);
    m_position = 0;
    return out;
}

// --- CDiskFile --------------------------------------------------------------

CDiskFile::~CDiskFile() {
    // An atomic write that nobody closed counts as given up, so leaving early on an error never
    // replaces the target. After a Close there is nothing left for Abandon to do.
    if (m_mode == Mode::AtomicWrite)
        Abandon();
    else
        Close();
}

namespace {
// Per thread, so deferring on one thread leaves the fsync of files closed on another in place.
thread_local bool t_deferSync = false;
} // namespace

// While such an object lives, CDiskFile::Close skips fsync for atomic writes on this thread. The
// earlier value is kept and put back, so nested objects do not end the deferral of the outer one.
// SyncFileSystemOf can then flush many files with one call.
CDeferFileSync::CDeferFileSync() : m_wasDeferred(t_deferSync) {
    t_deferSync = true;
}

CDeferFileSync::~CDeferFileSync() {
    t_deferSync = m_wasDeferred;
}

void GivePermissionsFor(const std::string& written, const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Only the permission bits and the set-id and sticky bits are carried over; the file type
        // bits in st_mode are masked off.
        chmod(written.c_str(), st.st_mode & 07777);
    } else {
        // The umask can only be read by setting it, so it is set to 0 and put back at once. A new
        // file then gets the usual mode, for example 0666 & ~022 = 0644, instead of the 0600 that
        // a temporary is created with.
        const mode_t mask = umask(0);
        umask(mask);
        chmod(written.c_str(), 0666 & ~mask);
    }
}

namespace {

// The same rule as GivePermissionsFor, applied through the descriptor because an unnamed file has
// no path of its own.
void GivePermissionsTo(int fd, const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
}

// The folder a file of path goes in.
std::string FolderOf(const std::string& path) {
    // "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".", so the result can be opened
    // as a folder in each case.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// AtomicWriteTemplate's name with its six X's made random.
std::string RandomTemporaryName(const std::string& target) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = AtomicWriteTemplate(target);
    std::random_device random;
    // The divisor leaves out the array's closing zero byte, which must not end up in a name.
    for (size_t i = name.size() - 6; i < name.size(); ++i)
        name[i] = kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

std::string ProcessFdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

// Returns a descriptor that the caller owns and closes, or -1. The temporary lies in the target's
// folder, since neither a link nor a rename can cross file systems.
int CWholeFileTemp::Open(const std::string& target) {
    Discard();
    m_target = target;
    // The unnamed file is linked in through its /proc entry (AT_EMPTY_PATH
    // would need a capability a user lacks): without /proc, or on a file
    // system without unnamed files, a named temporary stands in.
    const int fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // Tested before any data is written, because Place could not link the file in without this
        // entry.
        if (::access(ProcessFdPath(fd).c_str(), F_OK) == 0) {
            // The kernel drops an unnamed file when its last descriptor closes. CDiskFile::Close
            // closes the returned one before it calls Place, so this duplicate keeps the file
            // alive until then.
            m_unnamed = fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (m_unnamed >= 0)
                return fd;
        }
        ::close(fd);
    }
    std::string named = AtomicWriteTemplate(target);
    const int namedFd = mkstemp(named.data());
    if (namedFd >= 0)
        m_named = std::move(named);
    return namedFd;
}

// Gives the finished file its target name and lets go of the temporary whether or not that works.
// Permissions are set first, so the target never appears under its name with the temporary's 0600.
// On failure errno holds the reason of the link or rename.
bool CWholeFileTemp::Place() {
    if (!m_named.empty()) {
        GivePermissionsFor(m_named, m_target);
        const bool placed = std::rename(m_named.c_str(), m_target.c_str()) == 0;
        const int code = errno;
        if (!placed)
            std::remove(m_named.c_str());
        // Forgotten even after success, so that a later Discard cannot remove some other file that
        // has since taken this name.
        m_named.clear();
        errno = code;
        return placed;
    }
    if (m_unnamed < 0) {
        errno = EBADF;
        return false;
    }
    GivePermissionsTo(m_unnamed, m_target);
    const std::string self = ProcessFdPath(m_unnamed);
    // Where no file is yet, the new one takes the name at once. Over one
    // that is there, it is linked beside it under a name of its own and
    // renamed over it, which replaces the old file in one step.
    bool placed =
        linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) == 0;
    constexpr int kNameAttempts = 100;
    // Goes round only while errno is EEXIST, which the linkat above or the one in the loop has
    // just set. Any other reason, such as a full disk, ends the loop at once. Nothing between a
    // failed linkat and this test may disturb errno.
    for (int attempt = 0; !placed && errno == EEXIST && attempt < kNameAttempts; ++attempt) {
        const std::string beside = RandomTemporaryName(m_target);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, beside.c_str(), AT_SYMLINK_FOLLOW) != 0)
            continue; // another name when this one is taken
        placed = std::rename(beside.c_str(), m_target.c_str()) == 0;
        const int code = errno;
        // The data has a name by now, so closing the descriptor would no longer remove it; the
        // extra link has to go explicitly.
        if (!placed)
            ::unlink(beside.c_str());
        errno = code;
        break;
    }
    const int code = errno;
    ::close(m_unnamed);
    m_unnamed = -1;
    errno = code;
    return placed;
}

// May be called at any time and more than once: both members are reset, so a second call finds
// nothing to do. After a successful Place it leaves the target alone.
void CWholeFileTemp::Discard() {
    if (m_unnamed >= 0)
        ::close(m_unnamed);
    m_unnamed = -1;
    if (!m_named.empty())
        std::remove(m_named.c_str());
    m_named.clear();
}

// Flushes the whole file system that holds the path, not just one file. O_NONBLOCK keeps the open
// from waiting when the path is a FIFO.
bool SyncFileSystemOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool ok = syncfs(fd) == 0;
    const int code = errno;
    ::close(fd);
    errno = code;
    return ok;
}

// A rename over a symbolic link would replace the link and leave the file behind it unchanged, so
// a link is resolved to its real path first. Where that fails, as for a link to nothing, the path
// itself is returned.
std::string AtomicWriteTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string target(real);
    std::free(real);
    return target;
}

std::string AtomicWriteTemplate(const std::string& target) {
    const size_t slash = target.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = slash == std::string::npos
                                   ? std::string(".")
                                   : target.substr(0, std::max<size_t>(slash, 1));
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    constexpr size_t kFallbackLongest = 255;
    constexpr size_t kUnique = 7; // ".XXXXXX"
    // The suffix must fit within the folder's longest name: with 255 that leaves 248 bytes for the
    // target's own name. The inner maximum keeps the subtraction from going below 1.
    const size_t room =
        std::max(longest > 0 ? size_t(longest) : kFallbackLongest, kUnique + 1) - kUnique;
    std::string name = target.substr(nameStart);
    if (name.size() > room) {
        size_t keep = room;
        // Steps back from a UTF-8 continuation byte so that a character is not cut in two. If the
        // byte at 248 continues a character begun at 247, keep ends at 247 and the whole character
        // is dropped.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
        name.resize(keep);
    }
    return target.substr(0, nameStart) + name + ".XXXXXX";
}

// Gives an errno value, or 0 when the path may be written. A path that stat cannot find also gives
// 0, because a new file is allowed there.
int NonRegularTargetError(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

bool IsReadOnlyTarget(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Replacing a file by rename needs write permission on the folder only, so a read-only file
    // has to be detected here. The mode bits are looked at as well because access reports success
    // to root even when no write bit is set.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool CDiskFile::Open(const std::string& path, Mode mode) {
    // Must come before m_mode changes: Close goes by the old mode to decide whether to sync and
    // place the earlier file.
    if (m_file)
        Close();
    m_path = path;
    m_mode = mode;
    m_failed = false;
    m_length = 0;
    switch (mode) {
    case Mode::Read: {
        // Without O_NONBLOCK, opening a FIFO would wait for a writer for
        // ever; only regular files are read.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const int code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            ::close(fd);
            errno = code;
            return false;
        }
        // The flag was wanted for the open alone; reads go on as ordinary blocking ones.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        m_file = fdopen(fd, "rb");
        if (!m_file) {
            ::close(fd);
            return false;
        }
        // The length is measured once here, and the position then returns to the start for the
        // first read.
        std::fseek(m_file, 0, SEEK_END);
        const long end = std::ftell(m_file);
        std::fseek(m_file, 0, SEEK_SET);
        m_length = end > 0 ? uint64_t(end) : 0;
        return true;
    }
    // Empties the target at once and writes in place, so a failure part way leaves a partial file,
    // unlike AtomicWrite.
    case Mode::Write:
        m_file = std::fopen(path.c_str(), "wb");
        return m_file != nullptr;
    case Mode::AtomicWrite: {
        // Both checks come before the temporary is made, so a refused target leaves nothing to
        // clean up.
        if (const int code = NonRegularTargetError(path)) {
            errno = code;
            return false;
        }
        if (IsReadOnlyTarget(path)) {
            errno = EACCES;
            return false;
        }
        const int fd = m_temp.Open(AtomicWriteTarget(path));
        if (fd < 0)
            return false;
        m_file = fdopen(fd, "wb");
        if (!m_file) {
            const int code = errno;
            ::close(fd);
            m_temp.Discard();
            errno = code;
            return false;
        }
        return true;
    }
    }
    return false;
}

// Flushes, syncs, closes and only then places the file, in that order: the stdio buffer must reach
// the kernel before fsync can cover it, and the data must be on disk before the name points at it.
// Any failure, including an earlier failed Write, skips Place and leaves the old target as it was.
// A further call repeats the same result.
bool CDiskFile::Close() {
    if (!m_file)
        return !m_failed;
    bool ok = !m_failed;
    // The reason of the first step that fails is the one the caller reports:
    // the clean-up after it (a look at the target, removing the temporary)
    // sets errno to reasons of its own.
    int reason = 0;
    const auto step = [&](bool done) {
        if (!done && reason == 0)
            reason = errno;
        ok = done && ok;
    };
    if (m_mode != Mode::Read) {
        step(std::fflush(m_file) == 0);
        if (m_mode == Mode::AtomicWrite && !t_deferSync)
            step(fsync(fileno(m_file)) == 0);
    }
    step(std::fclose(m_file) == 0);
    m_file = nullptr;
    if (m_mode == Mode::AtomicWrite) {
        if (ok)
            step(m_temp.Place());
        // Removes the temporary when Place was skipped; after Place it finds nothing.
        m_temp.Discard();
    }
    m_failed = !ok;
    if (!ok && reason != 0)
        errno = reason;
    return ok;
}

// Closes without placing, so what was written to an atomic file vanishes and its target is
// untouched.
void CDiskFile::Abandon() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_temp.Discard();
}

size_t CDiskFile::Read(void* buffer, size_t size) {
    if (!m_file || size == 0)
        return 0;
    return std::fread(buffer, 1, size, m_file);
}

bool CDiskFile::Write(const void* buffer, size_t size) {
    if (!m_file || m_mode == Mode::Read) {
        // Remembered so that Close reports failure even if the caller ignored this result.
        m_failed = true;
        return false;
    }
    if (size == 0)
        return true;
    if (std::fwrite(buffer, 1, size, m_file) != size) {
        m_failed = true;
        return false;
    }
    m_length += size;
    return true;
}

uint64_t CDiskFile::GetPosition() const {
    if (!m_file)
        return 0;
    const long p = std::ftell(m_file);
    return p > 0 ? uint64_t(p) : 0;
}

bool CDiskFile::Seek(uint64_t position) {
    // fseek takes a long, so a larger position would change value in the cast. Unlike CMemFile, a
    // position past the end is accepted here.
    if (!m_file || position > uint64_t(std::numeric_limits<long>::max()))
        return false;
    return std::fseek(m_file, long(position), SEEK_SET) == 0;
}

// --- CArchive ---------------------------------------------------------------

void CArchive::Fail(const std::string& why) {
    // Later failures usually follow from the first, so only the first reason is kept.
    if (m_bad)
        return;
    m_bad = true;
    m_error = why;
}

uint64_t CArchive::BytesLeft() const {
    if (!m_file || m_bad)
        return 0;
    const uint64_t length = m_file->GetLength();
    const uint64_t position = m_file->GetPosition();
    return position < length ? length - position : 0;
}

// All or nothing: a short read clears the whole buffer, including the bytes that did arrive, so
// callers never work with half a value or uninitialised memory.
bool CArchive::Read(void* buffer, size_t size) {
    if (size == 0)
        return !m_bad;
    if (m_bad || !m_file || !IsLoading()) {
        std::memset(buffer, 0, size);
        Fail("read from an archive that cannot be read");
        return false;
    }
    const size_t got = m_file->Read(buffer, size);
    if (got != size) {
        std::memset(buffer, 0, size);
        Fail("unexpected end of data: needed " + std::to_string(size) + " bytes, " +
             std::to_string(got) + " left");
        return false;
    }
    return true;
}

void CArchive::Write(const void* buffer, size_t size) {
    if (m_bad || size == 0)
        return;
    if (!m_file || !IsStoring() || !m_file->Write(buffer, size))
        Fail("write failed");
}

// Meant to be called before memory is allocated for a count taken from the file. Dividing the
// bytes left avoids an overflow in count times size: with 100 left and 8-byte records, 12 pass and
// 13 fail. An element size of 0 turns off the upper limit.
bool CArchive::CheckCount(int64_t count, size_t elementSize, const char* what) {
    if (m_bad)
        return false;
    if (count < 0) {
        Fail(std::string(what) + ": negative count " + std::to_string(count));
        return false;
    }
    const uint64_t left = BytesLeft();
    if (elementSize != 0 && uint64_t(count) > left / elementSize) {
        Fail(std::string(what) + ": count " + std::to_string(count) + " of " +
             std::to_string(elementSize) + "-byte records exceeds the " + std::to_string(left) +
             " bytes left");
        return false;
    }
    return true;
}

// Keeps a running total over all pictures of the archive. With a budget of 1000 and 900 taken, 10
// x 10 still fits and 11 x 10 fails. A negative budget means no limit, storing is never refused,
// and a size that is not positive counts as 0 pixels.
bool CArchive::TakePixels(int64_t width, int64_t height, const std::string& what) {
    if (m_bad)
        return false;
    const int64_t pixels = width > 0 && height > 0 ? width * height : 0;
    if (IsStoring() || m_pixelBudget < 0 || pixels <= m_pixelBudget - m_pixelsTaken) {
        m_pixelsTaken += pixels;
        return true;
    }
    Fail(what + " of " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels would bring the pictures read to " + std::to_string(m_pixelsTaken + pixels) +
         " pixels, more than the " + std::to_string(m_pixelBudget) + " they may hold together");
    return false;
}

// Must agree with operator<<, byte for byte: 254 characters take 255 bytes, 255 take 258, and
// 65534 take 65541.
size_t CArchive::StringRecordSize(size_t length) {
    if (length < 255)
        return 1 + length;
    if (length < 0xFFFE)
        return 3 + length;
    return 7 + length;
}

CArchive& CArchive::operator<<(const std::string& s) {
    const size_t length = s.size();
    // The prefix is one byte, or 0xFF and 16 bits, or 0xFF, 0xFFFF and 32 bits. A length of
    // exactly 0xFFFE takes the longest form because ReadString treats that 16-bit value as a
    // marker.
    if (length < 255) {
        *this << uint8_t(length);
    } else if (length < 0xFFFE) {
        *this << uint8_t(0xFF) << uint16_t(length);
    } else {
        if (length > 0xFFFFFFFFu) {
            Fail("string too long to store");
            return *this;
        }
        *this << uint8_t(0xFF) << uint16_t(0xFFFF) << uint32_t(length);
    }
    Write(s.data(), length);
    return *this;
}

CArchive& CArchive::operator>>(std::string& s) {
    return ReadString(s, kMaxStringBytes, "string");
}

// Undoes the prefix of operator<< and leaves s empty on every failure. maxBytes limits the stored
// bytes; the result can be longer, since the change to UTF-8 may turn one byte into three.
CArchive& CArchive::ReadString(std::string& s, size_t maxBytes, const char* what) {
    s.clear();
    uint8_t b = 0;
    *this >> b;
    uint32_t length = b;
    if (b == 0xFF) {
        uint16_t w = 0;
        *this >> w;
        length = w;
        if (w == 0xFFFE) {
            // The framework's marker of a wide-character string; never
            // written by this program.
            Fail("wide-character string record is not supported");
            return *this;
        }
        if (w == 0xFFFF)
            *this >> length;
    }
    if (length > maxBytes) {
        Fail(std::string(what) + " length " + std::to_string(length) + " exceeds " +
             std::to_string(maxBytes) + " bytes");
        return *this;
    }
    // Also stops here when reading the prefix failed, and keeps a false length from allocating
    // more than the data could fill.
    if (!CheckCount(length, 1, what))
        return *this;
    std::string bytes(length, '\0');
    Read(bytes.data(), length);
    if (m_bad)
        return *this;
    s = TextToUtf8(bytes);
    return *this;
}

// --- text -------------------------------------------------------------------

bool IsValidUtf8(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read:
        // a lone 0xC3 at the end gives i + 1 == n.
        if (i + size_t(extra) >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the number of continuation bytes. C0 80 decodes to 0, which is below
        // 0x80, so it is refused.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += size_t(extra) + 1;
    }
    return true;
}

// Writes at most three bytes, which is enough for TextToUtf8, whose largest value is 0x2122. For
// example 0x20AC becomes E2 82 AC.
static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Text that is valid UTF-8 is returned unchanged, even if it was meant as Windows-1252; anything
// else is converted byte by byte. Bytes outside 0x80 to 0x9F equal their code points, so 0xE9
// becomes C3 A9.
std::string TextToUtf8(const std::string& bytes) {
    if (IsValidUtf8(bytes))
        return bytes;
    // Windows-1252 positions 0x80..0x9F; the undefined ones map to the C1
    // controls of the same value, as the platform's converter does.
    static const uint16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        if (c >= 0x80 && c < 0xA0)
            AppendUtf8(out, kHigh[c - 0x80]);
        else
            AppendUtf8(out, c);
    }
    return out;
}
