#include "foundation/io/report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Records what reaches it and, if asked, passes it on to the sink it found.
class CRecordingSink : public IReportSink {
public:
    explicit CRecordingSink(bool passOn = false, ReportAnswer answer = ReportAnswer::Ok)
        : m_passOn(passOn), m_answer(answer) {}
    ReportAnswer Show(ReportKind kind, const std::string& text, const std::string&) override {
        shown.push_back(text);
        return m_passOn ? m_installed.PassOn(kind, text, {}) : m_answer;
    }
    std::vector<std::string> shown;

private:
    bool m_passOn;
    ReportAnswer m_answer;
    CInstalledReportSink m_installed{*this};
};

} // namespace

// Sinks installed inside one another: the newest takes the messages, and
// each one's end gives them back to the sink it found, whatever that was.
TEST(ReportService, TheNewestInstalledSinkTakesMessagesUntilItEnds) {
    CRecordingSink outer(false, ReportAnswer::Cancel);
    std::optional<CRecordingSink> inner(std::in_place, true);
    // The inner sink passes the message on, as the renderer's counting sink
    // does, and the outer one answers.
    EXPECT_EQ(ReportMessage("first", ReportKind::Question), ReportAnswer::Cancel);
    EXPECT_EQ(inner->shown, (std::vector<std::string>{"first"}));
    inner.reset();
    EXPECT_EQ(ReportMessage("second", ReportKind::Warning), ReportAnswer::Cancel);
    EXPECT_EQ(outer.shown, (std::vector<std::string>{"first", "second"}));
}

// With no sink installed a message is printed, and a question that nobody
// can answer goes ahead.
TEST(ReportService, WithoutASinkMessagesGoToStandardErrorAndQuestionsGoAhead) {
    testing::internal::CaptureStderr();
    const ReportAnswer answer = ReportMessage("Save the changes?", ReportKind::Question, "why");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, ReportAnswer::Ok);
    EXPECT_EQ(printed, "quorvane: question: Save the changes? (why)\n");
}

// A sink that passes a message on while it is the first installed reaches
// the printing default, not a null sink.
TEST(ReportService, ThePassedOnMessageOfTheFirstSinkIsPrinted) {
    testing::internal::CaptureStderr();
    {
        CRecordingSink only(true);
        ReportMessage("Cannot open the file.", ReportKind::Error);
        EXPECT_EQ(only.shown, (std::vector<std::string>{"Cannot open the file."}));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quorvane: error: Cannot open the file.\n");
}
