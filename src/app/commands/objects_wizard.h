// "Objects Wizard": right after a creation tool made a figure, the program
// asks what to do next: edit its timing and pose, its colour, give it
// predefined key-frame effects, a form effect or an image effect. The user
// can silence the question for the run ("Not Ask me Next Time") or for
// good ("Never Ask me Again", kept in the profile).
#pragma once

#include <QDialog>

struct CAppContext;
class CSceneManager;
class QCheckBox;
class QComboBox;
class QRadioButton;

// The next actions, in the order of the radio group.
enum class NextAction : int {
    Modify = 0,
    Decorate = 1,
    KeyFrameEffects = 2,
    FormEffect = 3,
    ImageEffect = 4
};

class CObjectsWizardDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kChoiceCount = 5;

    // The choice starts as the last one confirmed; "Not Ask me Next Time"
    // as context holds it. The key-frame effects' dialog runs through
    // context.
    CObjectsWizardDlg(CSceneManager& scene, CAppContext& context, QWidget* parent = nullptr);

    QRadioButton* ChoiceButton(int index) const { return m_choices[index]; }
    QCheckBox* NotNextTimeBox() const { return m_notNextTime; }
    QCheckBox* NeverAskBox() const { return m_neverAsk; }
    int GetChoice() const;

    // Stores the choice and the never-ask flag, then runs the action.
    void accept() override;

private:
    CSceneManager& m_scene;
    CAppContext& m_context;
    QRadioButton* m_choices[kChoiceCount];
    QCheckBox* m_notNextTime;
    QCheckBox* m_neverAsk;
};

// The predefined key-frame effects the program holds, as two lists (in and
// out), applied to the current figure from its first frame on OK.
class CKeyFramePresetChoiceDlg : public QDialog {
    Q_OBJECT

public:
    explicit CKeyFramePresetChoiceDlg(CSceneManager& scene, QWidget* parent = nullptr);

    QComboBox* InList() const { return m_in; }
    QComboBox* OutList() const { return m_out; }
    void accept() override;

private:
    CSceneManager& m_scene;
    QComboBox* m_in;
    QComboBox* m_out;
};

// Shows the wizard through context unless it was silenced for the run
// (context's) or for good (the profile's "Never Ask" is set to anything
// but 0).
void ShowObjectsWizard(CSceneManager& scene, CAppContext& context, QWidget* parent = nullptr);
