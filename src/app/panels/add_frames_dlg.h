// Asks for a number of frames, 1 to 1000. Its "Animate Simulate Control"
// face turns a simulated control into a run of frames; the "Add Frames"
// face is the plain prompt.
#pragma once

#include <QDialog>

class CAddFramesDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kCountId = 1231;
    static constexpr int kMaxCount = 1000;

    // simulatedControl: the "Animate Simulate Control" face.
    explicit CAddFramesDlg(bool simulatedControl, QWidget* parent = nullptr);

    // Set before the dialog shows; read after OK.
    void SetFrameCount(int count);
    int GetFrameCount() const { return m_count; }

    void accept() override;

private:
    int m_count = 2;
};
