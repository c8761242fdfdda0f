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

// Installs a sink; nullptr restores the default one, which prints to stderr
// and answers questions with Ok.
void SetReportSink(IReportSink* sink);
IReportSink* GetReportSink();

ReportAnswer ReportMessage(const std::string& text, ReportKind kind = ReportKind::Information,
                           const std::string& detail = {});

// Shows the system's text for the calling thread's last error (errno).
void ShowLastErrorMessage();
// The text ShowLastErrorMessage would show.
std::string LastErrorText();
