/*
 * Writes each report to stderr and, where dialogs can be shown, also puts it in a message box.
 * While at least one CHeldReports lives, reports other than questions wait in m_held; when the
 * last one goes, a timer has ShowHeld show them in order of arrival.
 */
#include "app/core/report_sink.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

ReportAnswer ShowBox(QWidget* parent, ReportKind kind, const std::string& text,
                     const std::string& detail) {
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Quorvane"));
    box.setText(QString::fromStdString(text));
    if (!detail.empty())
        box.setDetailedText(QString::fromStdString(detail));
    switch (kind) {
    case ReportKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case ReportKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case ReportKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case ReportKind::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Closing the box or pressing Esc counts as Cancel.
        return box.exec() == QMessageBox::Ok ? ReportAnswer::Ok : ReportAnswer::Cancel;
    }
    box.exec();
    return ReportAnswer::Ok;
}

} // namespace

CHeldReports::CHeldReports(CMessageBoxReportSink& sink) : m_sink(sink) {
    ++m_sink.m_holders;
}

CHeldReports::~CHeldReports() {
    // Holders may nest, and only the last to go schedules the boxes. The zero timer shows them
    // from the event loop, not inside this destructor.
    if (--m_sink.m_holders == 0 && !m_sink.m_held.empty())
        QTimer::singleShot(0, &m_sink.m_showLater, [sink = &m_sink] { sink->ShowHeld(); });
}

void CMessageBoxReportSink::ShowHeld() {
    // The list is taken out first: a box runs its own event loop, and a report held meanwhile
    // would otherwise change the vector being walked.
    std::vector<CHeldReport> reports = std::exchange(m_held, {});
    for (const CHeldReport& report : reports)
        ShowBox(report.parent, report.kind, report.text, report.detail);
}

bool CanShowDialogs() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
           QGuiApplication::platformName() != QLatin1String("offscreen");
}

ReportAnswer CMessageBoxReportSink::Show(ReportKind kind, const std::string& text,
                                         const std::string& detail) {
    if (!detail.empty())
        std::fprintf(stderr, "quorvane: %s (%s)\n", text.c_str(), detail.c_str());
    else
        std::fprintf(stderr, "quorvane: %s\n", text.c_str());
    // With no one to ask, a question too is answered Ok.
    if (!CanShowDialogs())
        return ReportAnswer::Ok;

    // A question cannot wait, since its caller needs the answer now.
    if (m_holders > 0 && kind != ReportKind::Question) {
        m_held.push_back({m_parent, kind, text, detail});
        return ReportAnswer::Ok;
    }
    return ShowBox(m_parent, kind, text, detail);
}
