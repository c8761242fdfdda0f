// "Tween Selected Objects": asks how many in-between figures to make and,
// on OK, makes them from the two tagged figures.
#pragma once

#include <QDialog>

class CSceneManager;
class QSpinBox;

class CTweenDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMinCount = 1;
    static constexpr int kMaxCount = 300;

    CTweenDlg(CSceneManager& scene, QWidget* parent = nullptr);

    QSpinBox* CountEdit() const { return m_count; }

    void accept() override;

private:
    CSceneManager& m_scene;
    QSpinBox* m_count = nullptr;
};
