/*
 * A file dialog for pictures with a side pane showing a preview and the size of the current file.
 * Each change of the current file, and each toggle of the preview box, goes through
 * OnFileNameChange, which opens the file afresh and refills the pane. On OK, accept may first run
 * a second dialog to choose a part of the picture, and keeps that rectangle for the caller. The
 * state of the part box is kept in the profile between uses.
 */
#include "app/import/image_file_dialog.h"

#include "app/core/app_paths.h"
#include "app/import/load_part_image_dialog.h"
#include "foundation/imagefile/image_file_reader.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

#include <vector>

namespace {

const char kLoadPartKey[] = "Image/LoadPart";
// Larger pictures are not decoded just to preview them.
constexpr int64_t kMaxPreviewPixels = int64_t(1) << 24;

} // namespace

// In a 96 by 96 frame a 200 by 100 picture gets height 96 * 100 / 200 = 48 and top (96 - 48) / 2 =
// 24. The products are taken in 64 bits so that large pictures do not overflow.
QRect PreviewRect(const QRect& frame, int pictureWidth, int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return {};
    int width = frame.width();
    int height = frame.height();
    if (pictureWidth > pictureHeight)
        height = int(int64_t(frame.width()) * pictureHeight / pictureWidth);
    else
        width = int(int64_t(frame.height()) * pictureWidth / pictureHeight);
    return QRect(frame.left() + (frame.width() - width) / 2,
                 frame.top() + (frame.height() - height) / 2, width, height);
}

CImageFileDlg::CImageFileDlg(QWidget* parent, const QString& title, const QString& filter,
                             const QString& folder, bool several)
    : QFileDialog(parent, title, folder, filter) {
    setObjectName(QStringLiteral("CImageFileDlg"));
    // Must come before layout() is used below: Qt's own dialog has a grid layout the pane can
    // join.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);

    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    m_frame = new QWidget(pane);
    m_frame->setFixedSize(kPreviewSide, kPreviewSide);
    m_preview = new QLabel(m_frame);
    m_preview->hide();
    m_previewBox = new QCheckBox(QStringLiteral("Preview"), pane);
    m_previewBox->setChecked(true);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(QStringLiteral("Size:"), pane));
    m_size = new QLabel(QStringLiteral("Unknown"), pane);
    m_size->setObjectName(QStringLiteral("SizeText"));
    sizeRow->addWidget(m_size, 1);
    m_loadPart = new QCheckBox(QStringLiteral("Load Part"), pane);
    // Restored before the toggled signal is connected, so loading the state does not write it
    // back.
    m_loadPart->setChecked(
        QSettings(ProfilePath(), QSettings::IniFormat).value(kLoadPartKey, 0).toInt() != 0);
    m_loadPart->hide();
    column->addWidget(m_frame);
    column->addWidget(m_previewBox);
    column->addLayout(sizeRow);
    column->addWidget(m_loadPart);
    column->addStretch(1);
    // One new column at the right, spanning all the existing rows.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);

    connect(this, &QFileDialog::currentChanged, this, &CImageFileDlg::OnFileNameChange);
    connect(m_previewBox, &QCheckBox::toggled, this, [this] {
        const QStringList selected = selectedFiles();
        OnFileNameChange(selected.isEmpty() ? QString() : selected.front());
    });
    // The choice is kept at once, whatever way the dialog ends.
    connect(m_loadPart, &QCheckBox::toggled, this, [](bool on) {
        QSettings(ProfilePath(), QSettings::IniFormat).setValue(kLoadPartKey, on ? 1 : 0);
    });
}

void CImageFileDlg::AllowLoadPart(bool allow) {
    m_loadPart->setVisible(allow);
}

bool CImageFileDlg::LoadPartChecked() const {
    // isHidden tells whether the box itself was hidden, not whether the dialog is on screen. A
    // state restored as checked therefore counts only after AllowLoadPart(true).
    return !m_loadPart->isHidden() && m_loadPart->isChecked();
}

QString CImageFileDlg::SizeText() const {
    return m_size->text();
}

bool CImageFileDlg::PreviewShown() const {
    return !m_preview->isHidden();
}

QRect CImageFileDlg::PreviewGeometry() const {
    return m_preview->geometry();
}

void CImageFileDlg::OnFileNameChange(const QString& path) {
    int x = 0, y = 0, width = 0, height = 0;
    CImageFileReader reader;
    // The tests stop at the first that fails, so a folder or an empty path never reaches the
    // reader.
    const bool known = QFileInfo(path).isFile() && reader.Open(path.toStdString()) &&
                       reader.GetInfo(x, y, width, height) && width > 0 && height > 0;
    m_size->setText(known ? QStringLiteral("[%1 X %2]").arg(width).arg(height)
                          : QStringLiteral("Unknown"));
    // The size text is already set, so a picture too large to preview still shows its dimensions.
    // 4096 by 4096 is exactly the limit and is still decoded.
    if (!known || !m_previewBox->isChecked() || int64_t(width) * height > kMaxPreviewPixels) {
        reader.Close();
        m_preview->hide();
        return;
    }
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    // A photograph read scaled down is told when it is placed, not while
    // the user looks through the folder.
    reader.SetTellsScaling(false);
    const bool read = reader.ReadPixels(pixels.data(), width, height) != 0;
    reader.Close();
    if (!read) {
        m_preview->hide();
        return;
    }
    const QRect place = PreviewRect(m_frame->rect(), width, height);
    // The image uses the vector's memory without copying it, so pixels must outlive the making of
    // the pixmap.
    const QImage picture(reinterpret_cast<const uchar*>(pixels.data()), width, height,
                         QImage::Format_ARGB32);
    // The aspect ratio can be ignored here because place already has the picture's shape.
    m_preview->setPixmap(QPixmap::fromImage(
        picture.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_preview->setGeometry(place);
    m_preview->show();
}

void CImageFileDlg::accept() {
    // Cleared on each try, since an earlier OK may have been followed by a return to the list.
    m_hasPart = false;
    const QStringList selected = selectedFiles();
    if (LoadPartChecked() && !selected.isEmpty() && QFileInfo(selected.front()).isFile()) {
        CLoadPartImageDlg part(this);
        // An unreadable picture is reported by the part dialog; the file is
        // still the user's choice.
        if (part.SetImagePath(selected.front())) {
            // Cancelling the part dialog leaves the file dialog open, so another file can be
            // picked.
            if (part.exec() != QDialog::Accepted)
                return;
            m_part = part.GetSelectedRect();
            m_hasPart = true;
        }
    }
    QFileDialog::accept();
}

QStringList RunImageFileDialog(QWidget* parent, const QString& title, const QString& filter,
                               const QString& folder, bool several) {
    // AllowLoadPart is not called here, so the part box stays hidden and OK returns whole files.
    CImageFileDlg dialog(parent, title, filter, folder, several);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}
