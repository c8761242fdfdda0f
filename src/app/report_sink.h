// The window layer's report service: the model's messages in message boxes.
#pragma once

#include "foundation/io/report.h"

class QWidget;

class CMessageBoxReportSink : public IReportSink {
public:
    // Boxes open over parent (may be null).
    void SetParent(QWidget* parent) { m_parent = parent; }
    ReportAnswer Show(ReportKind kind, const std::string& text, const std::string& detail) override;

private:
    QWidget* m_parent = nullptr;
};

// Whether the platform shows windows to a user; on the offscreen platform
// (tests) a modal box would wait for no one, so messages go to stderr.
bool CanShowDialogs();
