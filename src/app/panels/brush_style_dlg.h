// The "Brush Style" window: the brush library. One brush set at a time as a
// column of sample strokes; its menu edits, renames, adds, imports from a
// Photoshop brush file and removes brushes, and switches between the five
// sets. A double click hands a copy of the brush to the panel whose current
// brush was clicked last. One window serves the whole program: the main
// window makes it hidden and the current-brush controls show it.
#pragma once

#include "paint/brush_library.h"

#include <QDialog>
#include <QPointer>

class CImageListCtrl;
class QMenu;
struct CAppContext;

class CBrushStyleDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kListId = 3162;
    static constexpr int kCellHeight = 42;
    static constexpr int kStrokeLength = 40;
    // The menu's commands.
    static constexpr int kCmdEdit = 32984;
    static constexpr int kCmdRename = 32983;
    static constexpr int kCmdAdd = 32770;
    static constexpr int kCmdImport = 32985;
    static constexpr int kCmdRemove = 32769;
    static constexpr int kCmdAirSet = 32928;
    static constexpr int kCmdDefaultSet = 32929;
    static constexpr int kCmdFxSet = 32930;
    static constexpr int kCmdSolidSet = 32931;
    static constexpr int kCmdPhotoshopSet = 32986;

    // Reads the current set; the window stays hidden where the profile
    // last had it.
    CBrushStyleDlg(CAppContext& context, QWidget* parent = nullptr);
    // Writes the set shown.
    ~CBrushStyleDlg() override;

    // Reads the current set file again and remakes every cell.
    void ReloadList();
    // The selected brush becomes a full copy of brush, keeping its name; a
    // message when none is selected.
    void ReplaceSelected(const CPaintBrush& brush);
    // Asks a name; on OK brush takes it and a copy is appended.
    void AddWithName(CPaintBrush& brush);
    // Appends the brush made from a picture (an imported Photoshop brush).
    void AddTextureBrush(int number, const std::string& imagePath);
    int GetCurSel() const;

    // The panel double-clicked brushes go to (an IBrushPanel), or null.
    void SetBrushPanel(QWidget* panel) { m_brushPanel = panel; }
    QWidget* BrushPanel() const { return m_brushPanel; }
    // Shows the window with its top left at the global point.
    void ShowBeside(const QPoint& topLeft);
    // Links the current-brush controls of a panel that opens to the
    // library, and makes the panel the one brushes go to when it takes them.
    void InstallBrushControls(QWidget& panel);
    // Runs a modal dialog of the library or of a brush panel.
    int RunModal(QDialog& dialog);

    // The menu commands.
    void OnEdit();
    void OnRename();
    void OnAdd();
    // Asks for the file (unless one is given) and imports it.
    void OnImport(const QString& path = {});
    void OnRemove();
    void SwitchSet(const std::string& setName);
    // The double click: the selected brush to the registered panel.
    void SendSelectedBrush();

    // Writes the set and the window's place; the main window calls it as it
    // closes.
    void SaveState();

    CBrushLibrary& Library() { return m_library; }
    CImageListCtrl* List() const { return m_list; }
    QMenu* Menu() const { return m_menu; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage Cell(CPaintBrush& brush) const;
    void RebuildCells();
    void ShowMenu();

    CAppContext& m_context;
    CBrushLibrary m_library;
    CImageListCtrl* m_list;
    QMenu* m_menu;
    QPointer<QWidget> m_brushPanel;
    int m_cellWidth = 0;
    bool m_saved = false;
};
