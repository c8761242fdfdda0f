// The option panels of the image and movie figures and their tools: the
// file, the clip rectangle or the video's start frame, the open-file button
// and the button that restores the figure to its picture's (video's) own
// size. A panel shows the current figure of its kind and keeps its tool's
// settings in step with what it shows; each change of a figure's stored
// record is one undo step.
#pragma once

#include "tools/media_tools.h"
#include "ui/option_panel.h"

#include <QPointer>
#include <QString>

struct CAppContext;
class QLineEdit;
class CImageObject;
class CMovieObject;

class CImageObjectDlg : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11090;
    enum ControlId : int {
        kFileName = 213,
        kClipLeft = 116,
        kClipTop = 117,
        kClipRight = 119,
        kClipBottom = 211,
        kOpenFile = 113,
        kRestoreSize = 1166,
    };

    // The open-file button runs context's file chooser.
    CImageObjectDlg(CSceneManager& scene, const CAppContext& context, QWidget* parent = nullptr);

    // For an "Image" figure: its file name and clip rectangle; the Image
    // tool takes them.
    void LoadFromFigure(CGraph* figure) override;
    void SetFileName(const QString& path);
    const QString& GetFileName() const { return m_fileName; }
    const RECT& GetCropRect() const { return m_clip; }

    // A clip edit finished: the current Image figure takes the clip
    // rectangle, unless it is inverted (the edits then show the figure's
    // again).
    void OnClipChanged();
    void OnRestoreSize();
    // The chosen picture becomes the current Image figure's, whole.
    void OnOpenImageFile();

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void ApplyToTool() const;

    const CAppContext& m_context;
    QLineEdit* m_fileEdit = nullptr;
    QString m_fileName;
    RECT m_clip{0, 0, 0, 0};
};

class CMoviePropertyPanel : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 3161;
    static constexpr int kMaxStartFrame = 1000;
    enum ControlId : int {
        kPath = 1172,
        kTotalFrames = 1179,
        kStartFrame = 46,
        kOpenFile = 1175,
        kRestoreSize = 1166,
    };

    // The open-file button runs context's file chooser.
    CMoviePropertyPanel(CSceneManager& scene, const CAppContext& context,
                        QWidget* parent = nullptr);

    // For a "Movie" figure: its video start frame, frame count and path;
    // the video tool takes them.
    void LoadFromFigure(CGraph* figure) override;
    void SetPath(const QString& path);
    const QString& GetPath() const { return m_path; }
    void SetStartFrame(int frame);
    int GetStartFrame() const { return m_startFrame; }
    int GetTotalFrames() const { return m_totalFrames; }

    // The chosen video becomes the current Movie figure's.
    void OnOpenVideoFile();
    void OnStartFrameChanged();
    void OnRestoreSize();

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void ApplyToTool() const;

    const CAppContext& m_context;
    QLineEdit* m_pathEdit = nullptr;
    QLineEdit* m_totalEdit = nullptr;
    QString m_path;
    int m_totalFrames = 0;
    int m_startFrame = 0;
};

// The window layer's side of the media tools: a tool's panel on the tool
// option page while the tool is current, and the panel's file choice. It
// serves the tools of context from its construction to its end.
class CMediaToolPanels : public QObject, public IMediaToolPanels {
public:
    CMediaToolPanels(CSceneManager& scene, CAppContext& context, QObject* parent = nullptr);
    ~CMediaToolPanels() override;
    void ShowPanel(CTool& tool) override;
    void HidePanel(CTool& tool) override;
    void ChooseFile(CTool& tool) override;
    COptionPanel* Panel() const { return m_panel; }

private:
    // The tool's panel, made when missing; placed on the tool option page
    // when there is one.
    COptionPanel* PanelFor(CTool& tool);

    CSceneManager& m_scene;
    CAppContext& m_context;
    QPointer<COptionPanel> m_panel;
    int32_t m_toolId = 0;
};
