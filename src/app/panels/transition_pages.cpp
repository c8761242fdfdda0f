/*
 * Gives the transitions' parameter pages their sliders, check boxes and lists, and carries the
 * values into the bound effect. The base class owns the path of an edit: BeginChange opens an undo
 * step on the owning figure, Discard drops data the effect derived from old settings, ApplyChange
 * reads the controls, records a key and redraws, and EndChange commits. A derived page supplies
 * the controls, a DoDataExchange that maps control ids to effect members, and a Discard where the
 * effect keeps derived data. RegisterTransitionPages then registers a factory for each page by
 * effect kind and id.
 */
#include "app/panels/transition_pages.h"

#include "effects/core/image_effect.h"
#include "effects/sfx/rotate_zoom_blur.h"
#include "figures/animation/key_mode.h"
#include "figures/animation/key_track_set.h"
#include "figures/kinds/graph.h"
#include "figures/kinds/scene_services.h"
#include "imagefx/dissolve_crack_transitions.h"
#include "imagefx/ripple_effect.h"
#include "imagefx/wipe_transitions.h"
#include "scene/figure_change.h"
#include "ui/slider_bar.h"
#include "ui/value_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

// --- The shared change protocol ----------------------------------------------

CTransitionPage::CTransitionPage(int templateId, QWidget* parent)
    : CEffectParamDialog(templateId, parent), m_layout(new QVBoxLayout(this)) {}

// Defined here because destroying m_change needs the full CFigureChange, which the header only
// declares.
CTransitionPage::~CTransitionPage() = default;

// The protocol is copied into the connection, so it stays fixed for the slider's life. Under
// OnComplete the begin and changing codes are ignored, and the release runs the whole step at
// once.
CSliderCtrlEdit* CTransitionPage::AddSlider(int id, const QString& text, int minimum, int maximum,
                                            EProtocol protocol) {
    auto* slider = new CSliderCtrlEdit(this, id, 0, text);
    slider->SetRange(minimum, maximum);
    slider->setMinimumSize(220, 40);
    m_layout->addWidget(slider);
    connect(slider, &CCustomControl::Command, this, [this, protocol](int, int code) {
        if (protocol == EProtocol::OnComplete) {
            if (code == kNotifyChangeComplete)
                ChangeInOneStep();
            return;
        }
        switch (code) {
        case kNotifyChangeBegin:
            BeginChange();
            break;
        case kNotifyChanging:
            if (protocol == EProtocol::Rebuilding)
                Discard();
            ApplyChange();
            break;
        case kNotifyChangeComplete:
            // The final value is applied once more before the step closes, so the committed change
            // holds what the slider shows at the end.
            if (protocol == EProtocol::Rebuilding)
                Discard();
            ApplyChange();
            EndChange();
            break;
        default:
            break;
        }
    });
    return slider;
}

QCheckBox* CTransitionPage::AddCheck(const QString& text) {
    auto* check = new QCheckBox(text, this);
    m_layout->addWidget(check);
    // Qt doesn't emit clicked for setChecked, so DDX_Check can load the box without starting a
    // change.
    connect(check, &QCheckBox::clicked, this, [this] { ChangeInOneStep(); });
    return check;
}

QComboBox* CTransitionPage::AddCombo(int id, const QString& caption, const QStringList& items) {
    auto* label = new QLabel(caption, this);
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::number(id));
    combo->addItems(items);
    label->setBuddy(combo);
    m_layout->addWidget(label);
    m_layout->addWidget(combo);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so loading the page
    // leaves the effect alone.
    connect(combo, &QComboBox::activated, this, [this] { ChangeInOneStep(); });
    return combo;
}

// Any stored value but 0 shows as checked and is saved as 1, so a stored 5 comes back as 1.
void DDX_Check(CDataExchange& dx, QCheckBox* box, int32_t& value) {
    if (dx.IsSaving())
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

// With four items a stored 9 selects nothing, index -1; saving then finds no selection and leaves
// the 9 in place.
void DDX_ComboIndex(CDataExchange& dx, QComboBox* combo, int32_t& value) {
    if (!dx.IsSaving()) {
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? int(value) : -1);
        return;
    }
    if (combo->currentIndex() >= 0)
        value = combo->currentIndex();
}

// Searches the scene anew at each call by comparing effect pointers, so the page keeps no figure
// pointer of its own; the first match wins.
CGraph* CTransitionPage::Owner() const {
    ISceneServices& scene = GetScene();
    for (int i = 0; i < scene.GetObjectCount(); ++i) {
        CGraph* figure = scene.GetObjectAt(i);
        if (!figure)
            continue;
        // The null tests matter: without them a page with no image effect would match the first
        // figure that has none either.
        if ((GetImageEffect() && figure->GetImageEffect() == GetImageEffect()) ||
            (GetFormEffect() && figure->GetFormEffect() == GetFormEffect()))
            return figure;
    }
    return nullptr;
}

