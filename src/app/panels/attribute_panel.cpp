/*
 * Keeps the attribute pages in a stack and stands between them and the scene's current figure.
 * Scene notices arrive through one observer, and each makes all the pages load again from that
 * figure. In the other direction, page signals lead to the Apply methods, which look the figure up
 * afresh, do nothing without one, and write the change to it. NotifyFigureChanged then tells the
 * scene's observers, naming the panel's own observer as the sender.
 */
#include "app/panels/attribute_panel.h"

#include "app/panels/decoration/decoration_page.h"
#include "app/panels/effect_panel.h"
#include "app/panels/tool_option_page.h"
#include "app/panels/transform_alpha_page.h"
#include "figures/animation/key_mode.h"
#include "figures/kinds/graph.h"
#include "figures/kinds/text_object.h"
#include "scene/scene_manager.h"
#include "ui/disabled_windows.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kAudioTemplateId = 102;

// No part sends hint 5 today; the panel's list has always held it beside
// the figure list (4), the canvas edits (7) and the timeline (0), so that
// settings, tool and picture notices (3, 2, 1, 6) leave the pages alone.
constexpr int32_t kHintFigureAttributes = 5;

// Indexed by the value of EAttributePage, so the order here must be the order of the enum.
const char* const kPageTitles[kAttributePageCount] = {
    "Set Decorate Attribute",
    "Tool Option",
    "Audio",
    "Set Transform and Alpha Attribute",
    "Set Form FX Attribute",
    "Set Image FX Attribute",
};

// A page whose window is not there yet: its one label says what it stands
// for.
COptionPanel* CreatePlaceholderPage(CSceneManager& scene, int templateId, const QString& text) {
    auto* page = new COptionPanel(scene, templateId, nullptr);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

// The edit between the figure's "before" and "after" undo snapshots: one
// undo step.
template <class Edit> void InOneStep(CSceneManager& scene, CGraph& figure, Edit&& edit) {
    scene.RecordObjectChange(figure, 0, 0);
    std::forward<Edit>(edit)();
    // Sits outside the edit, so an edit that returns early still gets its closing snapshot.
    scene.RecordObjectChange(figure, 1, 0);
}

// The current figure is keyed at the scene's frame, when the frame is in
// its life span.
void KeyAtCurrentFrame(CSceneManager& scene, CGraph& figure) {
    figure.ApplyKeys(scene.GetCurrentFrame(), KeyMode::Record);
}

} // namespace

QString AttributePageTitle(EAttributePage page) {
    return QString::fromLatin1(kPageTitles[int(page)]);
}

// Passes the scene's notice on to the panel. It keeps only a reference, so it must not outlive the
// panel.
class CAttributePanel::CPanelObserver : public CSceneObserver {
public:
    explicit CPanelObserver(CAttributePanel& panel) : m_panel(panel) {}
    void OnSceneUpdate() override { m_panel.OnSceneUpdate(); }

private:
    CAttributePanel& m_panel;
};

