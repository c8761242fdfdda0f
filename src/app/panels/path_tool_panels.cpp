#include "app/panels/path_tool_panels.h"

#include "app/panels/tool_option_page.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/editing/figure_text_point_editor.h"
#include "figures/editing/path_node_edit.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/text_object.h"
#include "scene/figure_change.h"
#include "scene/scene_manager.h"
#include "tools/curve_tools.h"
#include "tools/text_tools.h"
#include "tools/tool_panel_link.h"
#include "ui/picture_button.h"
#include "ui/slider_bar.h"
#include "ui/tool_button_strip.h"
#include "ui/value_edit.h"

#include <QLabel>
#include <QPointer>

namespace {

using B = ToolButtonBehaviour;

CTextObject* CurrentText(const CSceneManager& scene) {
    CGraph* current = scene.GetCurrentObject();
    auto* text = dynamic_cast<CTextObject*>(current);
    return text && current->GetTypeName() == "Text" ? text : nullptr;
}

CCurverObject* CurrentCurver(const CSceneManager& scene) {
    CGraph* current = scene.GetCurrentObject();
    auto* curver = dynamic_cast<CCurverObject*>(current);
    return curver && current->GetTypeName() == "Curver" ? curver : nullptr;
}

} // namespace

void EnableCommand(CToolButtonStrip* strip, int command, bool enabled) {
    for (int i = 0; i < strip->Count(); ++i) {
        if (strip->Button(i)->Id() == command)
            strip->Button(i)->setEnabled(enabled);
    }
}

std::vector<ToolButtonItem> PenStripItems(int* penMode, const QString& createTip) {
    return {
        {QStringLiteral("pen"), kPenCreate, createTip, B::Exclusive, penMode},
        {QStringLiteral("pen_Modify"), kPenModify,
         QStringLiteral("Modify Points or Curve Segment Tool"), B::Exclusive, penMode},
        {QStringLiteral("pen_Add"), kPenInsert,
         QStringLiteral("Insert Point or Modify Continuity Tool"), B::Exclusive, penMode},
        {QStringLiteral("pen_Total"), kPenTotalModify, QStringLiteral("Total Modify Tool"),
         B::Exclusive, penMode},
        {QStringLiteral("pen_Delete"), kPenDeletePoints,
         QStringLiteral("Delete Selected Control Points"), B::Push, nullptr},
    };
}

// --- Text tool panel ---

