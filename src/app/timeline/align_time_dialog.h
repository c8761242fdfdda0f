// "Align the Time of the Selected Objects ": how the selected figures line
// up in time, handed to the scene on OK as one undoable step.
#pragma once

#include "scene/timeline_align.h"

#include <QDialog>

class CSceneManager;
class QRadioButton;
class QSpinBox;

class CAlignTimeDlg : public QDialog {
    Q_OBJECT

public:
    CAlignTimeDlg(CSceneManager& scene, QWidget* parent = nullptr);

    int GetInterval() const;
    AlignTimeStyle GetStyle() const;
    QSpinBox* IntervalEdit() const { return m_interval; }
    QRadioButton* CurrentTimeButton() const { return m_currentTime; }

    void accept() override;

private:
    CSceneManager& m_scene;
    QRadioButton* m_firstObject = nullptr;
    QRadioButton* m_currentTime = nullptr;
    QSpinBox* m_interval = nullptr;
};
