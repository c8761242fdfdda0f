// The "Export Animation" dialog: renders a range of frames into an AVI
// movie or a numbered sequence of BMP, TGA or JPEG files, with its own
// render loop: "Render" turns into "Stop" while it runs, the frame and file
// being written show in the dialog, the main status bar shows the progress.
// The scene counts as exporting for the dialog's whole life.
#pragma once

#include "media/frame_export.h"

#include <QDialog>
#include <QString>

#include <functional>

class CCanvasStatusBar;
class CSceneManager;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CExportAnimationDlg : public QDialog, private IRenderProgress {
    Q_OBJECT

public:
    enum class Format { Avi = 0, Bmp = 1, Tga = 2, Jpeg = 3 };

    // The format comes from the profile ("Video Render", "Format"; JPEG
    // frames by default), the quality from the project.
    CExportAnimationDlg(CSceneManager& scene, QWidget* parent = nullptr);
    // Keeps the format in the profile; the scene stops exporting.
    ~CExportAnimationDlg() override;

    // Where the progress shows; none when null.
    void SetStatusBar(CCanvasStatusBar* bar) { m_statusBar = bar; }
    // Runs the rendering with the frame renderer ready for output (the
    // window layer's drawing context set aside); by default straight.
    void SetRenderScope(std::function<void(const std::function<void()>&)> scope) {
        m_scope = std::move(scope);
    }
    // Before the dialog serves its events during a render.
    void SetBeforeEvents(std::function<void()> hook) { m_beforeEvents = std::move(hook); }
    // Tests answer the output file dialog (empty: cancelled).
    void SetChooseFile(std::function<QString(const QString& filter)> choose) {
        m_choose = std::move(choose);
    }

    Format GetFormat() const;
    void SetFormat(Format format);
    bool IsRendering() const { return m_rendering; }
    QString OutputPath() const { return m_outputPath; }

    QPushButton* RenderButton() const { return m_render; }
    QPushButton* ExitButton() const { return m_exit; }
    QLineEdit* FileNameEdit() const { return m_fileName; }
    QLineEdit* FrameEdit() const { return m_frame; }
    QSpinBox* RateEdit() const { return m_rate; }
    QSpinBox* StartEdit() const { return m_start; }
    QSpinBox* EndEdit() const { return m_end; }
    QComboBox* CodecBox() const { return m_codec; }
    QButtonGroup* QualityGroup() const { return m_quality; }

    // "Render": chooses the output file and renders; while rendering
    // ("Stop") it ends the rendering at the next frame.
    void OnRender();

protected:
    // Exit, Escape and closing the window do nothing while rendering.
    void reject() override;

private:
    bool ChooseOutputFile(const QString& filter);
    // The numbered files of the range that exist already: false when the
    // user does not want them replaced.
    bool ConfirmReplacingFrameFiles();
    void RenderAvi();
    void RenderSequence();
    void BeginRender();
    void EndRender();
    // The frame being written, and its file when there is one.
    void ShowProgress(const QString& name, int frame);
    void OnQuality(int quality);
    void OnFormat();

    void SetProgress(int thousandths) override;
    bool IsCancelled() override;

    CSceneManager& m_scene;
    QLineEdit* m_fileName;
    QLineEdit* m_frame;
    QButtonGroup* m_format;
    QComboBox* m_codec;
    QButtonGroup* m_quality;
    QSpinBox* m_rate;
    QSpinBox* m_start;
    QSpinBox* m_end;
    QPushButton* m_render;
    QPushButton* m_exit;
    CCanvasStatusBar* m_statusBar = nullptr;
    std::function<void(const std::function<void()>&)> m_scope;
    std::function<void()> m_beforeEvents;
    std::function<QString(const QString&)> m_choose;
    QString m_outputPath;
    bool m_rendering = false;
    // Progress reports of the running render: one before each frame.
    int m_framesStarted = 0;
};