CTextToolDlg::CTextToolDlg(CSceneManager& scene, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_penStrip(new CToolButtonStrip(this)),
      m_arrangeStrip(new CToolButtonStrip(this)) {
    setObjectName(QStringLiteral("TextToolPanel"));
    m_penStrip->setObjectName(QStringLiteral("1342"));
    m_arrangeStrip->setObjectName(QStringLiteral("1343"));
    // The text's path is never drawn anew: no create button.
    std::vector<ToolButtonItem> penItems = PenStripItems(&m_penMode, {});
    penItems.erase(penItems.begin());
    penItems.emplace_back(QStringLiteral("pen_Reverse"), kReverseOrder,
                          QStringLiteral("Reverse Char Order"), B::Toggle, &m_reverseOrder);
    penItems.emplace_back(QStringLiteral("pen_Rotate"), kRotateChars, QStringLiteral("Rotate Char"),
                          B::Toggle, &m_rotateChars);
    m_penStrip->SetItems(penItems, 34, 6);
    m_penStrip->SetValueBase(1);
    const char* const arrangements[][2] = {
        {"ArtText_Normal", "Normal Arrange"},       {"ArtText_Circle", "Circle Arrange"},
        {"ArtText_curve", "Curve Arrange"},         {"ArtText_Top", "Top Curve Arrange"},
        {"ArtText_Bottom", "Bottom Curve Arrange"}, {"ArtText_symtry", "Symmetry Curve Arrange"},
        {"ArtText_TB", "Top Bottom Curve Arrange"},
    };
    std::vector<ToolButtonItem> items;
    for (int i = 0; i <= kLastArrangement - kFirstArrangement; ++i)
        items.emplace_back(QString::fromLatin1(arrangements[i][0]), kFirstArrangement + i,
                           QString::fromLatin1(arrangements[i][1]), B::Exclusive, &m_arrangement);
    m_arrangeStrip->SetItems(items, 66, 3);
    m_penStrip->move(4, 9);
    auto* label = new QLabel(QStringLiteral("Select Arrange"), this);
    label->move(4, 60);
    m_arrangeStrip->move(4, 80);
    connect(m_penStrip, &CToolButtonStrip::command, this, [this](int id) { OnCommand(id); });
    connect(m_arrangeStrip, &CToolButtonStrip::command, this, [this](int id) { OnCommand(id); });

    Observer().SetHints({kHintProject});
    Observer().Attach(&Scene());
    UpdateData(false);
    m_penStrip->UpdateButtons();
    m_arrangeStrip->UpdateButtons();
}

void CTextToolDlg::SetEditMode(int mode) {
    m_penMode = mode;
    UpdateData(false);
    m_penStrip->UpdateButtons();
}

int CTextToolDlg::GetEditMode() {
    UpdateData(true);
    return m_penMode;
}

void CTextToolDlg::DoDataExchange(CDataExchange& dx) {
    if (CTextObject* text = CurrentText(Scene())) {
        CTextAttrib copy;
        text->GetTextAttrib(copy);
        if (dx.IsSaving()) {
            copy.rotateChar = m_rotateChars;
            copy.reverseCharOrder = m_reverseOrder;
            copy.arrangement = m_arrangement;
            const CTextAttrib& own = text->GetTextAttrib();
            // Writing back what the figure holds would only lay it out again.
            if (copy.rotateChar != own.rotateChar ||
                copy.reverseCharOrder != own.reverseCharOrder ||
                copy.arrangement != own.arrangement)
                text->SetTextAttrib(copy);
        } else {
            m_rotateChars = copy.rotateChar;
            m_reverseOrder = copy.reverseCharOrder;
            m_arrangement = copy.arrangement;
        }
    }
    EnableButtons();
}

void CTextToolDlg::EnableButtons() {
    CTextObject* text = CurrentText(Scene());
    const int arrangement = text ? text->GetTextAttrib().arrangement : m_arrangement;
    const bool onPath = arrangement > kArrangeCircle;
    for (const int id : {int(kModify), int(kInsert), int(kTotalModify)})
        EnableCommand(m_penStrip, id, onPath);
    const bool canDelete = onPath && text && text->GetEditState() &&
                           CanDeleteNodes(text->GetEditState()->baselineEditor);
    EnableCommand(m_penStrip, kDeletePoints, canDelete);
    for (const int id : {int(kRotateChars), int(kReverseOrder)})
        EnableCommand(m_penStrip, id, arrangement == kArrangeCircle);
}

void CTextToolDlg::OnCommand(int id) {
    if (id == kModify || id == kInsert || id == kTotalModify)
        OnPenTool();
    else if (id == kDeletePoints)
        OnDeletePoints();
    else if (id >= kRotateChars && id <= kLastArrangement)
        OnArrange();
}

void CTextToolDlg::Apply() {
    if (m_tool)
        m_tool->SetEditMode(m_penMode);
    ::ApplyPanelToCurrentObject(Scene());
}

void CTextToolDlg::OnPenTool() {
    UpdateData(true);
    if (!CurrentText(Scene()))
        return;
    EnableButtons();
    Apply();
}

void CTextToolDlg::OnArrange() {
    CTextObject* text = CurrentText(Scene());
    if (!text) {
        UpdateData(true);
        Apply();
        return;
    }
    const int before = text->GetTextAttrib().arrangement;
    // Reading the buttons writes the arrangement into the figure: the step
    // starts before it.
    ChangeFigure(Scene(), *text, [&] {
        UpdateData(true);
        CTextAttrib attrib;
        text->GetTextAttrib(attrib);
        const int after = attrib.arrangement;
        if (m_penMode == 3 && after == kArrangeCircle) {
            m_penMode = 1;
            UpdateData(false);
            m_penStrip->UpdateButtons();
        }
        // The circle's baseline is an arc of three nodes, the others a free
        // path: a switch to or from it starts from the default baseline.
        if (before != after && (before == kArrangeCircle || after == kArrangeCircle)) {
            attrib.baseline.clear();
            text->SetTextAttrib(attrib);
        }
        if (CFigureEditState* state = text->GetEditState())
            state->LoadTextPath(false);
        text->SetModified(1);
        Apply();
    });
}

void CTextToolDlg::OnDeletePoints() {
    CGraph* current = Scene().GetCurrentObject();
    if (!current || !current->GetEditState())
        return;
    ChangeFigure(Scene(), *current, [&] {
        current->GetEditState()->DeleteTextPathPoint();
        Apply();
    });
}

void CTextToolDlg::LoadFromFigure(CGraph* figure) {
    (void)figure;
    UpdateData(false);
    m_penStrip->UpdateButtons();
    m_arrangeStrip->UpdateButtons();
}

// --- Curver panel ---

CCurverToolDlg::CCurverToolDlg(CSceneManager& scene, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_strip(new CToolButtonStrip(this)) {
    setObjectName(QStringLiteral("CurverToolPanel"));
    const CCurverToolValues& values = Scene().GetToolManager().GetSettings().curver;
    m_closed = values.closed;
    m_penMode = values.editMode;
    m_lineWidth = values.lineWidth;
    m_strip->setObjectName(QStringLiteral("1342"));
    std::vector<ToolButtonItem> items =
        PenStripItems(&m_penMode, QStringLiteral("Create New Object Tool"));
    items.emplace_back(QStringLiteral("pen_Close"), kCloseCurve, QStringLiteral("Close Curve"),
                       B::Toggle, &m_closed);
    m_strip->SetItems(items, 34, 6);
    m_strip->move(7, 7);
    auto* width = new CSliderCtrlEdit(this, kLineWidthId, 0, QStringLiteral("Line Width|P"));
    width->setGeometry(7, 48, 195, 42);
    width->SetRange(CCurverToolValues::kMinLineWidth, CCurverToolValues::kMaxLineWidth);
    connect(m_strip, &CToolButtonStrip::command, this, [this](int id) { OnCommand(id); });
    connect(width, &CCustomControl::Command, this, [this](int, int code) {
        if (code == kNotifyChangeComplete)
            OnPenTool();
    });

    Observer().SetHints({kHintProject});
    Observer().Attach(&Scene());
    UpdateData(false);
    m_strip->UpdateButtons();
}

void CCurverToolDlg::SetLineWidth(int width) {
    m_lineWidth = width;
    UpdateData(false);
}

int CCurverToolDlg::GetLineWidth() {
    UpdateData(true);
    return m_lineWidth;
}

int CCurverToolDlg::GetCloseCurve() {
    UpdateData(true);
    return m_closed;
}

void CCurverToolDlg::SetEditMode(int mode) {
    m_penMode = mode;
    UpdateData(false);
    m_strip->UpdateButtons();
}

int CCurverToolDlg::GetEditMode() {
    UpdateData(true);
    return m_penMode;
}

void CCurverToolDlg::DoDataExchange(CDataExchange& dx) {
    DDX_SliderCtrlEditInt(dx, kLineWidthId, m_lineWidth);
    if (QWidget* width = FindControl(this, kLineWidthId))
        width->setVisible(m_penMode == 0 && !m_closed);
    EnableDelete();
}

void CCurverToolDlg::EnableDelete() {
    CCurverObject* curver = CurrentCurver(Scene());
    const bool canDelete =
        curver && curver->GetEditState() && CanDeleteNodes(curver->GetEditState()->outlineEditor);
    EnableCommand(m_strip, kDeletePoints, canDelete);
}

void CCurverToolDlg::OnCommand(int id) {
    if (id == kCreate || id == kModify || id == kInsert || id == kTotalModify)
        OnPenTool();
    else if (id == kCloseCurve)
        OnCloseCurve();
    else if (id == kDeletePoints)
        OnDeletePoints();
}

void CCurverToolDlg::Apply() {
    CCurverToolValues& values = Scene().GetToolManager().GetSettings().curver;
    values.closed = m_closed;
    values.editMode = m_penMode;
    values.lineWidth = m_lineWidth;
    ::ApplyPanelToCurrentObject(Scene());
}

void CCurverToolDlg::OnPenTool() {
    UpdateData(true);
    Apply();
    EnableDelete();
}

void CCurverToolDlg::OnCloseCurve() {
    UpdateData(true);
    if (CCurverObject* curver = CurrentCurver(Scene())) {
        ChangeFigure(Scene(), *curver, [&] {
            curver->SetClosed(m_closed);
            curver->SetModified(1);
            if (CFigureEditState* state = curver->GetEditState())
                state->LoadCurverPath(false);
        });
        EnableDelete();
    }
    Apply();
}

void CCurverToolDlg::OnDeletePoints() {
    CGraph* current = Scene().GetCurrentObject();
    if (!current || !current->GetEditState())
        return;
    current->GetEditState()->DeleteCurverPoint();
    Apply();
}

void CCurverToolDlg::LoadFromFigure(CGraph* figure) {
    if (auto* curver = dynamic_cast<CCurverObject*>(figure);
        curver && figure->GetTypeName() == "Curver")
        m_closed = curver->IsClosed();
    UpdateData(false);
    m_strip->UpdateButtons();
    Apply();
}

// --- Figure Text panel ---

CFigureEditToolDlg::CFigureEditToolDlg(CSceneManager& scene, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_strip(new CToolButtonStrip(this)) {
    setObjectName(QStringLiteral("FigureEditToolPanel"));
    m_strip->setObjectName(QStringLiteral("1342"));
    int* mode = &Scene().GetToolManager().GetSettings().figureTextEditMode;
    m_strip->SetItems(
        {
            {QStringLiteral("pen_offset"), kModify, QStringLiteral("Modify Control Points Tool"),
             B::Exclusive, mode},
            {QStringLiteral("Figure_Insert"), kInsert, QStringLiteral("Insert Control Points Tool"),
             B::Exclusive, mode},
            {QStringLiteral("Figure_Delete"), kDelete, QStringLiteral("Delete Control Points Tool"),
             B::Exclusive, mode},
            {QStringLiteral("Figure_CLChnage"), kToggleKind,
             QStringLiteral("[Tab] Curve or Line Point Tool"), B::Exclusive, mode},
            {QStringLiteral("Figure_Total"), kWholeSegment,
             QStringLiteral("Modify One Closed Line Tool"), B::Exclusive, mode},
            {QStringLiteral("pen_Delete"), kDeletePoints,
             QStringLiteral("Delete Selected Control Points"), B::Push, nullptr},
        },
        34, 6);
    m_strip->move(7, 7);
    connect(m_strip, &CToolButtonStrip::command, this, [this](int id) { OnCommand(id); });

    Observer().SetHints({kHintProject});
    Observer().Attach(&Scene());
    UpdateData(false);
    m_strip->UpdateButtons();
}

void CFigureEditToolDlg::DoDataExchange(CDataExchange& dx) {
    (void)dx;
    CGraph* current = Scene().GetCurrentObject();
    const bool canDelete =
        current && current->GetEditState() && current->GetEditState()->CanDeleteFigureTextPoints();
    EnableCommand(m_strip, kDeletePoints, canDelete);
}

void CFigureEditToolDlg::OnCommand(int id) {
    UpdateData(true);
    CGraph* current = Scene().GetCurrentObject();
    if (id == kDeletePoints) {
        CFigureEditState* state = current ? current->GetEditState() : nullptr;
        if (!state || !state->CanDeleteFigureTextPoints())
            return;
        ChangeFigure(Scene(), *current, [state] { state->DeleteFigureTextPoints(); });
    }
    if (current)
        ::ApplyPanelToCurrentObject(Scene());
    UpdateData(false);
}

void CFigureEditToolDlg::LoadFromFigure(CGraph* figure) {
    (void)figure;
    UpdateData(false);
    m_strip->UpdateButtons();
}

// --- Mask panel ---

CMaskOptionPanel::CMaskOptionPanel(CSceneManager& scene, CMaskTool* tool, QWidget* parent)
    : COptionPanel(scene, kTemplateId, parent), m_strip(new CToolButtonStrip(this)), m_tool(tool) {
    setObjectName(QStringLiteral("MaskOptionPanel"));
    m_strip->setObjectName(QStringLiteral("1342"));
    std::vector<ToolButtonItem> items =
        PenStripItems(&m_penMode, QStringLiteral("Create New Mask Tool"));
    items.emplace_back(QStringLiteral("pen_Delete_All"), kDeleteMask, QStringLiteral("Delete Mask"),
                       B::Push, nullptr);
    m_strip->SetItems(items, 34, 6);
    m_strip->move(7, 7);
    auto* label = new QLabel(QStringLiteral("Softness"), this);
    label->move(7, 52);
    auto* softness =
        new CValueEditCtrl(this, kSoftnessId, kValueEditArrows | kValueEditSpin | kValueEditBorder);
    softness->SetRange(kMinSoftness, kMaxSoftness);
    softness->setGeometry(70, 48, 80, 24);
    connect(m_strip, &CToolButtonStrip::command, this, [this](int id) { OnCommand(id); });
    connect(softness, &CCustomControl::Command, this, [this](int, int code) {
        if (code == kNotifyChangeComplete)
            OnSoftness();
    });
    // The tool may outlive the panel, and the other way round.
    if (m_tool) {
        m_tool->SetSettingsListener([panel = QPointer<CMaskOptionPanel>(this)] {
            if (panel)
                panel->LoadFromTool();
        });
    }

    Observer().SetHints({kHintProject});
    Observer().Attach(&Scene());
    LoadFromTool();
}

void CMaskOptionPanel::LoadFromTool() {
    if (m_tool) {
        m_penMode = m_tool->GetEditMode();
        m_softness = m_tool->softness;
    }
    UpdateData(false);
    m_strip->UpdateButtons();
}

void CMaskOptionPanel::SetMode(int mode) {
    m_penMode = mode;
    UpdateData(false);
    m_strip->UpdateButtons();
}

int CMaskOptionPanel::GetMode() {
    UpdateData(true);
    return m_penMode;
}

void CMaskOptionPanel::SetSoftness(int softness) {
    m_softness = softness;
    UpdateData(false);
}

int CMaskOptionPanel::GetSoftness() {
    UpdateData(true);
    return m_softness;
}

void CMaskOptionPanel::DoDataExchange(CDataExchange& dx) {
    DDX_EditCtrlInt(dx, kSoftnessId, m_softness);
    EnableDelete();
}

void CMaskOptionPanel::EnableDelete() {
    CGraph* current = Scene().GetCurrentObject();
    const bool canDelete =
        current && current->GetEditState() && CanDeleteNodes(current->GetEditState()->maskEditor);
    EnableCommand(m_strip, kDeletePoints, canDelete);
}

void CMaskOptionPanel::OnCommand(int id) {
    if (id == kCreate || id == kModify || id == kInsert || id == kTotalModify)
        OnPenTool();
    else if (id == kDeletePoints)
        OnDelete(false);
    else if (id == kDeleteMask)
        OnDelete(true);
}

void CMaskOptionPanel::Apply() {
    if (m_tool)
        m_tool->SetEditMode(m_penMode);
    ::ApplyPanelToCurrentObject(Scene());
}

void CMaskOptionPanel::OnPenTool() {
    UpdateData(true);
    Apply();
    EnableDelete();
}

void CMaskOptionPanel::OnDelete(bool wholeMask) {
    CGraph* current = Scene().GetCurrentObject();
    CFigureEditState* state = current ? current->GetEditState() : nullptr;
    if (!state)
        return;
    if (wholeMask ? current->GetMaskPath().GetNodeCount() == 0 : !CanDeleteNodes(state->maskEditor))
        return;
    // The tool writes the edited outline back into the mask within the step.
    ChangeFigure(Scene(), *current, [&] {
        state->DeleteMaskPoints(wholeMask);
        Apply();
    });
    EnableDelete();
}

void CMaskOptionPanel::OnSoftness() {
    UpdateData(true);
    if (m_tool)
        m_tool->softness = m_softness;
    CGraph* current = Scene().GetCurrentObject();
    if (!current || current->GetObjectAttr().feather == m_softness)
        return;
    ChangeFigure(Scene(), *current, [&] {
        CObjectAttr attr = current->GetObjectAttr();
        attr.feather = m_softness;
        current->SetAttr(attr);
        current->SetModified(1);
        Apply();
    });
}

void CMaskOptionPanel::LoadFromFigure(CGraph* figure) {
    // Only the modify pen follows the figure's softness.
    if (m_penMode == 1 && figure) {
        m_softness = figure->GetObjectAttr().feather;
        UpdateData(false);
    } else {
        EnableDelete();
    }
}
