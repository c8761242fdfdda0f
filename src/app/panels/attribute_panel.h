// The attribute side panel under the toolbox: a stack of six pages (the
// decorations, the tool option host, the audio page, the transform and
// transparency page, the form and image effects), one shown at a time; the
// toolbox picks it from the current tool. The panel is the one scene
// observer of its pages: it hands each update it takes to every page, and it
// applies the changes the pages ask for to the current figure.
#pragma once

#include "app/panels/attribute_page.h"
#include "app/panels/effect_panel.h"
#include "scene/scene_observer.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CGraph;
class CSceneManager;
class CObjectPropertyDlg;
class CToolOptionPage;
class CTransformAlphaPage;
class QStackedWidget;

// The pages in the order they are built.
enum class EAttributePage : int {
    Decoration = 0,
    ToolOption = 1,
    Audio = 2,
    TransformAlpha = 3,
    FormEffect = 4,
    ImageEffect = 5,
};
constexpr int kAttributePageCount = 6;

// The page's title ("Tool Option", "Audio", ...).
QString AttributePageTitle(EAttributePage page);

class CAttributePanel : public QWidget {
    Q_OBJECT

public:
    // audioPage: the audio page, built by the caller, which knows the sound
    // devices; the panel takes it. Null leaves a page that says it is
    // missing. The panel's observer is attached to scene at once.
    CAttributePanel(CSceneManager& scene, COptionPanel* audioPage, QWidget* parent = nullptr);
    ~CAttributePanel() override;

    void ShowPage(EAttributePage page);
    EAttributePage CurrentPage() const { return m_current; }
    COptionPanel* Page(EAttributePage page) const;
    CObjectPropertyDlg* DecorationPage() const;
    CToolOptionPage* ToolOptionPage() const;
    CTransformAlphaPage* TransformPage() const;
    CEffectPanelDlg* FormEffectPage() const;
    CEffectPanelDlg* ImageEffectPage() const;
    CSceneObserver& Observer();

    // Marks the current figure modified and tells every other observer;
    // nothing without a current figure.
    void NotifyFigureChanged(int32_t hint);
    // Runs "Predefined Effects" for the current figure: the panel stays
    // disabled while runner runs, whatever way it ends.
    void SetPredefinedEffectsRunner(std::function<void()> runner) {
        m_presetsRunner = std::move(runner);
    }
    void RunPredefinedEffects();
    // How both effect pages ask for a picked effect's timing.
    void SetTimingAsker(const EffectTimingAsker& ask);

    // The Effect menu's entries: the effect at that place of the kind's
    // list is picked on its page, then its edit tool becomes current.
    void SelectFormEffect(int menuIndex);
    void SelectImageEffect(int menuIndex);
    // The place in the list of the effect each page shows; -1 for none.
    int GetFormEffectIndex() const;
    int GetImageEffectIndex() const;

    // What the pages' signals do to the current figure; each does nothing
    // without one.
    void ApplyPageValues();
    void ApplyRenderMode(int mode);
    void ApplyBrush(const CPaintBrush& brush);
    void ApplyTextAttrib(const CTextAttrib& attrib);
    void ApplyTransform(const CTransform2D& transform);
    void ApplyOpacity(uint8_t opacity);
    void ApplyLifeSpan(int oldStart, int oldEnd, int newStart, int newEnd);
    void ApplyFillStyle(const CFillStyle& fill);

signals:
    void pageShown(EAttributePage page);
    // A transform change moved the current figure: the status bar shows
    // where it is now.
    void figureBoundsChanged();

private:
    class CPanelObserver;
    void OnSceneUpdate();
    void ConnectPage(CAttributePage* page);
    void AddPage(EAttributePage page, COptionPanel* widget);

    CSceneManager& m_scene;
    std::unique_ptr<CPanelObserver> m_observer;
    QStackedWidget* m_stack;
    std::array<COptionPanel*, kAttributePageCount> m_pages{};
    EAttributePage m_current = EAttributePage::TransformAlpha;
    std::function<void()> m_presetsRunner;
};
