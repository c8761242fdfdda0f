/*
 * Gives tests a private settings folder, a metered child process, whole-file reading and writing,
 * and replay of stored or mutated inputs. RunBounded forks; its child sends status, memory growth,
 * message length and message through a pipe, and the parent reads them in that same order before
 * it waits for the child. ExpectCorpusVerdicts takes its inputs from ReadFuzzCorpus, which loads
 * them with ReadFileBytes. CTempHome changes an environment variable the whole process shares, so
 * overlapping objects must end in the reverse of the order they began.
 */
#include "test_support.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

CTempHome::CTempHome() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvane-test-XXXXXX").string();
    // mkdtemp creates the folder and overwrites the X's in place, so pattern holds the real path
    // only after this call.
    if (!mkdtemp(pattern.data()))
        std::abort();
    m_path = pattern;
    if (const char* previous = std::getenv("QUORVANE_HOME")) {
        m_hadPrevious = true;
        m_previous = previous;
    }
    setenv("QUORVANE_HOME", m_path.c_str(), 1);
}

CTempHome::~CTempHome() {
    // The flag, not the text, decides: a variable that was set but empty is put back as empty, not
    // removed.
    if (m_hadPrevious)
        setenv("QUORVANE_HOME", m_previous.c_str(), 1);
    else
        unsetenv("QUORVANE_HOME");
    // The error_code overload reports a failed removal through ec, where the other would throw out
    // of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

namespace {

// One write may take only part of the data, so it repeats from where the last one stopped.
bool WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

// A closed pipe reads as 0 bytes, so a child that died halfway through its report gives false
// here.
bool ReadAll(int fd, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got <= 0)
            return false;
        bytes += got;
        size -= size_t(got);
    }
    return true;
}

} // namespace

// The step works on a copy of the process's memory: what it changes in captured variables stays in
// the child, and only its return value and message come back. A status of -1000 means no complete
// report arrived, and lies outside the range of negated signal numbers.
CBoundedRun RunBounded(const std::function<int(std::string& message)>& step, int cpuLimitSeconds) {
    CBoundedRun run;
    int channel[2];
    if (pipe(channel) != 0) {
        run.status = -1000;
        return run;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // The soft limit raises SIGXCPU; the hard one, a second later, kills a step that survives
        // it. A limit of 5 gives 5 and 6.
        const rlimit cpu{rlim_t(cpuLimitSeconds), rlim_t(cpuLimitSeconds) + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        const long before = PeakKilobytes();
        std::string message;
        const int32_t status = step(message);
        const long grown = PeakKilobytes() - before;
        const uint64_t length = message.size();
        const bool sent = WriteAll(channel[1], &status, sizeof status) &&
                          WriteAll(channel[1], &grown, sizeof grown) &&
                          WriteAll(channel[1], &length, sizeof length) &&
                          WriteAll(channel[1], message.data(), message.size());
        // _exit skips exit handlers and stdio flushing, which would otherwise repeat in the child
        // what belongs to the parent.
        _exit(sent ? 0 : 1);
    }
    // While the parent held this end open, its reads would never see the end of the pipe after a
    // child's death.
    close(channel[1]);
    int32_t status = 0;
    uint64_t length = 0;
    // Reading comes before wait4, since a child with a message larger than the pipe holds blocks
    // until someone reads. The length is checked before resize, so a message of 1 MiB or more is
    // not accepted.
    const bool got = child > 0 && ReadAll(channel[0], &status, sizeof status) &&
                     ReadAll(channel[0], &run.grownKilobytes, sizeof run.grownKilobytes) &&
                     ReadAll(channel[0], &length, sizeof length) && length < (1u << 20) &&
                     (run.message.resize(size_t(length)), true) &&
                     ReadAll(channel[0], run.message.data(), run.message.size());
    close(channel[0]);
    int ended = 0;
    rusage usage{};
    if (child > 0)
        wait4(child, &ended, 0, &usage);
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A signal outranks whatever was read.
    if (child > 0 && WIFSIGNALED(ended))
        run.status = -WTERMSIG(ended);
    else
        run.status = got ? status : -1000;
    return run;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<CCorpusFile> ReadFuzzCorpus(const std::string& reader, const std::string& prefix) {
    std::vector<CCorpusFile> files;
    const std::filesystem::path folder = std::filesystem::path(QUORVANE_FUZZ_CORPUS_DIR) / reader;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            files.push_back({std::move(name), ReadFileBytes(entry.path().string())});
    }
    // Directory iteration has no set order; sorting makes each replay run alike.
    std::sort(files.begin(), files.end(),
              [](const CCorpusFile& a, const CCorpusFile& b) { return a.name < b.name; });
    return files;
}

CCorpusCounts
ExpectCorpusVerdicts(const std::string& reader,
                     const std::function<bool(const CCorpusFile&, std::string& error)>& read) {
    CCorpusCounts counts;
    for (const CCorpusFile& file : ReadFuzzCorpus(reader)) {
        std::string error;
        const bool ok = read(file, error);
        ++counts.files;
        if (file.IsGood()) {
            EXPECT_TRUE(ok) << file.name << ": " << error;
            ++counts.good;
        }
        // An input with neither prefix is still read and counted in files, with no verdict
        // expected, so files can exceed good plus broken.
        if (file.IsHandBroken()) {
            EXPECT_FALSE(ok) << file.name;
            EXPECT_FALSE(error.empty()) << file.name;
            ++counts.broken;
        }
    }
    return counts;
}

void ForEachTruncation(const std::vector<uint8_t>& bytes,
                       const std::function<void(const std::vector<uint8_t>&, size_t)>& check) {
    // Three bytes give sizes 0, 1 and 2; the full size is left out.
    for (size_t size = 0; size < bytes.size(); ++size)
        check(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(size)), size);
}

void ForEachInt32Laid(const std::vector<uint8_t>& bytes, std::initializer_list<int32_t> values,
                      const std::function<void(const std::vector<uint8_t>&)>& run) {
    // Offsets go up by one, not four, hence memcpy for unaligned places. Six bytes and two values
    // make 3 * 2 = 6 runs; fewer than four bytes make none.
    for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
        for (int32_t value : values) {
            std::vector<uint8_t> laid = bytes;
            std::memcpy(laid.data() + at, &value, 4);
            run(laid);
        }
    }
}
