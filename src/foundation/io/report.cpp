/*
 * Routes messages to the installed sink, or to stderr when there is none. Installed sinks form a
 * chain through m_previous, with g_sink pointing at the newest.
 */
#include "foundation/io/report.h"

#include "foundation/io/report_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

IReportSink* g_sink = nullptr;

} // namespace

std::string ReportLine(const char* program, ReportKind kind, const std::string& text,
                       const std::string& detail) {
    // Indexed by the enum's value, so the order must follow ReportKind.
    static const char* const kLabels[] = {"info", "warning", "error", "question"};
    std::string line = std::string(program) + ": " + kLabels[int(kind)] + ": " + text;
    if (!detail.empty())
        line += " (" + detail + ")";
    return line + "\n";
}

ReportAnswer ShowOnStderr(ReportKind kind, const std::string& text, const std::string& detail) {
    std::fputs(ReportLine("quorvane", kind, text, detail).c_str(), stderr);
    return ReportAnswer::Ok;
}

// The previous sink is saved before the body replaces it. The sink is held by pointer and must
// outlive this object.
CInstalledReportSink::CInstalledReportSink(IReportSink& sink) : m_previous(g_sink) {
    g_sink = &sink;
}

// Puts back what the constructor found, so nested objects must be destroyed in reverse order of
// construction.
CInstalledReportSink::~CInstalledReportSink() {
    g_sink = m_previous;
}

ReportAnswer CInstalledReportSink::PassOn(ReportKind kind, const std::string& text,
                                          const std::string& detail) const {
    return m_previous ? m_previous->Show(kind, text, detail) : ShowOnStderr(kind, text, detail);
}

ReportAnswer ReportMessage(const std::string& text, ReportKind kind, const std::string& detail) {
    return g_sink ? g_sink->Show(kind, text, detail) : ShowOnStderr(kind, text, detail);
}

std::string LastErrorText() {
    // Saved first, before a later call can change errno.
    const int code = errno;
    char buffer[256];
    // GNU strerror_r may return a static string rather than fill the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text ? std::string(text) : std::string("error ") + std::to_string(code);
}

void ShowLastErrorMessage() {
    ReportMessage(LastErrorText(), ReportKind::Information);
}
