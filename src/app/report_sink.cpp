/*
 * Writes each report to stderr and then, where windows can be shown, opens a modal box for it,
 * whose answer counts only for a question; without windows the answer is Ok at once, for a
 * question too.
 */
#include "app/report_sink.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

bool CanShowDialogs() {
    // The cast gives null both for a plain QCoreApplication and for no application at all, so the
    // platform's name is asked only when a GUI application exists.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
           QGuiApplication::platformName() != QLatin1String("offscreen");
}

ReportAnswer CMessageBoxReportSink::Show(ReportKind kind, const std::string& text,
                                         const std::string& detail) {
    if (!detail.empty())
        std::fprintf(stderr, "quorvane: %s (%s)\n", text.c_str(), detail.c_str());
    else
        std::fprintf(stderr, "quorvane: %s\n", text.c_str());
    if (!CanShowDialogs())
        return ReportAnswer::Ok;

    QMessageBox box(m_parent);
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
        return box.exec() == QMessageBox::Ok ? ReportAnswer::Ok : ReportAnswer::Cancel;
    }
    box.exec();
    return ReportAnswer::Ok;
}
