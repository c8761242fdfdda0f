#include "app/panels/effect_panel.h"

#include "app/panels/effect_param_dialog.h"
#include "effects/core/effect_registry.h"
#include "effects/core/effect_table.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "figures/animation/key_mode.h"
#include "figures/kinds/graph.h"
#include "scene/scene_manager.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <string_view>

namespace {

CEffectParamDialog* AsPage(CEffectParamDlg* dlg) {
    return dynamic_cast<CEffectParamDialog*>(dlg);
}

} // namespace

CEffectPanelDlg::CEffectPanelDlg(CSceneManager& scene, EEffectKind kind, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_kind(kind), m_combo(new QComboBox(this)),
      m_host(new QVBoxLayout) {
    setObjectName(kind == EEffectKind::Form ? QStringLiteral("FormEffectPanel")
                                            : QStringLiteral("ImageEffectPanel"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Effect"), this);
    label->setBuddy(m_combo);
    m_combo->setObjectName(QStringLiteral("EffectCombo"));
    layout->addWidget(label);
    layout->addWidget(m_combo);
    m_host->setContentsMargins(0, 0, 0, 0);
    // The page at its own height under the list, the rest of the panel
    // left empty below it.
    layout->addLayout(m_host);
    layout->addStretch(1);
    // The registry is ordered by id: the list is too.
    for (const CEffectRegistry::CEntry& entry : GetEffectRegistry(kind).List()) {
        const std::string_view shown = EffectDisplayName(entry.info->name);
        m_combo->addItem(QString::fromUtf8(shown.data(), qsizetype(shown.size())), entry.id);
    }
    m_combo->setCurrentIndex(-1);
    connect(m_combo, &QComboBox::activated, this, &CEffectPanelDlg::OnPicked);
}

CEffectPanelDlg::~CEffectPanelDlg() {
    // The page goes before the panel's other parts; its effect forgets it.
    delete m_paramDlg.data();
}

int CEffectPanelDlg::IndexOfId(int id) const {
    return m_combo->findData(id);
}

void CEffectPanelDlg::ShowIndex(int index) {
    m_curIndex = index;
    const QSignalBlocker quiet(m_combo);
    m_combo->setCurrentIndex(index);
}

int CEffectPanelDlg::EffectIdOf(CGraph& figure) const {
    if (m_kind == EEffectKind::Form) {
        const CFormEffect* effect = figure.GetFormEffect();
        return effect ? effect->GetId() : std::numeric_limits<int>::min();
    }
    const CImageEffect* effect = figure.GetImageEffect();
    return effect ? effect->GetId() : std::numeric_limits<int>::min();
}

void CEffectPanelDlg::SelectEffect(int index) {
    if (index < 0 || index >= m_combo->count())
        return;
    ShowIndex(index);
    OnPicked(index);
}

void CEffectPanelDlg::OnPicked(int index) {
    CSceneManager& scene = Scene();
    CGraph* figure = scene.GetCurrentObject();
    if (!figure || index < 0 || index >= m_combo->count()) {
        // Nothing to put it on: the list keeps showing what is there.
        ShowIndex(m_curIndex);
        return;
    }
    const int id = m_combo->itemData(index).toInt();
    // The effect already there stays, keys and all: picking it again only
    // shows its page.
    if (id == EffectIdOf(*figure)) {
        LoadFromFigure(figure);
        return;
    }
    std::unique_ptr<CFormEffect> form;
    std::unique_ptr<CImageEffect> image;
    bool stayOnly = true;
    if (m_kind == EEffectKind::Form) {
        form = CreateFormEffect(id);
        stayOnly = form->IsStayOnly() != 0;
    } else {
        image = CreateImageEffect(id);
        stayOnly = image->IsStayOnly() != 0;
    }

    const std::optional<CKeyFramesSetup> setup =
        m_askTiming ? m_askTiming(stayOnly)
                    : CKeyFramesSetup::Load(scene.GetSystemSettings(), stayOnly);
    // Cancelled: the figure keeps the effect it had.
    if (!setup || scene.GetCurrentObject() != figure) {
        LoadFromFigure(scene.GetCurrentObject());
        return;
    }
    const CEffectTiming timing{setup->in, setup->stay, setup->out};
    const int appended = figure->GetFramesToAppend(timing);
    const int frame = scene.GetCurrentFrame();

    // Before the figure's end moves, so that undo gives back the old span
    // as well as the old effect.
    scene.RecordObjectChange(*figure, 0, appended);
    const int64_t needed = int64_t(figure->GetStartFrame()) + std::max(timing.in, 0) +
                           std::max(timing.stay, 0) + std::max(timing.out, 0) + 1;
    if (needed > figure->GetEndFrame()) {
        const int end = int(std::min<int64_t>(needed, std::numeric_limits<int32_t>::max()));
        figure->SetSpan(figure->GetStartFrame(), std::max(end, figure->GetStartFrame() + 1));
    }
    if (scene.GetFrameCount() < figure->GetEndFrame())
        scene.EnsureFrameCount(figure->GetEndFrame());
    if (form)
        figure->SetFormEffect(std::move(form), &timing);
    else
        figure->SetImageEffect(std::move(image), &timing);
    // The new effect takes its keyed value at the frame shown; then the
    // figure as it stands is keyed there. Keyed inside the pair, so that
    // the state a redo puts back holds the key.
    if (figure->IsInSpan(frame)) {
        figure->ApplyKeys(frame, KeyMode::Evaluate);
        figure->ApplyKeys(frame, KeyMode::Record);
    }
    figure->SetModified(1);
    scene.RecordObjectChange(*figure, 1, appended);
    scene.SetModified(1);

    ShowIndex(index);
    BindHosted(*figure);
    scene.NotifyObservers(nullptr, kHintProject);
}

void CEffectPanelDlg::ShowParamDialog(CEffectParamDialog* dlg, int id) {
    if (dlg != m_paramDlg) {
        CEffectParamDialog* old = m_paramDlg;
        if (dlg) {
            dlg->setParent(this);
            m_host->addWidget(dlg);
            connect(dlg, &CEffectParamDialog::EffectNotify, this, &CEffectPanelDlg::OnEffectNotify);
            if (m_pageSetup)
                m_pageSetup(*dlg);
            dlg->show();
        }
        m_paramDlg = dlg;
        delete old;
    }
    ShowIndex(IndexOfId(id));
}

void CEffectPanelDlg::SetPageSetup(std::function<void(CEffectParamDialog& page)> setup) {
    m_pageSetup = std::move(setup);
    if (m_pageSetup && m_paramDlg)
        m_pageSetup(*m_paramDlg);
}

void CEffectPanelDlg::BindHosted(CGraph& figure) {
    const int id = EffectIdOf(figure);
    CEffectDialogSlot* slot = nullptr;
    CFormEffect* form = nullptr;
    CImageEffect* image = nullptr;
    if (m_kind == EEffectKind::Form) {
        form = figure.GetFormEffect();
        slot = form ? form->ParamDialogSlot() : nullptr;
    } else {
        image = figure.GetImageEffect();
        slot = image ? image->ParamDialogSlot() : nullptr;
    }
    if (!form && !image)
        return;
    // The page of this very effect: it reloads its controls.
    if (m_paramDlg && m_paramDlg->GetEffectId() == id &&
        ((form && m_paramDlg->GetFormEffect() == form) ||
         (image && m_paramDlg->GetImageEffect() == image))) {
        m_paramDlg->Refresh();
        ShowIndex(IndexOfId(id));
        return;
    }
    // A page of another effect of the same id is kept and bound to this one.
    if (m_paramDlg && slot && m_paramDlg->GetEffectId() == id) {
        slot->Bind(*m_paramDlg, form, image, id);
        ShowIndex(IndexOfId(id));
        return;
    }
    void* parent = static_cast<QWidget*>(this);
    CEffectParamDialog* page =
        AsPage(form ? form->CreateParamDialog(parent) : image->CreateParamDialog(parent));
    ShowParamDialog(page, id);
}

void CEffectPanelDlg::LoadFromFigure(CGraph* figure) {
    setEnabled(figure != nullptr);
    if (!figure)
        return;
    BindHosted(*figure);
}

void CEffectPanelDlg::OnEffectNotify(int code) {
    CSceneManager& scene = Scene();
    CGraph* figure = scene.GetCurrentObject();
    if (!figure)
        return;
    CSceneObserver* sender = m_sender;
    if (code == CEffectParamDialog::kNotifyStructureChanged) {
        // The keys of the old structure no longer fit the effect.
        if (m_kind == EEffectKind::Form)
            figure->GetKeyTracks().ResetFormEffectTrack(nullptr);
        else
            figure->GetKeyTracks().ResetImageEffectTrack(nullptr);
        sender = nullptr;
    } else if (code != CEffectParamDialog::kNotifyParamsChanged) {
        return;
    }
    figure->ApplyKeys(scene.GetCurrentFrame(), KeyMode::Record);
    figure->SetModified(1);
    scene.NotifyObservers(sender, kHintProject);
}
