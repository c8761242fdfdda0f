// "Load Part of Image": before a picture is imported, the user picks the
// part to keep. The picture shows scaled into a square at the top of the
// dialog, hosted by an image crop tracker; the selection rectangle is
// dragged with the mouse (a press on one of its eight handles sizes it, a
// press inside moves it) or typed as a width and a height. The selection is
// in picture pixels and may reach past the picture; what the dialog hands
// on is cut to the picture, and Ok waits for a selection that holds some
// of it.
#pragma once

#include "foundation/geometry/geometry.h"

#include <QDialog>
#include <QImage>
#include <QRect>

class QLabel;
class QPushButton;
class QSpinBox;

class CLoadPartImageDlg : public QDialog {
public:
    explicit CLoadPartImageDlg(QWidget* parent = nullptr);

    // Reads the picture and selects all of it. False, with the program's
    // message shown ("could not read!" or " could not load!"), when it
    // cannot be read, and without a word when the file is not there; the
    // dialog then shows no picture.
    bool SetImagePath(const QString& path);
    // Left, top, right, bottom in picture pixels, cut to the picture.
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
    QPushButton* m_ok = nullptr;
};