// A step already open is kept, with its earlier starting state. With no owner nothing opens, and
// an edit then reaches the effect without an undo step.
void CTransitionPage::BeginChange() {
    if (m_change)
        return;
    if (CGraph* owner = Owner())
        m_change = std::make_unique<CFigureChange>(GetScene(), *owner);
}

void CTransitionPage::ApplyChange() {
    if (!GetImageEffect() && !GetFormEffect())
        return;
    // The controls are read before the key is recorded, so that the effect already holds the new
    // values. An image effect takes precedence; the form effect is keyed only when there is none.
    UpdateData(true);
    if (CGraph* figure = Owner()) {
        const int frame = GetScene().GetCurrentFrame();
        CKeyTrackSet& tracks = figure->GetKeyTracks();
        if (GetImageEffect())
            tracks.ApplyImageEffect(frame, KeyMode::Record);
        else
            tracks.ApplyFormEffect(frame, KeyMode::Record);
    }
    ShowChange();
    emit EffectNotify(kNotifyParamsChanged);
}

void CTransitionPage::ApplySetting() {
    if (!GetImageEffect() && !GetFormEffect())
        return;
    UpdateData(true);
    ShowChange();
}

// The flags are set before the redraw so that it can pick up the change. For an image effect the
// owning figure's texture is flagged, while a form effect carries its own flag and needs no owner
// here.
void CTransitionPage::ShowChange() {
    if (GetImageEffect()) {
        if (CGraph* figure = Owner())
            figure->SetTextureModified(1);
    }
    if (GetFormEffect())
        GetFormEffect()->SetModified(1);
    GetScene().RedrawCanvas();
    emit ParamChanged();
}

// Does nothing when no step is open, as after a BeginChange that found no owner.
void CTransitionPage::EndChange() {
    if (!m_change)
        return;
    // Taken out first: the observers the change tells may refresh the page.
    const std::unique_ptr<CFigureChange> change = std::move(m_change);
    change->Commit();
}

// Discard comes before ApplyChange because ApplyChange redraws, and by then the data built from
// the old settings has to be gone.
void CTransitionPage::ChangeInOneStep() {
    BeginChange();
    Discard();
    ApplyChange();
    EndChange();
}

