/*
 * Shows the icon groups of a module file as thumbnails and passes the chosen index to the extract
 * tool. The tool holds the path, the loaded file and the selection, and FillList draws the list
 * from them again after a load or a change of cell size. A path from the dialog or from the tool
 * goes through LoadModuleIcons.
 */
#include "app/panels/exe_icon_panel.h"

#include "app/core/remembered_folder.h"
#include "foundation/raster/argb_image.h"
#include "tools/extract/icon_extract_tool.h"
#include "ui/image_list_ctrl.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

CExeIconPanel::CExeIconPanel(CSceneManager& scene, CIconExtractTool* tool, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_tool(tool), m_path(new QLineEdit(this)),
      m_browse(new QPushButton(QStringLiteral("..."), this)),
      m_list(new CImageListCtrl(this, kListId, CImageListCtrl::kStyleBorder)),
      m_message(new QLabel(this)) {
    setObjectName(QStringLiteral("ExeIconPanel"));
    m_path->setObjectName(QString::number(kPathId));
    m_path->setPlaceholderText(QStringLiteral("Select EXE,DLL Files"));
    m_path->setReadOnly(true);
    m_browse->setObjectName(QString::number(kBrowseId));
    m_browse->setFixedWidth(28);
    m_message->setWordWrap(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_path, 0, 0);
    layout->addWidget(m_browse, 0, 1);
    layout->addWidget(m_list, 1, 0, 1, 2);
    layout->addWidget(m_message, 2, 0, 1, 2);
    layout->setRowStretch(1, 1);
    m_list->setMinimumHeight(200);
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_list, &CCustomControl::Notify, this, [this](int, int) {
        // Notices that come while FillList empties and refills the list are dropped, so they
        // cannot overwrite the tool's selected index.
        if (m_tool && !m_filling)
            m_tool->SetSelected(m_list->GetCurSel());
    });
    // The cells get their size before the file is looked at, because FillList draws each thumbnail
    // at m_cellSize pixels.
    FitCells();
    if (m_tool) {
        m_path->setText(QString::fromStdString(m_tool->GetPath()));
        // A file the tool already holds is listed without reading it again. A remembered path is
        // loaded only if it still exists, so a deleted file gives an empty list and no error text.
        if (!m_tool->GetFile().Groups().empty())
            FillList();
        else if (!m_tool->GetPath().empty() && QFileInfo::exists(m_path->text()))
            LoadModuleIcons(m_path->text());
    }
}

void CExeIconPanel::FitCells() {
    int columns = 1;
    const int cell = FitIconCells(m_list->width(), m_cellSize, columns);
    // FillList decodes every icon again, so a resize that changes neither the cell size nor the
    // column count stops here.
    if (cell == m_list->CellSize().width() && columns == m_list->Columns())
        return;
    m_cellSize = cell;
    m_list->SetCellSize(cell, cell);
    m_list->SetColumns(columns);
    FillList();
}

void CExeIconPanel::resizeEvent(QResizeEvent* event) {
    COptionPanel::resizeEvent(event);
    FitCells();
}

bool CExeIconPanel::LoadModuleIcons(const QString& path) {
    if (!m_tool)
        return false;
    std::string error;
    if (!m_tool->LoadFile(path.toStdString(), error)) {
        m_message->setText(QString::fromStdString(error));
        return false;
    }
    m_message->clear();
    m_path->setText(path);
    FillList();
    return true;
}

void CExeIconPanel::FillList() {
    if (!m_tool || !m_list)
        return;
    // Emptying and filling the list is no choice of the user's.
    m_filling = true;
    // The index is read before the list is emptied and set again after the loop, so a refill
    // caused by a resize keeps the user's choice.
    const int selected = m_tool->GetSelected();
    m_list->RemoveAll();
    const CIconFile& file = m_tool->GetFile();
    const QColor background = palette().color(QPalette::Window);
    for (size_t i = 0; i < file.Groups().size(); ++i) {
        QImage cell(m_cellSize, m_cellSize, QImage::Format_ARGB32);
        cell.fill(background);
        CArgbImage icon;
        std::string error;
        if (file.LoadIcon(i, icon, error)) {
            // This QImage only wraps the pixels of icon, at four bytes a pixel, so icon must
            // outlive it. The painter ends with this block, before the finished cell is handed to
            // the list.
            const QImage picture(reinterpret_cast<const uchar*>(icon.Pixels()), icon.Width(),
                                 icon.Height(), icon.Width() * 4, QImage::Format_ARGB32);
            QPainter p(&cell);
            // A picture larger than the cell is drawn to fit it.
            const QSize size = picture.size().boundedTo(cell.size());
            // The picture is centred: in a 48 pixel cell a 32 pixel icon starts at (48 - 32) / 2 =
            // 8, and a 256 pixel one is bounded to 48 and starts at 0.
            p.drawImage(
                QRect(QPoint((m_cellSize - size.width()) / 2, (m_cellSize - size.height()) / 2),
                      size),
                picture);
        }
        // A group whose icon fails to load still gets a plain cell, so that list positions can
        // stand for group indices.
        m_list->InsertImage(-1, cell);
    }
    m_list->SetCurSel(selected);
    m_filling = false;
}

void CExeIconPanel::OnBrowse() {
    QString folder = LoadRememberedFolder(kIconFolderBlock);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString path = m_chooseFile
                             ? m_chooseFile(folder)
                             : QFileDialog::getOpenFileName(
                                   this, QStringLiteral("Select executable File"), folder,
                                   QStringLiteral("Files (*.exe *.dll *.ico);;All files (*)"));
    if (path.isEmpty())
        return;
    // The folder is remembered before the load, so the next dialog starts there even when this
    // file cannot be read.
    RememberFolderOf(kIconFolderBlock, path, true);
    LoadModuleIcons(path);
}
