// The page of the Particle effect in the effect panel: the particle library.
// A tree lists the presets; under each, its emitters and, under each
// emitter, its curve channels and its colour gradient. Picking a preset
// gives the effect a new particle set of it; picking a channel shows its
// curve in the graph below the tree, picking "Color Change" the emitter's
// colour-over-life gradient. Plain controls set the cycle length, the
// emission shape, the tint, the current emitter's single flag, the mix
// mode and where the particles are drawn. The tree's context menu reads the
// preset's default attributes into the set and copies and pastes the
// current emitter's attributes through the clipboard ("PATICLE_FMT").
//
// Every change that the effect's record holds is one undo step of the
// figure, and keys the effect at the frame shown; an action that changes
// nothing records nothing. The cycle length ("Progress") is not part of
// the effect's stored record: it changes the particles shown in this
// session only and records no step.
#pragma once

#include "app/panels/transition_pages.h"
#include "foundation/fill/fill_style.h"

#include <QPointer>

#include <cstdint>
#include <memory>

class CColorIconCtrl;
class CGraphTableCtrl;
class CParticleEffect;
class CParticleEmitter;
class CValueEditCtrl;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
struct CParticleChannel;
enum class EParticleChannel : int;

// The tree's label of a channel: its name, capitalised and spelt out
// ("Emition Angle" shows as "Emission Angle", "life" as "Life").
QString ParticleChannelLabel(EParticleChannel channel);
// The tree's label of an emitter ("Paticle 2" shows as "Particle 2").
QString ParticleEmitterLabel(const std::string& name);

class CParticleLibraryDlg final : public CTransitionPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11111;
    static constexpr int kTreeId = 1109;
    static constexpr int kGraphId = 1110;
    static constexpr int kGradientId = 502;
    static constexpr int kProgressId = 1101;
    static constexpr int kShapeId = 1111;
    static constexpr int kTintId = 1114;
    static constexpr int kSingleId = 1119;
    static constexpr int kAddId = 1120;
    static constexpr int kModulateId = 1121;
    static constexpr int kFrontId = 1123;
    static constexpr int kHideId = 1124;

    // The tree items' data: the kind in the high bits, an id or index in
    // the low ones.
    static constexpr uint32_t kPresetItem = 0x80000000u;
    static constexpr uint32_t kEmitterItem = 0x40000000u;
    static constexpr uint32_t kChannelItem = 0x20000000u;
    static constexpr uint32_t kColourItem = 0x10000000u;
    static constexpr uint32_t kItemIndexMask = 0x0FFFFFFFu;

    // The commands of the tree's context menu.
    enum Command : int {
        kCommandCopy = 32862,
        kCommandPaste = 32863,
        kCommandReadDefaults = 32866,
    };

    explicit CParticleLibraryDlg(QWidget* parent);
    ~CParticleLibraryDlg() override;

    // The controls from the bound effect; with no channel shown, the tree
    // selects the effect's preset.
    void Refresh() override;
    // A command of the tree's context menu.
    void RunTreeCommand(int command);

    QTreeWidget* Tree() const { return m_tree; }
    CGraphTableCtrl* Graph() const { return m_graph; }
    CColorIconCtrl* GradientIcon() const { return m_gradient; }
    CColorIconCtrl* TintIcon() const { return m_tint; }
    CValueEditCtrl* ProgressEdit() const { return m_progress; }
    QComboBox* ShapeCombo() const { return m_shape; }
    QCheckBox* SingleCheck() const { return m_single; }
    QRadioButton* AddRadio() const { return m_add; }
    QRadioButton* ModulateRadio() const { return m_modulate; }
    QCheckBox* FrontCheck() const { return m_front; }
    QCheckBox* HideCheck() const { return m_hide; }
    // The root item of a preset, and a child of an item by its data.
    QTreeWidgetItem* PresetItem(int presetId) const;
    static QTreeWidgetItem* ChildItem(QTreeWidgetItem* parent, uint32_t data);

    // The curve channel the graph edits (its place in the display order),
    // -1 for none; whether the gradient editor shows the colour channel.
    int SelectedCurveChannel() const { return m_curveChannel; }
    bool IsColourChannelSelected() const { return m_colourChannel; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the controls show: the effect's switches, the current emitter's
    // single flag and gradient, the set's mix mode.
    struct CValues {
        int period = 100;
        int32_t front = 1;
        int32_t hide = 0;
        int32_t shape = 0;
        uint32_t tint = 0xFFFFFFFF;
        int32_t single = 0;
        int32_t mix = 0;
        CGradientFill gradient;
    };

    CParticleEffect* Effect() const;
    CParticleEmitter* CurrentEmitter() const;
    CParticleChannel* CurveChannel() const;
    CValues ValuesOfEffect() const;
    void ValuesIntoEffect(const CValues& values);
    static bool SameStoredValues(const CValues& a, const CValues& b);

    void BuildLayout();
    void FillTree();
    void SelectPresetItem();
    void HideEditors();
    void ShowGraph(int channel);
    void ShowGradient();

    void OnTreeItem(QTreeWidgetItem* item);
    void ChoosePreset(int presetId);
    // A control reported a change: its value into the effect, one step.
    void OnControlChanged();
    // The graph changed its curve or its zoom.
    void OnCurveChanged();
    void ReadDefaults();
    void PasteAttributes();
    IClipboard& ClipboardToUse();

    QTreeWidget* m_tree = nullptr;
    QLabel* m_editorCaption = nullptr;
    CGraphTableCtrl* m_graph = nullptr;
    CColorIconCtrl* m_gradient = nullptr;
    CValueEditCtrl* m_progress = nullptr;
    QComboBox* m_shape = nullptr;
    CColorIconCtrl* m_tint = nullptr;
    QCheckBox* m_single = nullptr;
    QRadioButton* m_add = nullptr;
    QRadioButton* m_modulate = nullptr;
    QCheckBox* m_front = nullptr;
    QCheckBox* m_hide = nullptr;

    CValues m_values;
    int m_curveChannel = -1;
    bool m_colourChannel = false;
    // The effect the selections were made on: another effect (an undo puts
    // a copy of the figure in place) starts with none.
    const CParticleEffect* m_shownEffect = nullptr;
    // A press on the graph is under way: its curve changes are one step.
    bool m_graphPressed = false;
    bool m_graphChanging = false;
    // Without the program's clipboard the system's is used.
    std::unique_ptr<IClipboard> m_ownClipboard;
};

// Registers the page for the Particle effect.
void RegisterParticleLibraryPage();
