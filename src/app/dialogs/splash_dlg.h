// The start-up window: a borderless picture with the program's title and a
// line telling which start-up step runs. It goes after five seconds, or at
// once when the user presses a key or a mouse button anywhere in the
// program; that press only closes it and reaches nothing else.
#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class CSplashDlg : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShowMs = 5000;
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 230;

    // Shows the window centred on the screen, on top of the others. It
    // deletes itself when it closes.
    static QPointer<CSplashDlg> ShowSplash();

    // The step line; nothing once the window is gone (a null pointer).
    static void SetSplashText(const QPointer<CSplashDlg>& splash, const QString& text);
    const QString& Text() const { return m_text; }

    // The five seconds are up.
    void Expire();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSplashDlg();
    void Finish();

    QImage m_picture;
    QString m_text;
    QTimer m_timer;
    bool m_finished = false;
};

// The start-up picture, drawn by the program: its title over a dark
// gradient with a few coloured stars.
QImage DrawSplashPicture(int width, int height);