namespace {

// Looks for a T first in the image effect and then in the form effect. dynamic_cast gives null for
// a missing effect or another type, and the pages then skip their exchange.
template <class T> T* Bound(const CEffectParamDlg& page) {
    if (auto* image = dynamic_cast<T*>(page.GetImageEffect()))
        return image;
    return dynamic_cast<T*>(page.GetFormEffect());
}

// --- Dissolve ----------------------------------------------------------------

class CDissolvePage final : public CTransitionPage {
public:
    explicit CDissolvePage(QWidget* parent) : CTransitionPage(11179, parent) {
        // Control ids are unique within a page but not between pages: 1278 is the direction here,
        // the degree on the ripple page and the edge on the color wipe page. DoDataExchange has to
        // use the same ids.
        AddSlider(1277, QStringLiteral("Degree|%"), 0, 100, EProtocol::Standard);
        AddSlider(1278, QStringLiteral("Direction|A"), 0, 360, EProtocol::Standard);
    }

protected:
    void DoDataExchange(CDataExchange& dx) override {
        if (auto* effect = Bound<CDissolveEffect>(*this)) {
            DDX_SliderCtrlEdit(dx, 1277, effect->Key().value);
            DDX_SliderCtrlEditInt(dx, 1278, effect->direction);
        }
    }
};

// --- Crack -------------------------------------------------------------------

// Every edit, of Progress too, draws new pieces.
class CCrackPage final : public CTransitionPage {
public:
    explicit CCrackPage(QWidget* parent) : CTransitionPage(11177, parent) {
        AddSlider(1145, QStringLiteral("Progress|%"), 0, 100, EProtocol::Rebuilding);
        AddSlider(1134, QStringLiteral("Radius"), 1, 400, EProtocol::Rebuilding);
        AddSlider(1147, QStringLiteral("Crack Degree"), 2, 32, EProtocol::Rebuilding);
    }

protected:
    void Discard() override {
        if (auto* effect = Bound<CCrackEffect>(*this))
            effect->DiscardPieces();
    }
    void DoDataExchange(CDataExchange& dx) override {
        if (auto* effect = Bound<CCrackEffect>(*this)) {
            DDX_SliderCtrlEdit(dx, 1145, effect->Key().value);
            DDX_SliderCtrlEditInt(dx, 1134, effect->radius);
            DDX_SliderCtrlEditInt(dx, 1147, effect->crackDegree);
        }
    }
};

// --- Ripple ------------------------------------------------------------------

// Changes reach the effect only when a slider is let go.
class CRipplePage final : public CTransitionPage {
public:
    explicit CRipplePage(QWidget* parent) : CTransitionPage(11180, parent) {
        // All six sliders wait for the release, so a drag drops the simulation once instead of at
        // each move.
        AddSlider(1278, QStringLiteral("Degree|%"), 0, 100, EProtocol::OnComplete);
        AddSlider(1279, QStringLiteral("Number"), 1, 100, EProtocol::OnComplete);
        AddSlider(1280, QStringLiteral("Speed"), 0, 100, EProtocol::OnComplete);
        AddSlider(1134, QStringLiteral("Radius"), 0, 100, EProtocol::OnComplete);
        AddSlider(1282, QStringLiteral("Weight"), 0, 200, EProtocol::OnComplete);
        AddSlider(1283, QStringLiteral("Density"), 0, 100, EProtocol::OnComplete);
    }

protected:
    void Discard() override {
        if (auto* effect = Bound<CRippleEffect>(*this))
            effect->DiscardSimulation();
    }
    void DoDataExchange(CDataExchange& dx) override {
        if (auto* effect = Bound<CRippleEffect>(*this)) {
            DDX_SliderCtrlEdit(dx, 1278, effect->Key().value);
            DDX_SliderCtrlEditInt(dx, 1279, effect->number);
            DDX_SliderCtrlEditInt(dx, 1280, effect->speed);
            DDX_SliderCtrlEditInt(dx, 1134, effect->radius);
            DDX_SliderCtrlEditInt(dx, 1282, effect->weight);
            DDX_SliderCtrlEditInt(dx, 1283, effect->density);
        }
    }
};

// --- Color Wipe --------------------------------------------------------------

class CColorWipePage final : public CTransitionPage {
public:
    explicit CColorWipePage(QWidget* parent) : CTransitionPage(11178, parent) {
        AddSlider(1275, QStringLiteral("Degree|%"), 0, 100, EProtocol::Rebuilding);
        AddSlider(1278, QStringLiteral("Edge|%"), 0, 100, EProtocol::Rebuilding);
        m_replace = AddCheck(QStringLiteral("Replace Color"));
        m_reverse = AddCheck(QStringLiteral("Reverse"));
    }

protected:
    void Discard() override {
        if (auto* effect = Bound<CColorWipeEffect>(*this))
            effect->DiscardMask();
    }
    void DoDataExchange(CDataExchange& dx) override {
        if (auto* effect = Bound<CColorWipeEffect>(*this)) {
            DDX_SliderCtrlEdit(dx, 1275, effect->Key().value);
            DDX_SliderCtrlEdit(dx, 1278, effect->edge);
            DDX_Check(dx, m_replace, effect->replaceColor);
            DDX_Check(dx, m_reverse, effect->reverse);
        }
    }

private:
    QCheckBox* m_replace;
    QCheckBox* m_reverse;
};

// --- Wipe --------------------------------------------------------------------

class CWipePage final : public CTransitionPage {
public:
    explicit CWipePage(QWidget* parent) : CTransitionPage(11101, parent) {
        m_type = new QComboBox(this);
        // An item's position is the stored type: DoDataExchange writes the list index to
        // effect->type and selects by it, so a new order of names would change what existing types
        // mean.
        for (const char* name : {"Random", "Line change", "Circle Change", "Arc Change",
                                 "Clock Change", "Reverse Clock Change"})
            m_type->addItem(QString::fromLatin1(name));
        Layout()->addWidget(new QLabel(QStringLiteral("Type"), this));
        Layout()->addWidget(m_type);
        connect(m_type, &QComboBox::activated, this, [this] { ChangeInOneStep(); });
        AddSlider(1073, QStringLiteral("Degree|%"), 0, 100, EProtocol::Rebuilding);
        m_edge = AddSlider(1069, QStringLiteral("Edge|%"), 0, 100, EProtocol::OnComplete);
        m_directionLabel = new QLabel(QStringLiteral("Direction"), this);
        Layout()->addWidget(m_directionLabel);
        m_direction = new CValueEditCtrl(this, 1070, 0);
        m_direction->SetRange(0.0, 360.0);
        m_direction->setMinimumSize(80, 22);
        Layout()->addWidget(m_direction);
        // This edit isn't made by AddSlider, so its connection repeats the Rebuilding protocol by
        // hand. A completed change passes both tests: it is applied first and committed second.
        connect(m_direction, &CCustomControl::Command, this, [this](int, int code) {
            if (code == kNotifyChangeBegin)
                BeginChange();
            else if (code == kNotifyChanging || code == kNotifyChangeComplete)
                ApplyRebuilding();
            if (code == kNotifyChangeComplete)
                EndChange();
        });
        m_frequency = AddSlider(1071, QStringLiteral("Frequency"), 1, 32, EProtocol::Rebuilding);
        m_blockSize = AddSlider(1072, QStringLiteral("Block Size"), 1, 64, EProtocol::OnComplete);
    }

protected:
    void Discard() override {
        if (auto* effect = Bound<CWipeTransition>(*this))
            effect->DiscardMask();
    }
    void DoDataExchange(CDataExchange& dx) override {
        auto* effect = Bound<CWipeTransition>(*this);
        if (!effect)
            return;
        if (dx.IsSaving()) {
            const int32_t type = m_type->currentIndex();
            // A change to Random starts with hard block edges.
            if (type == kWipeRandom && effect->type != kWipeRandom) {
                // Both the effect and the slider are set because the exchange below reads the
                // slider back: an edge of 30 left there would overwrite the 0. Choosing Random
                // again while it is the type keeps the edge.
                effect->edge = 0;
                m_edge->SetValue(0);
            }
            effect->type = type;
        } else {
            m_type->setCurrentIndex(effect->type);
        }
        DDX_SliderCtrlEdit(dx, 1073, effect->Key().value);
        DDX_SliderCtrlEditInt(dx, 1069, effect->edge);
        DDX_EditCtrl(dx, 1070, effect->direction);
        DDX_SliderCtrlEditInt(dx, 1071, effect->frequency);
        DDX_SliderCtrlEditInt(dx, 1072, effect->blockSize);
        // Runs in both directions, so the visible controls follow the type whether the user picked
        // it or it came from the effect.
        ShowForType(effect->type);
    }

private:
    void ApplyRebuilding() {
        Discard();
        ApplyChange();
    }
    // Random shows the block size, the line wipe shows frequency and direction, and the other
    // types show frequency alone. Hidden controls still take part in the exchange, so their
    // settings survive a change of type.
    void ShowForType(int type) {
        m_blockSize->setVisible(type == kWipeRandom);
        m_frequency->setVisible(type != kWipeRandom);
        m_direction->setVisible(type == kWipeLine);
        m_directionLabel->setVisible(type == kWipeLine);
    }

