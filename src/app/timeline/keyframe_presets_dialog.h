// "Predefined KeyFrames Effect Setup": picks an in effect and an out effect
// among the predefined key-frame presets and the lengths of the in, stay
// and out spans, and applies them to a figure as one undo step.
#pragma once

#include "scene/key_frame_presets.h"

#include <QDialog>

class CGraph;
class CSceneManager;
class QComboBox;

class CKeyFrameEffectSetupDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kInCombo = 509;
    static constexpr int kOutCombo = 608;
    static constexpr int kInTime = 702;
    static constexpr int kStayTime = 705;
    static constexpr int kOutTime = 708;
    // The largest span the time edits take, in frames.
    static constexpr int kMaxSpan = 102400;

    CKeyFrameEffectSetupDlg(CSceneManager& scene, QWidget* parent = nullptr);

    // Run by the caller after the dialog closed with OK: the chosen presets
    // over the spans from the start frame, one undo step.
    void ApplyToObject(CGraph& figure, int start);

    QComboBox* InCombo() const { return m_in; }
    QComboBox* OutCombo() const { return m_out; }

    void accept() override;

    // The choices: spans in frames and the two preset ids (-1 for none).
    CKeyFramePresetSetup setup;

private:
    // save: the time edits into the spans; else the spans into the edits.
    void UpdateData(bool save);

    CSceneManager& m_scene;
    QComboBox* m_in = nullptr;
    QComboBox* m_out = nullptr;
};
