// "Keyframes Setup": the in, stay and out times of an effect's key frames,
// in frames, remembered in the system settings as the next defaults. The
// stay-only form serves effects without in and out phases.
#pragma once

#include "scene/timeline_align.h"

#include <QDialog>

class CSceneManager;
class QSpinBox;

class CKeyframesSetupDlg : public QDialog {
    Q_OBJECT

public:
    CKeyframesSetupDlg(CSceneManager& scene, bool stayOnly, QWidget* parent = nullptr);

    // The times shown, read back after OK.
    CKeyFramesSetup GetSetup() const;
    QSpinBox* StayEdit() const { return m_stay; }
    QSpinBox* InEdit() const { return m_in; }
    QSpinBox* OutEdit() const { return m_out; }

    void accept() override;

private:
    CSceneManager& m_scene;
    bool m_stayOnly;
    // The control kit's time edit replaces these spin boxes once it exists.
    QSpinBox* m_in = nullptr;
    QSpinBox* m_stay = nullptr;
    QSpinBox* m_out = nullptr;
};
