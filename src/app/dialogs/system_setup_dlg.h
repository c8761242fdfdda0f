// "System Setup": the program-wide settings (grid, default figure length,
// selection feather, undo steps, the path colours, the independent render
// device and the mouse in screen captures) and the list of folders where
// pictures a project names are looked for ("IAMGE_PATH"). The settings
// apply as they change, so the canvas shows them at once; Cancel puts back
// what they were when the dialog opened. The folder list is saved with
// every addition and removal.
#pragma once

#include "scene/settings_records.h"

#include <QDialog>

#include <functional>

class CDataExchange;
class CSceneManager;
class QListWidget;

class CSystemSetupDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kIndependentDeviceId = 1253;
    static constexpr int kCaptureMouseId = 1254;
    static constexpr int kShowGridId = 1252;
    static constexpr int kGridSizeId = 1133;
    static constexpr int kDefaultFramesId = 1141;
    static constexpr int kFeatherId = 1142;
    static constexpr int kUndoStepsId = 1143;
    static constexpr int kPathLineColourId = 1308;
    static constexpr int kPathSelectedColourId = 1309;

    // Gives the folder the user chose; empty when cancelled.
    using FolderChooser = std::function<QString()>;
    // Tells the user a fixed text (a message box).
    using Teller = std::function<void(const QString& text)>;

    // refresh: the canvas takes a changed size setting (its scroll bars).
    CSystemSetupDlg(CSceneManager& scene, std::function<void()> refresh, QWidget* parent = nullptr);

    void SetFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    void SetTeller(Teller teller) { m_tell = std::move(teller); }

    QListWidget* Folders() const { return m_folders; }
    // "+" and "-".
    void AddFolder();
    void RemoveFolder();

    void reject() override;

private:
    void UpdateData(bool save);
    void DoDataExchange(CDataExchange& dx);
    void Apply(bool sizes);
    void SaveFolders();
    void Tell(const QString& text);

    CSceneManager& m_scene;
    std::function<void()> m_refresh;
    FolderChooser m_chooseFolder;
    Teller m_tell;
    // What Cancel puts back.
    CSystemSettings m_opened;
    uint32_t m_openedLineColour = 0;
    uint32_t m_openedSelectedColour = 0;
    uint32_t m_lineColour = 0;
    uint32_t m_selectedColour = 0;
    QListWidget* m_folders = nullptr;
    bool m_loading = false;
};
