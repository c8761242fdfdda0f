// The services the program's windows give the model and the commands to
// call outwards. Each program's main owns one and hands it by reference to
// the main window, which hands its parts to the toolbox, the panels and the
// commands it builds; a window that answers a request puts itself into its
// slot while it lives. Two contexts in one process (two test windows) keep
// apart: nothing here is process-wide. The report sink is the one service
// that must be installed for the model to reach it (see report.h).
#pragma once

#include "app/core/report_sink.h"
#include "tools/tool_services.h"

#include <QDesktopServices>
#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

class CBrushStyleDlg;
class CColorTextureDlg;
class CToolOptionPage;

// What an image chooser asks the user for.
struct CImageChoice {
    QString title;
    QString filter;
    // Where the dialog starts; empty: wherever it likes.
    QString folder;
    // Several files at once (the image swatches' "Add").
    bool several = false;
};

struct CAppContext {
    // The model's messages in message boxes over the main window. The
    // program's main installs it for the program's run; the canvas holds
    // its messages while it paints.
    CMessageBoxReportSink reports;
    // What the canvas tools of the main window's toolbox ask for.
    CToolServices tools;
    // The docked page the tools' option panels show on; null until the main
    // window docks it, and again once it is gone.
    QPointer<CToolOptionPage> toolOptionPage;
    // Runs a modal dialog and gives its result; empty: the dialog's own
    // exec(). Tests answer in place of the user.
    std::function<int(QDialog& dialog)> runModal;
    // "Not Ask me Next Time" in the objects wizard: it stays silent until
    // the program starts again; not stored.
    bool objectsWizardSuppressed = false;
    // The open-file dialog of the image and movie panels: title, filter and
    // start folder in, the chosen path out (empty: cancelled); empty: the
    // system's file dialog. Tests answer in place of the user.
    std::function<QString(const QString& title, const QString& filter, const QString& folder)>
        chooseOpenFile;

    // The image file dialog (a preview of the picture, its size) of the
    // image choosers: the chosen paths, none when cancelled. The main window
    // installs it when empty; empty, the choosers use the plain file dialog.
    // Tests answer in place of the user.
    std::function<QStringList(const CImageChoice& choice)> chooseImageFiles;
    // The main window's "Color And Texture" panel: the current fill of the
    // painting tools and the chooser of the colour icons. Null until the
    // main window makes it, and again once it is gone.
    QPointer<CColorTextureDlg> colourPanel;
    // The brush library ("Brush Style"), made hidden by the main window;
    // null until then, and again once it is gone.
    QPointer<CBrushStyleDlg> brushLibrary;

    // The sizes the Project Setup dialog and the Animation Wizard offer:
    // empty until first shown, then the common sizes and every size the
    // user typed this run.
    std::vector<QSize> projectSetupSizes;
    std::vector<QSize> wizardSizes;
    // The wizard's scene size, kept between its runs; empty: its first
    // offer.
    QSize wizardSize;

    // Opens an address (a web page, a mail, a local page by its full path)
    // in the desktop's program for it; empty: the desktop services. Tests
    // answer in place of the desktop.
    std::function<bool(const QUrl& url)> openUrl;

    // The dialog through runModal, else exec().
    int RunModal(QDialog& dialog) const { return runModal ? runModal(dialog) : dialog.exec(); }
    // The address through openUrl, else the desktop services.
    bool OpenUrl(const QUrl& url) const {
        return openUrl ? openUrl(url) : QDesktopServices::openUrl(url);
    }
};
