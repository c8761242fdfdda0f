// The simulated control tool's panel: a tool bar of the select button and
// one button per control kind, the properties every kind has (rectangle,
// edges, disabled and focused, the caption), the property page of the
// kind's own fields, the font and the animation of the current control
// figure. In select mode the panel shows the current control figure's item
// and every change goes into that figure at once; a kind button leaves
// select mode, and the panel then sets up the control the next drag on the
// canvas places.
#pragma once

#include "app/simctl/sim_control_maker.h"
#include "ui/option_panel.h"

#include <QFont>

#include <functional>
#include <map>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class CValueEditCtrl;
class CSimControlPageWnd;

// The 18 commands of the kind tool bar in their order: select, then the
// kinds.
extern const int kSimControlBarCommands[18];

// The picture of a tool bar button, drawn into box; false for a command
// without one.
bool DrawSimControlButtonPicture(QPainter& painter, const QRect& box, int command);

// The font the panel shows for an item: its face, its pixel height, weight
// 900 when bold, else 400, and its slant.
QFont SimControlItemFont(const CSimControlItem& item);
// A font chosen in the font dialog, into the item: face, pixel height,
// slant, and bold for a weight of 600 or more.
void StoreSimControlFont(const QFont& font, CSimControlItem& item);

class CSimControlPanel : public COptionPanel {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11131;
    static constexpr int kLeftId = 1186;
    static constexpr int kTopId = 1187;
    static constexpr int kWidthId = 1178;
    static constexpr int kHeightId = 1179;
    static constexpr int kStaticEdgeId = 1180;
    static constexpr int kClientEdgeId = 1181;
    static constexpr int kModelFrameId = 1182;
    static constexpr int kDisabledId = 1183;
    static constexpr int kFocusedId = 1184;

    // tool may be null: the panel then edits the current control figure
    // alone and nothing is placed.
    CSimControlPanel(CSceneManager& scene, CSimControlTool* tool, QWidget* parent = nullptr);
    ~CSimControlPanel() override;

    CSimControlMaker& Maker() { return *m_maker; }
    void LoadFromFigure(CGraph* figure) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The tool bar's commands, as their buttons.
    void OnSelectMode();
    void OnSelectKind(int kind);
    void OnFont();
    void OnAnimation();

    QToolButton* KindButton(int command) const;
    QCheckBox* FlagBox(int id) const;
    QPlainTextEdit* TextBox() const { return m_text; }
    QPushButton* FontButton() const { return m_font; }
    QPushButton* AnimationButton() const { return m_animation; }
    // The property page of the current item's kind inside the "Special"
    // group; null without an item.
    CSimControlPageWnd* Page() const { return m_page; }

    // The font dialog: the font shown in, the chosen one out; false when
    // cancelled. Empty: the system's font dialog.
    void SetFontChooser(std::function<bool(QFont& font)> choose) {
        m_chooseFont = std::move(choose);
    }
    // Runs the frame-count dialog; empty: its own exec(). Tests answer in
    // place of the user.
    void SetRunModal(std::function<int(QDialog& dialog)> run) { m_runModal = std::move(run); }

private:
    void BuildKindBar(QWidget* bar);
    // The controls from the item; all but the tool bar disabled without one.
    void LoadControls();
    // The controls into the item.
    void StoreControls();
    // Stores, then writes the item into the current control figure.
    void Apply();
    // The caption is taken once its editing ends (the Text box loses the
    // focus), not at every keystroke: one picture and one undo step for
    // the whole text.
    void OnTextEdited();
    // The page of the item's kind in the "Special" group, bound to the
    // item; a page of another kind is replaced.
    void ShowPropertyPage(CSimControlItem* item);

    std::unique_ptr<CSimControlMaker> m_maker;
    QButtonGroup* m_kinds;
    std::map<int, QToolButton*> m_kindButtons;
    QGroupBox* m_common;
    std::map<int, CValueEditCtrl*> m_values;
    std::map<int, QCheckBox*> m_flags;
    QPlainTextEdit* m_text;
    QPushButton* m_font;
    QPushButton* m_animation;
    QGroupBox* m_special;
    QLabel* m_kindName;
    CSimControlPageWnd* m_page = nullptr;
    bool m_loading = false;
    std::function<bool(QFont& font)> m_chooseFont;
    std::function<int(QDialog& dialog)> m_runModal;
};
