// The window layer's report service: the model's messages in message boxes.
#pragma once

#include "foundation/io/report.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class CMessageBoxReportSink : public IReportSink {
public:
    // Boxes open over parent (may be null).
    void SetParent(QWidget* parent) { m_parent = parent; }
    ReportAnswer Show(ReportKind kind, const std::string& text, const std::string& detail) override;

private:
    friend class CHeldReports;
    struct CHeldReport {
        QPointer<QWidget> parent;
        ReportKind kind;
        std::string text;
        std::string detail;
    };
    // Shows what waited; boxes shown here may hold new messages (a paint
    // while a box is up): those come in a later round.
    void ShowHeld();

    QPointer<QWidget> m_parent;
    int m_holders = 0;
    std::vector<CHeldReport> m_held;
    // Owns the queued call that shows what waited, so a sink that is gone
    // before it runs drops it.
    QObject m_showLater;
};

// While one lives, the sink's messages other than questions wait, and open
// once the last one has ended. The canvas holds them while it paints: a box
// opened there runs its own event loop in the middle of the painting, with
// another context current, and the canvas was left half drawn (grey) until
// something painted it again.
class CHeldReports {
public:
    explicit CHeldReports(CMessageBoxReportSink& sink);
    ~CHeldReports();
    CHeldReports(const CHeldReports&) = delete;
    CHeldReports& operator=(const CHeldReports&) = delete;

private:
    CMessageBoxReportSink& m_sink;
};

// Whether the platform shows windows to a user; on the offscreen platform
// (tests) a modal box would wait for no one, so messages go to stderr.
bool CanShowDialogs();
