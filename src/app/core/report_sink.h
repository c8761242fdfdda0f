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

// While one lives, the window's messages other than questions wait, and open
// once the last one has ended. The canvas holds them while it paints: a box
// opened there runs its own event loop in the middle of the painting, with
// another context current, and the canvas was left half drawn (grey) until
// something painted it again.
class CHeldReports {
public:
    CHeldReports();
    ~CHeldReports();
    CHeldReports(const CHeldReports&) = delete;
    CHeldReports& operator=(const CHeldReports&) = delete;
};

// Whether the platform shows windows to a user; on the offscreen platform
// (tests) a modal box would wait for no one, so messages go to stderr.
bool CanShowDialogs();
