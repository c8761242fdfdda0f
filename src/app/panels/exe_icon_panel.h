// The Icon Extract tool's panel: the program file, library or icon file
// whose icons are listed ("..." chooses it), and the thumbnails of its icon
// groups; the one selected is placed by the next drag on the canvas.
#pragma once

#include "ui/option_panel.h"

class CIconExtractTool;
class CImageListCtrl;
class QLineEdit;
class QPushButton;

class CExeIconPanel : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11149;
    static constexpr int kPathId = 607;
    static constexpr int kBrowseId = 701;
    static constexpr int kListId = 1180;
    static constexpr int kDefaultCellSize = 48;

    // The panel lists the tool's file (the one of the last run, when it can
    // be read). The tool may be null.
    explicit CExeIconPanel(CSceneManager& scene, CIconExtractTool* tool = nullptr,
                           QWidget* parent = nullptr);

    // Lists the icons of the file; false, with a message in the panel and
    // the list as it was, when it cannot be read.
    bool LoadModuleIcons(const QString& path);
    // The file dialog of "..." in a test's hands: the chosen path, or empty.
    void SetFileChooser(std::function<QString(const QString& folder)> choose) {
        m_chooseFile = std::move(choose);
    }

    CImageListCtrl* List() const { return m_list; }
    QLineEdit* PathEdit() const { return m_path; }
    QPushButton* BrowseButton() const { return m_browse; }
    int CellSize() const { return m_cellSize; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnBrowse();
    void FitCells();
    void FillList();

    CIconExtractTool* m_tool;
    QLineEdit* m_path;
    QPushButton* m_browse;
    CImageListCtrl* m_list;
    class QLabel* m_message;
    int m_cellSize = kDefaultCellSize;
    bool m_filling = false;
    std::function<QString(const QString& folder)> m_chooseFile;
};
