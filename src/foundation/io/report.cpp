#include "foundation/io/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

class CStderrReportSink : public IReportSink {
public:
    ReportAnswer Show(ReportKind kind, const std::string& text,
                      const std::string& detail) override {
        static const char* const kLabels[] = {"info", "warning", "error", "question"};
        std::fprintf(stderr, "quorvane: %s: %s", kLabels[int(kind)], text.c_str());
        if (!detail.empty())
            std::fprintf(stderr, " (%s)", detail.c_str());
        std::fputc('\n', stderr);
        return ReportAnswer::Ok;
    }
};

CStderrReportSink g_stderrSink;
IReportSink* g_sink = &g_stderrSink;

} // namespace

void SetReportSink(IReportSink* sink) {
    g_sink = sink ? sink : &g_stderrSink;
}
IReportSink* GetReportSink() {
    return g_sink;
}

ReportAnswer ReportMessage(const std::string& text, ReportKind kind, const std::string& detail) {
    return g_sink->Show(kind, text, detail);
}

std::string LastErrorText() {
    const int code = errno;
    char buffer[256];
    // GNU strerror_r may return a static string rather than fill the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text ? std::string(text) : std::string("error ") + std::to_string(code);
}

void ShowLastErrorMessage() {
    ReportMessage(LastErrorText(), ReportKind::Information);
}
