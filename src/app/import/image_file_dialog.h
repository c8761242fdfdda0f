// The program's dialog for picking picture files: the file dialog with a
// pane beside the list that previews the selected picture, gives its size
// as "[W X H]" and, where the caller allows it, offers "Load Part" (then
// the part to keep is chosen in the Load Part of Image dialog on OK).
// Always Qt's own dialog: the system's has no room for the pane.
#pragma once

#include "foundation/geometry/geometry.h"

#include <QFileDialog>
#include <QRect>

class QCheckBox;
class QLabel;

// The largest rectangle of the picture's shape inside frame, centred:
// a picture wider than high keeps the frame's width, else its height
// (integer arithmetic). Empty for a picture without pixels.
QRect PreviewRect(const QRect& frame, int pictureWidth, int pictureHeight);

class CImageFileDlg : public QFileDialog {
    Q_OBJECT

public:
    static constexpr int kPreviewSide = 96;

    CImageFileDlg(QWidget* parent, const QString& title, const QString& filter,
                  const QString& folder, bool several);

    // Shows "Load Part" (the profile keeps its last state).
    void AllowLoadPart(bool allow);
    bool LoadPartChecked() const;
    // After OK with "Load Part": the part of the first file the user kept.
    bool HasPart() const { return m_hasPart; }
    RECT Part() const { return m_part; }

    // The pane's state, for tests: the size text and where the preview is.
    QString SizeText() const;
    bool PreviewShown() const;
    QRect PreviewGeometry() const;
    QCheckBox* PreviewBox() const { return m_previewBox; }
    QCheckBox* LoadPartBox() const { return m_loadPart; }

    // The pane follows the file under the cursor.
    void OnFileNameChange(const QString& path);

    void accept() override;

private:
    QCheckBox* m_previewBox = nullptr;
    QCheckBox* m_loadPart = nullptr;
    QWidget* m_frame = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_size = nullptr;
    bool m_hasPart = false;
    RECT m_part{0, 0, 0, 0};
};

// The chooser the main window installs in the application context.
QStringList RunImageFileDialog(QWidget* parent, const QString& title, const QString& filter,
                               const QString& folder, bool several);
