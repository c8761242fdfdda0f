#include "media/temp_output.h"

#include "foundation/io/archive.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

CTemporaryOutput::~CTemporaryOutput() {
    Discard();
}

bool CTemporaryOutput::Create(const std::string& path, std::string& error) {
    Discard();
    if (const int code = NonRegularTargetError(path)) {
        error = path + (code == EISDIR ? ": is a folder" : ": not a regular file");
        return false;
    }
    if (IsReadOnlyTarget(path)) {
        error = path + ": cannot be written: " + std::strerror(EACCES);
        return false;
    }
    // Through a symbolic link, the file it names is replaced and the link
    // stays.
    const int fd = m_temp.Open(AtomicWriteTarget(path));
    if (fd < 0) {
        error = path + ": cannot be created: " + std::strerror(errno);
        return false;
    }
    m_file = fdopen(fd, "w+b");
    if (!m_file) {
        error = path + ": cannot be created: " + std::strerror(errno);
        ::close(fd);
        m_temp.Discard();
        return false;
    }
    m_path = path;
    return true;
}

bool CTemporaryOutput::Commit(std::string& error) {
    if (!m_file) {
        error = m_path + ": nothing to write";
        return false;
    }
    // The reason of the first step that fails is the one reported: the look
    // at the target after it sets errno to a reason of its own.
    int reason = 0;
    bool ok = true;
    const auto step = [&](bool done) {
        if (!done && reason == 0)
            reason = errno;
        ok = done && ok;
    };
    step(std::fflush(m_file) == 0);
    // On disk before the rename: a crash after it must not leave an empty
    // file where the old one was.
    step(fsync(fileno(m_file)) == 0);
    step(std::fclose(m_file) == 0);
    m_file = nullptr;
    if (ok)
        step(m_temp.Place());
    if (ok)
        return true;
    error = m_path + ": could not be written: " + std::strerror(reason != 0 ? reason : errno);
    Discard();
    return false;
}

void CTemporaryOutput::Discard() {
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_temp.Discard();
}

std::string MakeScratchFile(const std::string& ending, std::string& error) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/KPXXXXXX" + ending;
    const int fd = mkstemps(path.data(), int(ending.size()));
    if (fd < 0) {
        error = path + ": cannot be created: " + std::strerror(errno);
        return {};
    }
    ::close(fd);
    return path;
}
