// Helpers shared by the test executables.
#pragma once

#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/io/report.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Captures reports for the lifetime of the object instead of printing them.
class CCapturingReportSink : public IReportSink {
public:
    struct Entry {
        ReportKind kind;
        std::string text;
        std::string detail;
    };

    ReportAnswer Show(ReportKind kind, const std::string& text,
                      const std::string& detail) override {
        entries.push_back({kind, text, detail});
        return answer;
    }

    std::vector<Entry> entries;
    ReportAnswer answer = ReportAnswer::Ok;

private:
    CInstalledReportSink m_installed{*this};
};

// Points QUORVANE_HOME at a fresh temporary folder for the lifetime of the
// object, so settings blocks never touch the user's own.
class CTempHome {
public:
    CTempHome();
    ~CTempHome();
    CTempHome(const CTempHome&) = delete;
    CTempHome& operator=(const CTempHome&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::string m_previous;
    bool m_hadPrevious = false;
};

// The process's peak resident memory so far, in KiB: a test compares it
// before and after a step to bound what the step allocated.
long PeakKilobytes();

// What one step cost in a child process of its own, for tests that hold a
// reader of hostile files to a budget: the step's result, or minus the
// signal that ended the child (SIGXCPU past the CPU limit, SIGABRT for an
// uncaught exception); what it said; how far its peak resident memory grew
// beyond where the test stood; the CPU it took.
struct CBoundedRun {
    int status = 0;
    std::string message;
    long grownKilobytes = 0;
    double cpuSeconds = 0;
};
// Runs step in a forked child that is stopped after cpuLimitSeconds of CPU.
// The step returns its status and may set the message.
CBoundedRun RunBounded(const std::function<int(std::string& message)>& step, int cpuLimitSeconds);

// Whole-file helpers.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// One input of a reader's fuzz corpus (tests/fuzz/<reader>/). Inputs named
// "good-..." must read; "hand-..." ones are each made to break one check.
struct CCorpusFile {
    std::string name;
    std::vector<uint8_t> bytes;
    bool IsGood() const { return name.rfind("good-", 0) == 0; }
    bool IsHandBroken() const { return name.rfind("hand-", 0) == 0; }
};
// The inputs of tests/fuzz/<reader>/ whose names start with prefix ("" for
// every one), in name order.
std::vector<CCorpusFile> ReadFuzzCorpus(const std::string& reader, const std::string& prefix = "");

// How many inputs of a replayed corpus were good and how many hand-broken.
struct CCorpusCounts {
    int files = 0;
    int good = 0;
    int broken = 0;
};
// Reads every input of tests/fuzz/<reader>/ through read, which returns
// whether the input read and gives the reason when not: good inputs must
// read, hand-broken ones must fail with a reason.
CCorpusCounts
ExpectCorpusVerdicts(const std::string& reader,
                     const std::function<bool(const CCorpusFile&, std::string& error)>& read);

// Calls check with every proper prefix of bytes (its size is the second
// argument), each an exact-size copy so that a read past it is caught.
void ForEachTruncation(const std::vector<uint8_t>& bytes,
                       const std::function<void(const std::vector<uint8_t>&, size_t)>& check);
// Calls run with copies of bytes that have each value laid as an int32 at
// every offset: counts and sizes of awkward value wherever a reader looks.
void ForEachInt32Laid(const std::vector<uint8_t>& bytes, std::initializer_list<int32_t> values,
                      const std::function<void(const std::vector<uint8_t>&)>& run);

// A record's archive form in memory, written through its Serialize.
template <class T> std::vector<uint8_t> StoreToBytes(T& record) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    record.Serialize(ar);
    return file.Detach();
}

// Reads a record under a document version; true when the read succeeded and
// used every byte.
template <class T>
bool LoadFromBytes(const std::vector<uint8_t>& bytes, T& record, uint16_t version) {
    CDocumentVersionScope scope(version);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    record.Serialize(ar);
    return ar.IsOk() && ar.BytesLeft() == 0;
}
