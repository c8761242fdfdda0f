// Byte streams and the archive that every stored record goes through.
//
// CArchive keeps the framework archive's byte layout: little-endian numbers
// written raw, strings as a length prefix without terminator. Reading uses a
// sticky error: every read checks the bytes left, the first failure marks the
// archive bad and later reads return zeros, so a record reader checks once at
// its end (or before allocating) instead of after every field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CFile {
public:
    virtual ~CFile() = default;
    // Reads up to size bytes; returns how many were read.
    virtual size_t Read(void* buffer, size_t size) = 0;
    // Writes all bytes; false when they could not be written.
    virtual bool Write(const void* buffer, size_t size) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual uint64_t GetLength() const = 0;
    virtual bool Seek(uint64_t position) = 0;
};

// A growable block of bytes in memory, or a read-only view of caller's bytes.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    // Reads from bytes owned by the caller; they must outlive the file.
    CMemFile(const uint8_t* data, size_t size) : m_view(data), m_viewSize(size) {}

    size_t Read(void* buffer, size_t size) override;
    bool Write(const void* buffer, size_t size) override;
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return m_view ? m_viewSize : m_bytes.size(); }
    bool Seek(uint64_t position) override;

    const uint8_t* Data() const { return m_view ? m_view : m_bytes.data(); }
    // The bytes written so far; leaves the file empty.
    std::vector<uint8_t> Detach();
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    const uint8_t* m_view = nullptr;
    size_t m_viewSize = 0;
    uint64_t m_position = 0;
};

// The file a whole-file write goes to before it appears under its name.
// Where the file system allows, it has no name at all (O_TMPFILE in the
// target's folder) until Place links it in: a writer that fails, a run that
// aborts or is killed, leaves nothing behind. Elsewhere it is a temporary
// beside the target (AtomicWriteTemplate), which Discard removes.
class CWholeFileTemp {
public:
    CWholeFileTemp() = default;
    ~CWholeFileTemp() { Discard(); }
    CWholeFileTemp(const CWholeFileTemp&) = delete;
    CWholeFileTemp& operator=(const CWholeFileTemp&) = delete;

    // A new temporary for target (the file AtomicWriteTarget names), open
    // for reading and writing: a descriptor the caller owns and closes, or
    // -1 with errno set.
    int Open(const std::string& target);
    // Once the caller has flushed and closed what it wrote: the temporary
    // gets target's permissions (GivePermissionsFor) and replaces it. False
    // with errno set, the temporary then gone and target as it was.
    bool Place();
    // Removes the temporary (an unnamed one goes when its last descriptor
    // closes).
    void Discard();

private:
    std::string m_target;
    // The unnamed file's own descriptor, kept to link it by; -1 for a named
    // temporary.
    int m_unnamed = -1;
    std::string m_named;
};

// A file on disk. AtomicWrite writes into a temporary (CWholeFileTemp) and
// puts it in the target's place only when Close() finds every write done, so
// a failed save never destroys the previous file.
class CDiskFile : public CFile {
public:
    enum class Mode { Read, Write, AtomicWrite };

    CDiskFile() = default;
    ~CDiskFile() override;
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;

    bool Open(const std::string& path, Mode mode);
    // Flushes and closes; for AtomicWrite renames into place. False on any
    // failure, in which case an atomic target is left as it was.
    bool Close();
    // Closes without keeping what was written (atomic writes only).
    void Abandon();
    bool IsOpen() const { return m_file != nullptr; }
    const std::string& Path() const { return m_path; }

    size_t Read(void* buffer, size_t size) override;
    bool Write(const void* buffer, size_t size) override;
    uint64_t GetPosition() const override;
    uint64_t GetLength() const override { return m_length; }
    bool Seek(uint64_t position) override;

private:
    std::FILE* m_file = nullptr;
    std::string m_path;
    CWholeFileTemp m_temp;
    Mode m_mode = Mode::Read;
    uint64_t m_length = 0;
    bool m_failed = false;
};

// While one lives, atomic writes on its thread skip their fsync; the
// renames still make each file appear only complete. For writers of many
// files at once (an export's frames), which sync the file system once at the
// end with SyncFileSystemOf instead of once per file.
class CDeferFileSync {
public:
    CDeferFileSync();
    ~CDeferFileSync();
    CDeferFileSync(const CDeferFileSync&) = delete;
    CDeferFileSync& operator=(const CDeferFileSync&) = delete;

private:
    bool m_wasDeferred;
};

// Whether a file renamed onto path would replace a regular file or nothing:
// 0, or EISDIR for a folder and EINVAL for anything else there (a device, a
// FIFO), which a rename would put a plain file in place of.
int NonRegularTargetError(const std::string& path);

// Whether the regular file at path (through a link, the file it names) may
// not be written: it has no write permission for anyone, or none for this
// process. A rename would still replace it, so writers that save through a
// temporary refuse it instead.
bool IsReadOnlyTarget(const std::string& path);

// Where a file written whole and renamed onto path lands. A symbolic link is
// written through: the file it names gets the new bytes and the link stays.
std::string AtomicWriteTarget(const std::string& path);

// The mkstemp template of the temporary a file written whole goes to before
// it is renamed onto target: beside it, its name and ".XXXXXX". A name too
// long for that in its folder is cut (at a whole UTF-8 character) first, so
// that every name the folder takes can be written.
std::string AtomicWriteTemplate(const std::string& target);