// All pages are in place before the observer is attached, because OnSceneUpdate calls through
// every slot of m_pages without a null check.
CAttributePanel::CAttributePanel(CSceneManager& scene, COptionPanel* audioPage, QWidget* parent)
    : QWidget(parent), m_scene(scene), m_observer(std::make_unique<CPanelObserver>(*this)),
      m_stack(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("AttributePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    // Pages are made without a parent; the stack becomes their parent and owner when AddPage
    // inserts them.
    auto* decorations = new CObjectPropertyDlg(scene, nullptr);
    AddPage(EAttributePage::Decoration, decorations);
    connect(decorations, &CObjectPropertyDlg::figureChanged, this,
            &CAttributePanel::NotifyFigureChanged);
    auto* toolOptions = new CToolOptionPage(scene);
    AddPage(EAttributePage::ToolOption, toolOptions);
    // A caller without an audio page gets a placeholder, so the slot is never null.
    AddPage(EAttributePage::Audio,
            audioPage ? audioPage
                      : CreatePlaceholderPage(scene, kAudioTemplateId,
                                              QStringLiteral("Audio: no sound page")));
    auto* transform = new CTransformAlphaPage(scene);
    AddPage(EAttributePage::TransformAlpha, transform);
    // Only this page is wired to the Apply methods. The decoration page reports through
    // figureChanged instead, and the effect pages are given the panel's observer as their sender.
    ConnectPage(transform);
    connect(transform, &CTransformAlphaPage::predefinedEffectsRequested, this,
            &CAttributePanel::RunPredefinedEffects);
    for (const auto& [page, kind] : {std::pair{EAttributePage::FormEffect, EEffectKind::Form},
                                     std::pair{EAttributePage::ImageEffect, EEffectKind::Image}}) {
        auto* effects = new CEffectPanelDlg(scene, kind);
        effects->SetSender(m_observer.get());
        AddPage(page, effects);
    }

    // The hints are chosen before attaching, so the observer is never attached without them.
    m_observer->SetHints({kHintFigureAttributes, kHintProject, kHintCanvasEdit, kHintTimeline});
    m_observer->Attach(&m_scene);
    ShowPage(m_current);
    // No notice has come yet, so the pages are filled once by hand.
    OnSceneUpdate();
}

// The pages go later, in the QWidget base destructor, when this class's own members are already
// destroyed. An observer still attached by then could call into a half-destroyed panel.
CAttributePanel::~CAttributePanel() {
    // No notice reaches the pages while they go.
    m_observer.reset();
}

// The same number indexes m_pages and the stack. insertWidget appends when the index is past the
// end, so pages have to be added in rising order, as the constructor does, for setCurrentIndex to
// find the right one.
void CAttributePanel::AddPage(EAttributePage page, COptionPanel* widget) {
    m_pages[size_t(page)] = widget;
    // The pages' own observers stay unattached: the panel updates them.
    m_stack->insertWidget(int(page), widget);
}

void CAttributePanel::ConnectPage(CAttributePage* page) {
    connect(page, &CAttributePage::valuesChanged, this, &CAttributePanel::ApplyPageValues);
    connect(page, &CAttributePage::renderModeChanged, this, &CAttributePanel::ApplyRenderMode);
    connect(page, &CAttributePage::brushChanged, this, &CAttributePanel::ApplyBrush);
    connect(page, &CAttributePage::textAttribChanged, this, &CAttributePanel::ApplyTextAttrib);
    connect(page, &CAttributePage::transformChanged, this, &CAttributePanel::ApplyTransform);
    connect(page, &CAttributePage::opacityChanged, this, &CAttributePanel::ApplyOpacity);
    connect(page, &CAttributePage::lifeSpanChanged, this, &CAttributePanel::ApplyLifeSpan);
    connect(page, &CAttributePage::fillStyleChanged, this, &CAttributePanel::ApplyFillStyle);
}

COptionPanel* CAttributePanel::Page(EAttributePage page) const {
    return m_pages[size_t(page)];
}

CToolOptionPage* CAttributePanel::ToolOptionPage() const {
    return qobject_cast<CToolOptionPage*>(Page(EAttributePage::ToolOption));
}

CObjectPropertyDlg* CAttributePanel::DecorationPage() const {
    return qobject_cast<CObjectPropertyDlg*>(Page(EAttributePage::Decoration));
}

CTransformAlphaPage* CAttributePanel::TransformPage() const {
    return qobject_cast<CTransformAlphaPage*>(Page(EAttributePage::TransformAlpha));
}

// The constructor always puts a CEffectPanelDlg in this slot and in the image effect slot, which
// is why the callers use both results without a null check.
CEffectPanelDlg* CAttributePanel::FormEffectPage() const {
    return qobject_cast<CEffectPanelDlg*>(Page(EAttributePage::FormEffect));
}

CEffectPanelDlg* CAttributePanel::ImageEffectPage() const {
    return qobject_cast<CEffectPanelDlg*>(Page(EAttributePage::ImageEffect));
}

void CAttributePanel::SetTimingAsker(const EffectTimingAsker& ask) {
    FormEffectPage()->SetTimingAsker(ask);
    ImageEffectPage()->SetTimingAsker(ask);
}

// The page gets its effect before the edit tool is selected, so the tool starts with the chosen
// effect already on the page.
void CAttributePanel::SelectFormEffect(int menuIndex) {
    FormEffectPage()->SelectEffect(menuIndex);
    m_scene.GetToolManager().SelectToolById(kToolFormEffectEdit);
}

void CAttributePanel::SelectImageEffect(int menuIndex) {
    ImageEffectPage()->SelectEffect(menuIndex);
    m_scene.GetToolManager().SelectToolById(kToolImageEffectEdit);
}

int CAttributePanel::GetFormEffectIndex() const {
    return FormEffectPage()->CurrentIndex();
}

int CAttributePanel::GetImageEffectIndex() const {
    return ImageEffectPage()->CurrentIndex();
}

CSceneObserver& CAttributePanel::Observer() {
    return *m_observer;
}

void CAttributePanel::ShowPage(EAttributePage page) {
    m_current = page;
    m_stack->setCurrentIndex(int(page));
    // Focus moves only while the panel is visible, so the call from the constructor does not ask
    // for the keyboard.
    if (QWidget* shown = Page(page); shown && isVisible())
        shown->setFocus();
    emit pageShown(page);
}

// With nothing selected the pages are handed null, so each LoadFromFigure has to accept it.
void CAttributePanel::OnSceneUpdate() {
    CGraph* figure = m_scene.GetCurrentObject();
    for (COptionPanel* page : m_pages)
        page->LoadFromFigure(figure);
}

// Marks the figure modified before the notice goes out, so observers that react to it already see
// the mark.
void CAttributePanel::NotifyFigureChanged(int32_t hint) {
    CGraph* figure = m_scene.GetCurrentObject();
    if (!figure)
        return;
    figure->SetModified(1);
    m_scene.NotifyObservers(m_observer.get(), hint);
}

void CAttributePanel::RunPredefinedEffects() {
    if (!m_scene.GetCurrentObject() || !m_presetsRunner)
        return;
    // The guard is a local, so it holds until the runner has returned.
    CDisabledWindows still({this});
    m_presetsRunner();
}

// The page has already written to the figure, so only the key and the notice are left to do here,
// and no undo pair is recorded.
void CAttributePanel::ApplyPageValues() {
    CGraph* figure = m_scene.GetCurrentObject();
    if (!figure)
        return;
    KeyAtCurrentFrame(m_scene, *figure);
    NotifyFigureChanged(kHintCanvasEdit);
}

void CAttributePanel::ApplyRenderMode(int mode) {
    if (CGraph* figure = m_scene.GetCurrentObject())
        figure->renderMode = mode;
}

void CAttributePanel::ApplyBrush(const CPaintBrush& brush) {
    CGraph* figure = m_scene.GetCurrentObject();
    if (!figure)
        return;
    figure->SetBrush(brush);
    figure->SetModified(1);
    NotifyFigureChanged(kHintCanvasEdit);
}

void CAttributePanel::ApplyTextAttrib(const CTextAttrib& attrib) {
    // The cast gives null both for no figure and for one that is not text, so one test covers
    // both.
    auto* text = dynamic_cast<CTextObject*>(m_scene.GetCurrentObject());
    if (!text)
        return;
    InOneStep(m_scene, *text, [&] {
        text->SetTextAttrib(attrib);
        text->SetModified(1);
        text->GetKeyTracks().NotifyChanged();
    });
    NotifyFigureChanged(kHintCanvasEdit);
}

// The new pose is set before the key is recorded, since the key takes its values from the figure.
// The bounds signal comes last, once the step is closed and the observers have been told.
void CAttributePanel::ApplyTransform(const CTransform2D& transform) {
    CGraph* figure = m_scene.GetCurrentObject();
    if (!figure)
        return;
    InOneStep(m_scene, *figure, [&] {
        figure->SetTransform(transform);
        figure->SetModified(1);
        // Keyed inside the pair: the "after" state a redo puts back holds
        // the key that gives the figure its new pose at this frame.
        KeyAtCurrentFrame(m_scene, *figure);
    });
    NotifyFigureChanged(kHintCanvasEdit);
    emit figureBoundsChanged();
}

// Turns the byte into the figure's 0 to 1 scale by writing through the reference GetOpacity
// returns: 255 gives 1.0 and 51 gives 0.2. The value is set first so that the key records it.
void CAttributePanel::ApplyOpacity(uint8_t opacity) {
    CGraph* figure = m_scene.GetCurrentObject();
    if (!figure)
        return;
    // The page framed the drag with its undo snapshots.
    figure->GetOpacity() = float(opacity) / 255.0f;
    figure->SetModified(1);
    KeyAtCurrentFrame(m_scene, *figure);
    NotifyFigureChanged(kHintCanvasEdit);
}

void CAttributePanel::ApplyLifeSpan(int oldStart, int oldEnd, int newStart, int newEnd) {
    (void)oldStart;
    (void)oldEnd;
    CGraph* figure = m_scene.GetCurrentObject();
    if (!figure)
        return;
    // One undo step, as every other change a panel makes to a figure.
    InOneStep(m_scene, *figure, [&] {
        // Keeps the span at least one frame long. For a figure ending at 30, a request for 35 to
        // 20 becomes 29 to 30: the start is held below the current end, then the end is pushed
        // past the start. A request for 10 to 8 becomes 10 to 11.
        const int start = newStart < figure->GetEndFrame() ? newStart : figure->GetEndFrame() - 1;
        const int end = newEnd > start ? newEnd : start + 1;
        figure->SetSpan(start, end);
    });
    NotifyFigureChanged(kHintCanvasEdit);
}

// A fill change is one undo step but sets no key, unlike a transform or an opacity.
void CAttributePanel::ApplyFillStyle(const CFillStyle& fill) {
    CGraph* figure = m_scene.GetCurrentObject();
    if (!figure)
        return;
    InOneStep(m_scene, *figure, [&] {
        figure->SetFillStyle(fill);
        figure->SetModified(1);
    });
    NotifyFigureChanged(kHintCanvasEdit);
}
