// "Select Capture Source": what the screen recorder takes (a window or a
// region of the screen; the whole desktop is kept hidden) and how often.
#pragma once

#include "media/screen_recorder.h"

#include <QDialog>

class CValueEditCtrl;
class QRadioButton;

class CCaptureSourceDlg : public QDialog {
public:
    static constexpr int kIntervalId = 1234;

    explicit CCaptureSourceDlg(QWidget* parent = nullptr);

    void SetSource(CaptureSourceKind kind);
    CaptureSourceKind GetSource() const;
    // In 1/100 s, 1 to 1000.
    void SetInterval(int hundredths);
    int GetInterval() const;
    QRadioButton* Radio(CaptureSourceKind kind) const;
    CValueEditCtrl* IntervalEdit() const { return m_interval; }

private:
    QRadioButton* m_radios[3] = {};
    CValueEditCtrl* m_interval = nullptr;
};
