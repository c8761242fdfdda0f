/*
 * Lets the user pick picture files and turns them into image fills for the page, for its swatches
 * or for a colour icon. Every choice runs through ChooseImageFiles, which starts in a remembered
 * folder and remembers the new one. The page keeps one path, m_path, read from its block at
 * construction and written back by SavePath; SetImage changes it and ShowPath brings the edit and
 * the preview into line with it. A user's choice leaves the page through ImageChosen, while
 * SetImage alone sends nothing.
 */
#include "app/panels/colour/image_texture_page.h"

#include "app/core/app_context.h"
#include "app/core/remembered_folder.h"
#include "figures/decorations/fill_render.h"
#include "foundation/fill/swatch_files.h"
#include "foundation/io/data_files.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/image_list_ctrl.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

const char kMaskFolderBlock[] = "MaskFilePath";

// Qt splits this text at each double semicolon into separate filters and offers the first by
// default. Patterns are listed in both cases because file names are case-sensitive on some
// systems.
QString ImageFilter() {
    return QStringLiteral(
        "All Formats (*.jpg *.JPG *.gif *.GIF *.tga *.TGA *.bmp *.BMP *.pcx *.PCX *.ico *.ICO "
        "*.png *.PNG *.tif *.TIF *.tiff *.psd *.PSD *.wbmp *.WBMP);;JPG (*.jpg *.JPG);;"
        "GIF (*.gif *.GIF);;BMP (*.bmp *.BMP);;TGA (*.tga *.TGA);;PCX (*.pcx *.PCX);;"
        "PNG (*.png *.PNG);;PSD (*.psd *.PSD);;TIFF (*.tif *.TIF *.tiff);;ICO (*.ico *.ICO);;"
        "WBMP (*.wbmp *.WBMP);;All files (*)");
}

bool IsFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The text of a block that holds a path ended by a zero byte: up to the
// first zero, and never past the block's end (a block written by another
// program may lack the zero).
QString BlockPath(const char* block) {
    std::vector<uint8_t> bytes;
    // A missing block gives an empty path, which the page shows as no picture.
    if (!LoadDataFile(block, bytes))
        return {};
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                             qsizetype(end - bytes.begin()));
}

} // namespace

QStringList ChooseImageFiles(const CAppContext& context, const char* folderBlock, bool several,
                             const QString& title) {
    CImageChoice choice;
    choice.title = title;
    choice.filter = ImageFilter();
    choice.folder = LoadRememberedFolder(folderBlock);
    choice.several = several;
    QStringList chosen;
    // A chooser set in the context takes the place of the file dialogs. A cancelled single dialog
    // returns an empty string, which is kept out of the list, so callers need only test for an
    // empty list.
    if (context.chooseImageFiles)
        chosen = context.chooseImageFiles(choice);
    else if (several)
        chosen = QFileDialog::getOpenFileNames(nullptr, title, choice.folder, choice.filter);
    else if (const QString path =
                 QFileDialog::getOpenFileName(nullptr, title, choice.folder, choice.filter);
             !path.isEmpty())
        chosen = {path};
    // The folder is remembered only after a real choice; cancelling keeps the old one. With
    // several files the first decides.
    if (!chosen.isEmpty())
        RememberFolderOf(folderBlock, chosen.front());
    return chosen;
}

void OpenImageForTexture(const CAppContext& context, CColorIconCtrl& swatch) {
    constexpr uint32_t kOwnFolder =
        CColorIconCtrl::kStyleMaterialFolder | CColorIconCtrl::kStyleMaskFolder |
        CColorIconCtrl::kStyleMaterialPaths | CColorIconCtrl::kStyleWipeFolder |
        CColorIconCtrl::kStyleBrushTextureFolder | CColorIconCtrl::kStylePatternFolder;
    // One of these style bits is enough: an icon with only kStyleWipeFolder already uses the mask
    // folder block, and icons with none share the image folder with the page.
    const char* block = (swatch.Style() & kOwnFolder) ? kMaskFolderBlock : kImageFolderBlock;
    const QStringList chosen = ChooseImageFiles(context, block, false);
    if (chosen.isEmpty() || !IsFile(chosen.front()))
        return;
    // Starts from the icon's own fill, so that its other settings survive the new picture. The
    // absolute path keeps the fill independent of the working directory.
    CFillStyle fill(swatch.GetFillStyle());
    fill.kind = 2;
    fill.SetImageFile(QFileInfo(chosen.front()).absoluteFilePath().toStdString());
    swatch.ChangeFillFromUser(fill);
}

