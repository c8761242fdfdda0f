// "Grab Frames ": the user opens a movie, plays and positions it, drags the
// area to take over the picture and chooses how many frames to take, at
// what interval and scale. The Grab Video Frames command then takes them
// (GrabVideoFrames) as Painter figures, one a project frame.
#pragma once

#include "foundation/geometry/geometry.h"
#include "media/grab_frame_source.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

class CValueEditCtrl;
class IAppWindow;
class QAction;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QToolBar;

// Tool bar commands of the dialog.
enum GrabFramesButton : int {
    kGrabOpenVideo = 3255,
    kGrabPlay = 3119,
    kGrabPause = 3254,
    kGrabStop = 3120,
    kGrabFirstFrame = 1176,
    kGrabPreviousFrame = 3116,
    kGrabNextFrame = 3115,
    kGrabLastFrame = 1178,
};

// Control ids of the dialog's fields.
enum GrabFramesField : int {
    kGrabLeft = 1150,
    kGrabTop = 1153,
    kGrabWidth = 1130,
    kGrabHeight = 1131,
    kGrabInterval = 1234,
    kGrabCount = 1133,
    kGrabScale = 1149,
};

// What the dialog hands the command when it ends with OK.
struct CGrabRequest {
    std::string path;
    RECT area{0, 0, 0, 0}; // left, top, right, bottom in movie pixels
    GrabTimeUnit unit = GrabTimeUnit::Milliseconds;
    double interval = 1.0;
    int count = 1;
    float scale = 1.0f;
    // Kept from the player at OK.
    int length = 0;
    int frameCount = 0;
    int currentFrame = 0;
};

class CGrabFramesDlg : public QDialog {
public:
    // chooseFile answers the "Movie File" dialog (title, filter, start
    // folder -> path, empty when cancelled); empty: the system's.
    using FileChooser =
        std::function<QString(const QString& title, const QString& filter, const QString& folder)>;
    CGrabFramesDlg(FileChooser chooseFile, QWidget* parent = nullptr);
    ~CGrabFramesDlg() override;

    // The Open dialog, then the movie at its first frame. Shown once as the
    // dialog opens.
    void OpenVideoFile();
    // Opens the movie at path; false with the program's message when it
    // cannot be read.
    bool OpenPath(const QString& path);
    void RunCommand(int id);
    QAction* Button(int id) const;
    CValueEditCtrl* Field(int id) const;
    QSlider* Slider() const { return m_slider; }
    QString TimeText() const;
    const CGrabFrameSource* Source() const { return m_source.get(); }
    CGrabRequest Request() const { return m_request; }
    // A rectangle dragged over the picture, in the picture widget's pixels.
    void SelectOnPicture(const QRect& rect);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class CVideoView;
    friend class CVideoView;

    void BuildToolBar();
    void ReadFields();
    void ShowArea();
    void SyncArea();
    void OnAreaEdited();
    void OnUnitChanged();
    void RefreshTime(int position);
    void RefreshTime();
    void SyncSlider();
    void UpdateButtons();
    void OnTick();
    GrabTimeUnit Unit() const;

    FileChooser m_chooseFile;
    std::unique_ptr<CGrabFrameSource> m_source;
    QString m_path;
    RECT m_area{0, 0, 0, 0}; // left, top, width, height
    CGrabRequest m_request;
    bool m_shownOnce = false;
    bool m_syncing = false;

    CVideoView* m_view = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_time = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLineEdit* m_pathEdit = nullptr;
    QRadioButton* m_seconds = nullptr;
    QRadioButton* m_frames = nullptr;
    QTimer m_playTimer;
};

// The Grab Video Frames command: the dialog, then the frames it asks for
// into the project as one undo step. A progress window with a Cancel
// button runs while the frames decode; cancelled, the frames taken so far
// are added.
void GrabVideoFrames(IAppWindow& window);
// Takes the frames the request asks for into the window's project; the
// number of figures added.
int GrabRequestedFrames(IAppWindow& window, const CGrabRequest& request);
