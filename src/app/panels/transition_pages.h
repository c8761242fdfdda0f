// The parameter pages of the transitions: Dissolve, Crack, Ripple, Color
// Wipe and Wipe on a figure's pixels, Rotate Blur and Zoom Blur on its
// form. A page edits the bound effect; an edit is one undo step of the
// figure that owns the effect, and the key values land in its effect track
// at the current frame.
#pragma once

#include "app/panels/effect_param_dialog.h"

#include <memory>

class CFigureChange;
class CGraph;
class CSliderCtrlEdit;
class QCheckBox;
class QVBoxLayout;

class CTransitionPage : public CEffectParamDialog {
    Q_OBJECT

public:
    CTransitionPage(int templateId, QWidget* parent);
    // A change still under way is committed.
    ~CTransitionPage() override;

    void Refresh() override { UpdateData(false); }

signals:
    // The effect changed (the effect panel redraws and keys it).
    void ParamChanged();

protected:
    // How a control's change reaches the effect.
    enum class EProtocol {
        // An undo snapshot when the change begins, the effect updated while
        // it changes, the second snapshot when it ends.
        Standard,
        // As Standard, with Discard run before each update.
        Rebuilding,
        // Nothing until the change ends; then one step that runs Discard.
        OnComplete,
    };

    CSliderCtrlEdit* AddSlider(int id, const QString& text, int minimum, int maximum,
                               EProtocol protocol);
    // A click is one undo step that runs Discard.
    QCheckBox* AddCheck(const QString& text);
    QVBoxLayout* Layout() const { return m_layout; }

    // Forgets what the effect built from settings that changed (pieces,
    // masks, the ripple simulation); by default nothing.
    virtual void Discard() {}

    void BeginChange();
    // The controls into the effect, the key into the track at the current
    // frame, the owner's picture marked for an update.
    void ApplyChange();
    void EndChange();
    // BeginChange, Discard, ApplyChange, EndChange.
    void ChangeInOneStep();

private:
    // The figure whose effect this page edits; null for none.
    CGraph* Owner() const;

    QVBoxLayout* m_layout;
    // The figure's change from BeginChange to EndChange; null between.
    std::unique_ptr<CFigureChange> m_change;
};

// Registers the pages with the page factory.
void RegisterTransitionPages();
