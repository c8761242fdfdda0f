// The document: the open project's file name and its modified state over
// the scene manager, which holds the project itself. New, open and save go
// through here, and each stops playback first. Printing puts the frame
// rendered at the output size on the page at the print placement.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class CArgbImage;
class CSceneManager;
class QPainter;

// Where the frame lands on the printed page: the offset in device units
// and the scale in tenths (10: one output pixel to one device unit).
struct CPrintPlacement {
    QPoint offset{0, 0};
    double scale = 10.0;
};

class CVornixDoc : public QObject {
    Q_OBJECT

public:
    explicit CVornixDoc(CSceneManager& scene, QObject* parent = nullptr);

    // Runs before new, open and save: the main frame's Stop.
    void SetStopPlayback(std::function<void()> stop) { m_stopPlayback = std::move(stop); }
    // Empties both undo stacks; set once the undo manager exists.
    void SetClearUndo(std::function<void()> clear) { m_clearUndo = std::move(clear); }

    // A new project: the scene is reset (one empty figure to paint on,
    // the project settings kept) with no file name.
    void NewDocument();
    // Opens a project (or a file the opening by extension imports). A
    // failure is reported and keeps the project, its undo history and the
    // file name that were open.
    bool OpenDocument(const QString& path);
    // An import replaced the project: its undo history goes and it has no
    // file name (saving asks for one).
    void AdoptImportedProject();
    // Writes the project; a failure is reported and keeps the old file, the
    // file name and the undo history.
    bool SaveDocument(const QString& path);

    const QString& GetPathName() const { return m_path; }
    // The file's name, or "Untitled".
    QString GetTitle() const;
    bool IsModified() const;
    void SetModified(bool modified);

    static const CPrintPlacement& GetPrintPlacement() { return s_printPlacement; }
    static void SetPrintPlacement(const CPrintPlacement& placement) {
        s_printPlacement = placement;
    }

signals:
    // The file name or the project as a whole changed.
    void documentChanged();
    // Another project took the open one's place (new, opened or imported),
    // just before documentChanged.
    void projectReplaced();

private:
    void StopPlayback();
    void ClearUndo();

    CSceneManager& m_scene;
    QString m_path;
    std::function<void()> m_stopPlayback;
    std::function<void()> m_clearUndo;
    static CPrintPlacement s_printPlacement;
};

// The destination of a printed frame of width x height output pixels.
QRect PrintRect(int width, int height, const CPrintPlacement& placement);
// Draws the picture onto the painter at the placement.
void PrintFrame(QPainter& painter, const CArgbImage& picture, const CPrintPlacement& placement);
