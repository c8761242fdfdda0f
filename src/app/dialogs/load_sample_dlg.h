// "Load Sample": the sample projects installed in the program folder's
// "Sample" folder, one of which the user opens. "Do not show this message
// next time", confirmed with Ok, keeps the dialog away from the start-up
// and the Load Sample command alike (the "ShowNextTime" block).
#pragma once

#include <QDialog>

#include <functional>

struct CAppContext;
class QCheckBox;
class QListWidget;

class CLoadSampleDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kListId = 908;
    // Opens the chosen project; its failures are its own to report.
    using Opener = std::function<bool(const QString& path)>;

    CLoadSampleDlg(Opener open, QWidget* parent = nullptr);

    // Whether the user asked not to see the dialog again.
    static bool IsSuppressed();
    // The dialog through the context's modal runner; Rejected at once,
    // without a window, while it is suppressed.
    int Run(const CAppContext& context);

    // The project files of the folder, ".qrv" in any case, sorted.
    static QStringList FindSamples(const QString& folder);
    // The "Sample" folder: QUORVANE_HOME's when it has one, else the
    // install's.
    static QString SampleFolder();

    QListWidget* List() const { return m_list; }
    QCheckBox* NotAgain() const { return m_notAgain; }

    void accept() override;

private:
    Opener m_open;
    QListWidget* m_list = nullptr;
    QCheckBox* m_notAgain = nullptr;
};
