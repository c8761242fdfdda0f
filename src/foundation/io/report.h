// The report service: how the model shows a message to the user.
//
// The model never draws a message box itself. It hands the program's own
// fixed text (and, where there is one, a detail for the log) to the sink that
// the front end installed: the window layer shows a message box, the CLI
// prints to stderr, tests capture.
#pragma once

#include <string>

enum class ReportKind { Information, Warning, Error, Question };
enum class ReportAnswer { Ok, Cancel };

class IReportSink {
public:
    virtual ~IReportSink() = default;
    // text: the message shown to the user. detail: what went wrong, for the
    // log (may be empty). Questions answer Ok or Cancel; others answer Ok.
    virtual ReportAnswer Show(ReportKind kind, const std::string& text,
                              const std::string& detail) = 0;
};

// What a message comes to while no sink is installed: it is printed to
// stderr, and questions are answered Ok.
ReportAnswer ShowOnStderr(ReportKind kind, const std::string& text, const std::string& detail);

// Installs a sink for the lifetime of the object and then restores the one
// it found; a sink that passes messages on hands them to PassOn. The
// installed sink is the one slot of the report service every program shares:
// its messages come from readers and renderers at any depth, most of which
// take no context, and each program's main installs its own sink (the
// window's message boxes, the renderer's counting one) around its run.
class CInstalledReportSink {
public:
    explicit CInstalledReportSink(IReportSink& sink);
    ~CInstalledReportSink();
    CInstalledReportSink(const CInstalledReportSink&) = delete;
    CInstalledReportSink& operator=(const CInstalledReportSink&) = delete;

    // The message shown by the sink installed before this one.
    ReportAnswer PassOn(ReportKind kind, const std::string& text, const std::string& detail) const;

private:
    IReportSink* m_previous;
};

ReportAnswer ReportMessage(const std::string& text, ReportKind kind = ReportKind::Information,
                           const std::string& detail = {});

// Shows the system's text for the calling thread's last error (errno).
void ShowLastErrorMessage();
// The text ShowLastErrorMessage would show.
std::string LastErrorText();
