// The "Movie Render" dialog: shown, modal, while an export driver renders
// the project's frames, with a progress bar and "Cancel". The driver runs on
// the UI thread; the dialog's events are served between its frames
// (IRenderProgress::IsCancelled), so Cancel, Escape and closing the window
// stop it after the frame it is on.
#pragma once

#include "media/frame_export.h"

#include <QDialog>

#include <functional>

class QProgressBar;
class QPushButton;

class CRenderProgressDlg : public QDialog, public IRenderProgress {
    Q_OBJECT

public:
    explicit CRenderProgressDlg(QWidget* parent = nullptr);

    // Shows the dialog, runs the driver with the dialog as its progress and
    // closes the dialog when it returns.
    CExportResult Run(const std::function<CExportResult(IRenderProgress&)>& driver);

    // Called before the dialog serves its events, so that whoever draws
    // the frames gives the window layer its drawing context back.
    void SetBeforeEvents(std::function<void()> hook) { m_beforeEvents = std::move(hook); }

    // The bar's position and the caption "Render Process (N%)".
    void SetProgress(int thousandths) override;
    bool IsCancelled() override;

    bool CancelRequested() const { return m_cancelled; }
    QProgressBar* Bar() const { return m_bar; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    // Cancel, Escape: ask the driver to stop; the dialog stays until it has.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    std::function<void()> m_beforeEvents;
    bool m_cancelled = false;
    bool m_running = false;
};
