// "Load Part of Image": before a picture is imported, the user picks the
// part to keep. The picture shows scaled into a square at the top of the
// dialog; a selection rectangle is dragged with the mouse (a press on one
// of its eight handles sizes it, a press inside moves it, a press outside
// draws a new one) or typed as a width and a height. The selection is in picture pixels; a typed
// size may reach past the picture, which the importer clips.
#pragma once

#include "foundation/geometry/geometry.h"

#include <QDialog>
#include <QImage>
#include <QRect>

class QLabel;
class QSpinBox;

class CLoadPartImageDlg : public QDialog {
public:
    explicit CLoadPartImageDlg(QWidget* parent = nullptr);

    // Reads the picture and selects all of it. False, with the program's
    // message shown ("could not read!" or " could not load!"), when it
    // cannot be read; the dialog then shows no picture.
    bool SetImagePath(const QString& path);
    // Left, top, right, bottom in picture pixels.
    RECT GetSelectedRect() const;
    void SetSelection(const QRect& selection);
    // "W X H" of the picture.
    QString GetSizeText() const;

private:
    class CCropView;

    void ShowSelection();

    CCropView* m_view = nullptr;
    QLabel* m_sizeText = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
};
