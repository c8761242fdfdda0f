// The effect pages of the attribute panel: one lists the form effects, the
// other the image effects. The combo holds every registered effect of the
// kind in ascending id order; below it the current figure's effect shows
// its parameter page. Picking an effect asks for its key timing ("Keyframes
// Setup"), installs it on the current figure in one undo step and keys it.
#pragma once

#include "app/panels/effect_param_dialog.h"
#include "effects/core/effect_param.h"
#include "scene/timeline_align.h"
#include "ui/option_panel.h"

#include <QPointer>

#include <functional>
#include <optional>

class CGraph;
class CSceneObserver;
class QComboBox;
class QVBoxLayout;

// Asks the user for an effect's key timing ("Keyframes Setup", the
// stay-only form when stayOnly); nullopt when the user cancelled.
using EffectTimingAsker = std::function<std::optional<CKeyFramesSetup>(bool stayOnly)>;

class CEffectPanelDlg : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11099;

    CEffectPanelDlg(CSceneManager& scene, EEffectKind kind, QWidget* parent = nullptr);
    ~CEffectPanelDlg() override;

    EEffectKind Kind() const { return m_kind; }
    QComboBox* Combo() const { return m_combo; }
    // The combo's selection: the current figure's effect, or the one just
    // picked; -1 before any.
    int CurrentIndex() const { return m_curIndex; }
    // Selects the entry and acts as if the user had picked it.
    void SelectEffect(int index);
    // The hosted parameter page, or null.
    CEffectParamDialog* ParamDialog() const { return m_paramDlg; }

    // Shows the figure's effect: the hosted page is bound to it (kept when
    // it is a page of the same effect id), and the combo selects it.
    void LoadFromFigure(CGraph* figure) override;

    // Asks for the timing of a picked effect; empty: the times remembered
    // from the last time are taken without asking.
    void SetTimingAsker(EffectTimingAsker ask) { m_askTiming = std::move(ask); }
    // The observer of the window that holds the panel, which the panel's
    // notices come from (and which is not called back); null: no sender.
    void SetSender(CSceneObserver* sender) { m_sender = sender; }
    // Gives each page the panel hosts what the program's window provides
    // (the swatches' choosers, the clipboard); the page shown now too.
    void SetPageSetup(std::function<void(CEffectParamDialog& page)> setup);

private:
    void OnPicked(int index);
    void ShowParamDialog(CEffectParamDialog* dlg, int id);
    // Binds the hosted page to the figure's effect of the panel's kind.
    void BindHosted(CGraph& figure);
    void OnEffectNotify(int code);
    int EffectIdOf(CGraph& figure) const;
    int IndexOfId(int id) const;
    // The combo shows the entry without telling anyone.
    void ShowIndex(int index);

    EEffectKind m_kind;
    QComboBox* m_combo;
    QVBoxLayout* m_host;
    int m_curIndex = -1;
    QPointer<CEffectParamDialog> m_paramDlg;
    EffectTimingAsker m_askTiming;
    CSceneObserver* m_sender = nullptr;
    std::function<void(CEffectParamDialog& page)> m_pageSetup;
};