// Gives a file written whole (mkstemp makes it readable by its owner only)
// the permissions of the regular file at target it is to replace, or those
// a plain create would have.
void GivePermissionsFor(const std::string& written, const std::string& target);

// Flushes the file system that holds path (a file or a folder) to disk.
// False with errno set when it could not.
bool SyncFileSystemOf(const std::string& path);

class CArchive {
public:
    enum Mode { load = 0, store = 1 };

    CArchive(CFile* file, Mode mode) : m_file(file), m_mode(mode) {}

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    CFile* GetFile() const { return m_file; }

    // Sticky error state. The first failure's message is kept for reports.
    bool IsBad() const { return m_bad; }
    bool IsOk() const { return !m_bad; }
    void Fail(const std::string& why);
    const std::string& Error() const { return m_error; }

    // Bytes left to read (loading archives).
    uint64_t BytesLeft() const;

    // Raw bytes. Read fills the buffer with zeros past a failure.
    bool Read(void* buffer, size_t size);
    void Write(const void* buffer, size_t size);

    // Checks that count records of elementSize bytes can still be read;
    // marks the archive bad and returns false otherwise (also on overflow
    // and negative counts). Call before allocating for a stored count.
    bool CheckCount(int64_t count, size_t elementSize, const char* what);

    // The most pixels the pictures read through this archive may hold
    // together (a project's figures: see kProjectPixelBudget), for readers
    // of pictures stored packed, whose bytes say little of their size. No
    // bound until set.
    void SetPixelBudget(int64_t pixels) { m_pixelBudget = pixels; }
    // Takes a picture of width x height pixels about to be made from the
    // stream out of that budget. False, with the archive failed naming what,
    // the size, the pixels taken so far and the budget, when it is not left.
    // A storing archive only counts them, so that its writer can tell a file
    // beyond the budget its readers keep.
    bool TakePixels(int64_t width, int64_t height, const std::string& what);
    int64_t GetPixelBudget() const { return m_pixelBudget; }
    int64_t GetPixelsTaken() const { return m_pixelsTaken; }

    CArchive& operator<<(int8_t v) { return WriteRaw(v); }
    CArchive& operator<<(uint8_t v) { return WriteRaw(v); }
    CArchive& operator<<(int16_t v) { return WriteRaw(v); }
    CArchive& operator<<(uint16_t v) { return WriteRaw(v); }
    CArchive& operator<<(int32_t v) { return WriteRaw(v); }
    CArchive& operator<<(uint32_t v) { return WriteRaw(v); }
    CArchive& operator<<(int64_t v) { return WriteRaw(v); }
    CArchive& operator<<(uint64_t v) { return WriteRaw(v); }
    CArchive& operator<<(float v) { return WriteRaw(v); }
    CArchive& operator<<(double v) { return WriteRaw(v); }
    CArchive& operator<<(const std::string& s);
    CArchive& operator<<(const char* s) { return *this << std::string(s); }

    CArchive& operator>>(int8_t& v) { return ReadRaw(v); }
    CArchive& operator>>(uint8_t& v) { return ReadRaw(v); }
    CArchive& operator>>(int16_t& v) { return ReadRaw(v); }
    CArchive& operator>>(uint16_t& v) { return ReadRaw(v); }
    CArchive& operator>>(int32_t& v) { return ReadRaw(v); }
    CArchive& operator>>(uint32_t& v) { return ReadRaw(v); }
    CArchive& operator>>(int64_t& v) { return ReadRaw(v); }
    CArchive& operator>>(uint64_t& v) { return ReadRaw(v); }
    CArchive& operator>>(float& v) { return ReadRaw(v); }
    CArchive& operator>>(double& v) { return ReadRaw(v); }
    // Reads a string; text that is not valid UTF-8 is taken as Windows-1252.
    // A string longer than kMaxStringBytes fails the archive.
    CArchive& operator>>(std::string& s);
    // The same with a tighter bound for one field (a path): a longer string
    // fails the archive naming what, before its bytes are read.
    CArchive& ReadString(std::string& s, size_t maxBytes, const char* what);

    // Longest string any record holds: titles and names run to kilobytes,
    // so a longer length is damage, refused before it is copied.
    static constexpr size_t kMaxStringBytes = size_t(16) << 20;

    // Bytes of a string record written for s (prefix plus characters).
    static size_t StringRecordSize(size_t length);

private:
    // The host is little-endian (x86-64, aarch64), as the stored records are.
    template <class T> CArchive& WriteRaw(T v) {
        Write(&v, sizeof v);
        return *this;
    }
    template <class T> CArchive& ReadRaw(T& v) {
        Read(&v, sizeof v);
        return *this;
    }

    CFile* m_file;
    Mode m_mode;
    bool m_bad = false;
    std::string m_error;
    int64_t m_pixelBudget = -1;
    int64_t m_pixelsTaken = 0;
};

// Valid UTF-8 is returned unchanged; anything else is decoded as Windows-1252.
std::string TextToUtf8(const std::string& bytes);
bool IsValidUtf8(const std::string& bytes);

// Base of every record that reads and writes itself through an archive.
class CObject {
public:
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar) { (void)ar; }
};
