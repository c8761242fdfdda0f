// The parameter pages of the transitions: Dissolve, Crack, Ripple, Color
// Wipe and Wipe on a figure's pixels, Rotate Blur and Zoom Blur on its
// form. A page edits the bound effect; an edit is one undo step of the
// figure that owns the effect, and the key values land in its effect track
// at the current frame.
#pragma once

#include "app/panels/effect_param_dialog.h"

#include <QStringList>

#include <cstdint>
#include <memory>

class CFigureChange;
class CGraph;
class CSliderCtrlEdit;
class QCheckBox;
class QComboBox;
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
    // The caption above a list of the items; a choice is one undo step
    // that runs Discard.
    QComboBox* AddCombo(int id, const QString& caption, const QStringList& items);
    QVBoxLayout* Layout() const { return m_layout; }

    // Forgets what the effect built from settings that changed (pieces,
    // masks, the ripple simulation); by default nothing.
    virtual void Discard() {}

    void BeginChange();
    // The controls into the effect, the key into the track at the current
    // frame, the owner's picture marked for an update.
    void ApplyChange();
    // The controls into the effect and the owner's picture marked for an
    // update, without a key or a notice: for a setting the project does not
    // keep.
    void ApplySetting();
    void EndChange();
    // BeginChange, Discard, ApplyChange, EndChange.
    void ChangeInOneStep();

private:
    // The figure whose effect this page edits; null for none.
    CGraph* Owner() const;
    // The changed effect redrawn: its mesh or the owner's texture made
    // again.
    void ShowChange();

    QVBoxLayout* m_layout;
    // The figure's change from BeginChange to EndChange; null between.
    std::unique_ptr<CFigureChange> m_change;
};

// A check box as 0 or 1.
void DDX_Check(CDataExchange& dx, QCheckBox* box, int32_t& value);
// A list's item by its index. Saving keeps a stored value the list has no
// item for while none is chosen.
void DDX_ComboIndex(CDataExchange& dx, QComboBox* combo, int32_t& value);

// Registers the pages with the page factory.
void RegisterTransitionPages();
