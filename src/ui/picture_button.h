// The picture button of the toolbox, the tool button strips and the panels:
// one of four pictures (normal, selected, focused, disabled), a checked
// state shown sunken, a raised edge while the mouse is over it, a tool tip,
// and two notices to its owner: a click (released inside after a press
// inside) and, for buttons with the hold style, a press held for 200 ms.
#pragma once

#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

class CBmpBtn : public QWidget {
    Q_OBJECT

public:
    // How long a press must last to count as held.
    static constexpr int kHoldMs = 200;
    // The checked picture's background when the picture highlights.
    static constexpr uint32_t kHighlightColour = 0xFFEADD64;

    CBmpBtn(int id, const QString& text, QWidget* parent = nullptr);

    int Id() const { return m_id; }
    // The window text, shown as the tool tip when no tip is given.
    QString Text() const { return m_text; }
    void SetText(const QString& text);

    // The pictures from an image file, composed on the panel colour (the
    // selected one on the highlight colour when highlight). A file that is
    // missing or unreadable gives a picture of the file's stem written
    // small, so that the button still says what it is. An empty tip shows
    // the window text.
    void SetImage(const QString& path, bool highlight, const QString& tip);
    // One picture for every state, drawn by the program.
    void SetPicture(const QPixmap& picture, const QString& tip);
    // One of the program's own pictures (program_pictures.h), drawn at the
    // button's size and screen scale whenever it paints. False, leaving the
    // button as it was, for a word without a picture.
    bool SetProgramPicture(const QString& word, const QString& tip);
    // The word of the program's picture shown, else empty.
    QString ProgramPictureWord() const { return m_pictureWord; }
    bool HasImages() const { return m_imagesLoaded; }

    // The value is kept as given (any nonzero shows checked).
    void SetCheck(int value);
    int GetCheck() const { return m_checked; }
    // A non-checkable button is a plain push button.
    void SetCheckable(bool checkable) { m_checkable = checkable; }
    // Buttons with the hold style report a press held for kHoldMs.
    void SetHoldStyle(bool hold) { m_holdStyle = hold; }
    // The small triangle of a button that opens a group of tools.
    void SetGroupMarker(bool marker);
    bool HasGroupMarker() const { return m_groupMarker; }
    bool IsPushed() const { return m_pushed; }
    bool IsHovered() const { return m_hover; }
    const QPixmap& Picture() const { return m_normal; }

signals:
    // After the checked state was toggled.
    void clicked(int id);
    void held(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OnHoldTimer();

    int m_id;
    QString m_text;
    QPixmap m_normal;
    QPixmap m_selected;
    QString m_pictureWord;
    bool m_checkable = true;
    int m_checked = 1;
    bool m_pushed = false;
    bool m_hover = false;
    bool m_imagesLoaded = false;
    bool m_groupMarker = false;
    bool m_holdStyle = false;
    // Where the pointer was last seen during a press (the hold must end
    // inside the button).
    QPoint m_pointer;
    QTimer m_holdTimer;
};

// The panel colour: the palette's button face, opaque.
QColor PanelColour();

// A plain push button (not checkable) of size x size pixels showing the
// picture file of the program's data folder; where the installation has no
// such file, the picture draw paints on the panel colour.
CBmpBtn* MakeDataPictureButton(int id, const std::string& file, const QString& tip, int size,
                               const std::function<void(QPainter&, const QRect&)>& draw,
                               QWidget* parent);
