#include "test_support.h"

#include <sys/resource.h>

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
    if (m_hadPrevious)
        setenv("QUORVANE_HOME", m_previous.c_str(), 1);
    else
        unsetenv("QUORVANE_HOME");
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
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
    for (size_t size = 0; size < bytes.size(); ++size)
        check(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(size)), size);
}

void ForEachInt32Laid(const std::vector<uint8_t>& bytes, std::initializer_list<int32_t> values,
                      const std::function<void(const std::vector<uint8_t>&)>& run) {
    for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
        for (int32_t value : values) {
            std::vector<uint8_t> laid = bytes;
            std::memcpy(laid.data() + at, &value, 4);
            run(laid);
        }
    }
}