CImageTexturePage::CImageTexturePage(const CAppContext& context, QWidget* parent)
    : CMaterialPage(kTemplateId, parent), m_context(context) {
    // Read before ShowPath below, which puts it into the edit and the preview.
    m_path = BlockPath(kPathBlock);
    m_preview = new CColorIconCtrl(
        this, kPreviewId, CColorIconCtrl::kStyleImageFile | CColorIconCtrl::kStyleFixedColour);
    m_preview->setFixedSize(96, 96);
    // The swatch's own renderer knows no picture files.
    m_preview->SetFillRenderer(&RenderFillToImage);
    m_pathEdit = new QLineEdit(this);
    // Typing is shut off, so a path gets here only through the file chooser, SetImage or the
    // stored block.
    m_pathEdit->setReadOnly(true);
    m_pathEdit->setObjectName(QStringLiteral("Path"));
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("Browse"));
    m_browse->setFixedWidth(32);
    m_list->setFixedSize(200, 110);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(m_preview, 0, 0, 1, 2);
    grid->addWidget(m_pathEdit, 1, 0);
    grid->addWidget(m_browse, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(2, 1);
    grid->addWidget(m_list, 0, 2, 3, 1);
    ShowPath();
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void CImageTexturePage::InitSwatches() {
    SetFileName(kImageSwatchFile);
    LoadSwatchFile(kColumns);
}

void CImageTexturePage::SetImage(const QString& path) {
    // An empty path or one that names no file leaves the page showing what it had.
    if (!IsFile(path))
        return;
    m_path = QFileInfo(path).absoluteFilePath();
    ShowPath();
}

void CImageTexturePage::SavePath() const {
    // The path with its zero byte, as the block has always been kept.
    QByteArray bytes = m_path.toUtf8();
    bytes.append('\0');
    // The size counts the zero: a.png is stored as 6 bytes, and BlockPath stops at the zero and
    // gives back the 5 letters.
    SaveDataFile(kPathBlock, bytes.constData(), size_t(bytes.size()));
}

void CImageTexturePage::PrepareCurrentFill() {
    // Kind 2 is the image kind, as in the panel's tabs.
    CurrentFill().kind = 2;
    CurrentFill().SetImageFile(m_path.toStdString());
}

void CImageTexturePage::AddCurrentSwatch() {
    // Adds one swatch per chosen file: three files of which one is gone give two swatches. Neither
    // m_path nor the panel's fill changes.
    const QStringList chosen = ChooseImageFiles(m_context, kImageFolderBlock, true);
    for (const QString& path : chosen) {
        // A file deleted since it was chosen is passed over.
        if (!IsFile(path))
            continue;
        CurrentFill().kind = 2;
        CurrentFill().SetImageFile(QFileInfo(path).absoluteFilePath().toStdString());
        AppendSwatch(CurrentFill());
    }
}

void CImageTexturePage::OnBrowse() {
    const QStringList chosen = ChooseImageFiles(m_context, kImageFolderBlock, false);
    if (chosen.isEmpty())
        return;
    SetImage(chosen.front());
    // Sends m_path and not the chosen text, because SetImage has made it absolute.
    emit ImageChosen(m_path);
}

void CImageTexturePage::ShowPath() {
    m_pathEdit->setText(m_path);
    // The preview gets a fresh fill with just the picture, so nothing of an earlier fill shows
    // through.
    CFillStyle preview;
    preview.kind = 2;
    preview.SetImageFile(m_path.toStdString());
    m_preview->SetFillStyle(preview);
}