    QComboBox* m_type;
    CSliderCtrlEdit* m_edge;
    QLabel* m_directionLabel;
    CValueEditCtrl* m_direction;
    CSliderCtrlEdit* m_frequency;
    CSliderCtrlEdit* m_blockSize;
};

// --- Rotate Blur and Zoom Blur -----------------------------------------------

class CBlurCopiesPage final : public CTransitionPage {
public:
    // One class serves both blurs through CBlurCopiesEffect; only the top of the degree slider
    // differs.
    CBlurCopiesPage(QWidget* parent, int maximum) : CTransitionPage(11192, parent) {
        AddSlider(1145, QStringLiteral("Degree|%"), 0, maximum, EProtocol::Standard);
        m_compensate = AddCheck(QStringLiteral("Compensate Color"));
    }

protected:
    void DoDataExchange(CDataExchange& dx) override {
        if (auto* effect = Bound<CBlurCopiesEffect>(*this)) {
            DDX_SliderCtrlEdit(dx, 1145, effect->Degree());
            DDX_Check(dx, m_compensate, effect->compensateColor);
        }
    }

private:
    QCheckBox* m_compensate;
};

// Fits pages whose constructor takes the parent alone. The lambda captures nothing, as the page
// type comes from the template argument.
template <class TPage> void RegisterImagePage(int id) {
    RegisterEffectPage(EEffectKind::Image, id,
                       [](QWidget* parent) -> CEffectParamDialog* { return new TPage(parent); });
}

} // namespace

void RegisterTransitionPages() {
    RegisterImagePage<CDissolvePage>(kDissolveEffectId);
    RegisterImagePage<CCrackPage>(kCrackEffectId);
    RegisterImagePage<CRipplePage>(kRippleEffectId);
    RegisterImagePage<CColorWipePage>(kColorWipeEffectId);
    RegisterImagePage<CWipePage>(kWipeEffectId);
    // The blur pages are registered directly because their constructor wants a maximum too: 360
    // for the rotation and 256 for the zoom. The cast gives the lambda the base pointer as its
    // return type.
    RegisterEffectPage(EEffectKind::Form, kRotateBlurEffectId, [](QWidget* parent) {
        return static_cast<CEffectParamDialog*>(new CBlurCopiesPage(parent, 360));
    });
    RegisterEffectPage(EEffectKind::Form, kZoomBlurEffectId, [](QWidget* parent) {
        return static_cast<CEffectParamDialog*>(new CBlurCopiesPage(parent, 256));
    });
}
