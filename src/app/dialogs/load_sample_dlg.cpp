/*
 * Lists the ".qrv" projects of one folder and hands the chosen one to a callback supplied by the
 * caller. The constructor fills the list and keeps each file's full path in the item's user data,
 * because the visible text is only the base name. Run looks at the stored flag before it shows
 * anything, and accept is where that flag is written, so both sides must agree on its layout: one
 * 32-bit integer at the start of the block.
 */
#include "app/dialogs/load_sample_dlg.h"

#include "app/core/app_context.h"
#include "app/core/dialog_buttons.h"
#include "foundation/io/data_files.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr const char* kShowNextTimeBlock = "ShowNextTime";

} // namespace

CLoadSampleDlg::CLoadSampleDlg(Opener open, QWidget* parent)
    : QDialog(parent), m_open(std::move(open)) {
    setWindowTitle(QStringLiteral("Load Sample"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        QStringLiteral(
            "These are the samples installed on your system, do you want to open and learn..."),
        this);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Samples"));
    for (const QString& path : FindSamples(SampleFolder())) {
        auto* item = new QListWidgetItem(QFileInfo(path).completeBaseName(), m_list);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
    // With a row already current, Ok opens a sample even if the user never clicks the list.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CLoadSampleDlg::accept);
    layout->addWidget(m_list, 1);
    m_notAgain = new QCheckBox(QStringLiteral("Do not show this message next time"), this);
    layout->addWidget(m_notAgain);
    layout->addWidget(MakeOkCancelButtons(*this));
    resize(420, 320);
}

// A block that is absent or shorter than four bytes leaves the flag at 0, so the dialog is shown.
bool CLoadSampleDlg::IsSuppressed() {
    std::vector<uint8_t> block;
    int32_t flag = 0;
    if (LoadDataFile(kShowNextTimeBlock, block) && block.size() >= sizeof(flag))
        std::memcpy(&flag, block.data(), sizeof(flag));
    return flag != 0;
}

int CLoadSampleDlg::Run(const CAppContext& context) {
    if (IsSuppressed())
        return QDialog::Rejected;
    return context.RunModal(*this);
}

QString CLoadSampleDlg::SampleFolder() {
    return QString::fromStdString(FindProgramPath("Sample"));
}

QStringList CLoadSampleDlg::FindSamples(const QString& folder) {
    QStringList samples;
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        if (file.fileName().endsWith(QStringLiteral(".qrv"), Qt::CaseInsensitive))
            samples.append(file.absoluteFilePath());
    }
    return samples;
}

void CLoadSampleDlg::accept() {
    const int32_t flag = m_notAgain->isChecked() ? 1 : 0;
    const QListWidgetItem* item = m_list->currentItem();
    const QString path = item ? item->data(Qt::UserRole).toString() : QString();
    // Closing first hides the dialog before the opener runs. The file is checked again because it
    // may have gone since the list was filled.
    QDialog::accept();
    if (!path.isEmpty() && QFileInfo::exists(path) && m_open)
        m_open(path);
    // Written on acceptance only, so a rejected dialog keeps the stored flag; an unticked box
    // stores 0.
    SaveDataFile(kShowNextTimeBlock, &flag, sizeof(flag));
}
