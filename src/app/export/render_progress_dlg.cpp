/*
 * Runs an export driver on the UI thread behind a modal progress window. Run shows the window and
 * hands itself to the driver as its IRenderProgress. The window's events are served inside
 * IsCancelled, so a click on Cancel during that call sets m_cancelled and is returned by the same
 * call.
 */
#include "app/export/render_progress_dlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CRenderProgressDlg::CRenderProgressDlg(QWidget* parent)
    : QDialog(parent), m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setWindowTitle(QStringLiteral("Movie Render"));
    setModal(true);
    m_bar->setRange(0, 1000);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(280);
    connect(m_cancel, &QPushButton::clicked, this, &CRenderProgressDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
}

CExportResult
CRenderProgressDlg::Run(const std::function<CExportResult(IRenderProgress&)>& driver) {
    m_cancelled = false;
    // Set before the first events are served, so a Cancel arriving then is only noted and waits
    // for the driver's first poll.
    m_running = true;
    show();
    QCoreApplication::processEvents();
    CExportResult result = driver(*this);
    m_running = false;
    hide();
    return result;
}

void CRenderProgressDlg::SetProgress(int thousandths) {
    m_bar->setValue(thousandths);
    // 456 puts the bar at 456 of 1000 and reads as 45%, the division dropping the rest.
    setWindowTitle(QStringLiteral("Render Process (%1%)").arg(thousandths / 10));
}

bool CRenderProgressDlg::IsCancelled() {
    if (m_beforeEvents)
        m_beforeEvents();
    QCoreApplication::processEvents();
    return m_cancelled;
}

void CRenderProgressDlg::reject() {
    m_cancelled = true;
    if (!m_running)
        QDialog::reject();
}

void CRenderProgressDlg::closeEvent(QCloseEvent* event) {
    if (m_running) {
        m_cancelled = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
