/*
 * Builds the tools and one button for each tool-manager entry, then keeps the two in step. A
 * button and its entry share the same index, and the manager's current index is the record of
 * which tool is current; the checks are derived from it. A click or hold looks for a checked
 * button that is not current and selects its entry. The listener installed on the manager
 * refreshes checks, pictures and the attribute page, and a menu choice is passed to the current
 * tool as a member index.
 */
#include "app/panels/toolbox_window.h"

#include "app/panels/media_panels.h"
#include "foundation/imagefile/image_file_reader.h"
#include "imagefx/matting/matting.h"
#include "scene/scene_manager.h"
#include "tools/extract/extract_object_tool.h"
#include "tools/tool_table.h"
#include "ui/picture_button.h"
#include "ui/program_pictures.h"

#include <QMenu>
#include <QVBoxLayout>

#include <iterator>
#include <string>

namespace {

struct CButtonText {
    int32_t id;
    const char* text;
};

// Searched by id from the top, so the order is free as long as no id appears twice. The texts are
// decoded as Latin-1.
const CButtonText kButtonTexts[] = {
    {kToolSelection,
     "Click to Select,hold ctrl to add to selection,drag handles to move,scale and rotate "
     "object,drag path handles to edit object's path,double click to edit special object "},
    {kToolSkirl,
     "Modify the decoration(Color,3D effect etc) and the skew or trapezia form of object, drag "
     "object and move mouse to modify skew form, hold [shift] key to modify trapezia form"},
    {kToolText, "Create text object"},
    {kToolRect, "Create rectangle object,press shift key to create square"},
    {kToolCurve, "Create or edit curve object"},
    {kToolImage, "Create Image object"},
    {kToolPaintObject, "Create Paint Object"},
    {kToolPainter, "Paint pixels"},
    {kToolPainterTotalForm, "Modify selection area"},
    {kToolPainterMove, "Move pixel of the selection area,press [SHIFT] key to duplicate pixel of "
                       "the selection area"},
    {kToolPainterClip, "Create rectangle selection area, click out side of the current selection "
                       "area to remove all selection area"},
    {kToolMagicWand, "Create selection area based on the clicked pixel color"},
    {kToolPainterErase, "Erase selection area with the optional color"},
    {kToolPainterFill, "Fill selection area with the optional color"},
    {kToolGun, "Spray Gun Paint tool"},
    {kToolBlur, "Blur Selected area"},
    {kToolColorAbsorb, "Hold the mouse key in the canvas window, move mouse to select the new "
                       "current color of Color Picker"},
    {kToolSimControl, "Simulate Control Maker,Create dialog,button,progress etc windows controls "
                      "image"},
    {kToolMask, "Draw mask of the selected object - Drag and drop the curve on the object,double "
                "click to end,SHIFT+Left mouse double click to edit"},
    {kToolFormEffectEdit, "Modify Form Effect's Visual Features of the Selected Object"},
    {kToolImageEffectEdit, "Modify Image FX Effect's Visual Features of the Selected Object"},
    {kToolZoomIn, "Click to enlarge,Press Control key +Click to shrink"},
    {kToolPan, "Drag to pan canvas"},
    {kToolAudio, "Add audio to the Animation"},
};

// The names of the tools that carry none of their own.
const CButtonText kToolNames[] = {
    {kToolSelection, "Selection Tool"},
    {kToolSkirl, "Decoration and Skew Tool"},
    {kToolPan, "Pan Tool"},
    {kToolAudio, "Audio Tool"},
};

// The picture file of a tool: "T_" + its word + ".tga" in the program's
// Data folder, where an installation brings its own.
QString PicturePath(const CTool& tool) {
    // A tool whose word is Pan gives T_Pan.tga. If no resource is found the bare name is returned,
    // so the caller still has a path to try.
    const std::string name = "T_" + tool.GetPictureWord() + ".tga";
    const std::string found = ResolveResourcePath(name, "/Data/");
    return QString::fromStdString(found.empty() ? name : found);
}

// What a button shows: a group's active member, else the entry itself.
const CTool& Shown(const CTool& entry) {
    if (const auto* group = dynamic_cast<const CToolGroup*>(&entry);
        group && group->GetActiveMember())
        return *group->GetActiveMember();
    return entry;
}

QString HelpText(const CTool& entry) {
    const CTool& shown = Shown(entry);
    // A member shows its own help text; an entry its button's.
    if (&shown != &entry) {
        // Differing addresses mean that a group's member is shown. A member that is not a
        // CNamedTool falls through to the text of the group's own button.
        if (const auto* named = dynamic_cast<const CNamedTool*>(&shown))
            return QString::fromStdString(named->GetHelpText());
    }
    return ToolButtonText(entry.GetId());
}

// The button's tip: the shown tool's name, then what it does.
QString ToolTip(const CTool& entry) {
    const QString name = ToolName(Shown(entry));
    const QString help = HelpText(entry);
    // Keeps the tip from repeating the name or ending in an empty second line.
    if (help.isEmpty() || help == name)
        return name;
    return name + QLatin1Char('\n') + help;
}

// The tool's picture: the program's own, else a file an installation
// brings.
void ShowToolPicture(CBmpBtn& button, const CTool& tool, const QString& tip) {
    if (!button.SetProgramPicture(QString::fromStdString(tool.GetPictureWord()), tip))
        button.SetImage(PicturePath(tool), true, tip);
}

} // namespace

EAttributePage AttributePageOfTool(int32_t id) {
    switch (id) {
    case kToolFormEffectEdit:
        return EAttributePage::FormEffect;
    case kToolImageEffectEdit:
        return EAttributePage::ImageEffect;
    case kToolSelection:
        return EAttributePage::TransformAlpha;
    case kToolSkirl:
        return EAttributePage::Decoration;
    case kToolAudio:
        return EAttributePage::Audio;
    default:
        return EAttributePage::ToolOption;
    }
}

// Tries the tool's own display name, then the table above, and last the picture word, so a tool
// missing from both still gets a label.
QString ToolName(const CTool& tool) {
    if (const auto* named = dynamic_cast<const CNamedTool*>(&tool))
        return QString::fromStdString(named->GetDisplayName());
    for (const CButtonText& entry : kToolNames) {
        if (entry.id == tool.GetId())
            return QString::fromLatin1(entry.text);
    }
    return QString::fromStdString(tool.GetPictureWord());
}

QString ToolButtonText(int32_t id) {
    for (const CButtonText& entry : kButtonTexts) {
        if (entry.id == id)
            return QString::fromLatin1(entry.text);
    }
    return {};
}

// The site is created before the body runs and receives its host before BuildTools hands it to the
// tools. Buttons follow only when the tools exist, since their number, ids and pictures come from
// the manager.
CToolboxDlg::CToolboxDlg(CSceneManager& scene, CAppContext& context, ICanvasHost* host,
                         int profileIndex, QWidget* parent)
    : QWidget(parent), m_scene(scene), m_site(std::make_unique<CToolSite>(scene, context.tools)) {
    setObjectName(QStringLiteral("Toolbox"));
    m_site->SetHost(host);
    CToolManager& tools = m_scene.GetToolManager();
    BuildTools(tools, *m_site, profileIndex);
    // The Extract Object tool cuts its object out by matting.
    if (auto* extract = dynamic_cast<CExtractObjectTool*>(tools.FindTool(kToolExtractObject)))
        extract->SetMatting(
            [](CPainterObject& painter, const std::vector<CFPoint>& inner,
               const std::vector<CFPoint>& outer) { return ApplyMatting(painter, inner, outer); });
    new CMediaToolPanels(m_scene, context, this);

    for (int index = 0; index < tools.GetToolCount(); ++index) {
        const CTool& entry = *tools.GetAt(index);
        auto* button = new CBmpBtn(entry.GetId(), ToolButtonText(entry.GetId()), this);
        // Fills the grid row by row: index 10 lands in column 2 of row 1, at x 56 and y 28.
        button->setGeometry((index % kButtonsPerRow) * kButtonSize,
                            (index / kButtonsPerRow) * kButtonSize, kButtonSize, kButtonSize);
        button->SetGroupMarker(entry.IsGroup());
        button->SetHoldStyle(entry.IsGroup());
        connect(button, &CBmpBtn::clicked, this, [this] { OnToolButtonClicked(); });
        connect(button, &CBmpBtn::held, this, [this] { OnToolButtonHeld(); });
        // Must come before RefreshButton, which finds the button through this list.
        m_buttons.push_back(button);
        RefreshButton(index);
    }
    // Rounds up so that a partly filled row counts: 24 entries need 3 rows, 25 need 4.
    const int rows = (tools.GetToolCount() + kButtonsPerRow - 1) / kButtonsPerRow;
    setMinimumSize(kButtonsPerRow * kButtonSize, rows * kButtonSize);
    RefreshChecks();
    // Each button is redrawn, not just the current one, because a group's picture and tip depend
    // on its active member. The listener captures this, so it must not outlive the toolbox.
    tools.SetSelectionListener([this](int) {
        RefreshChecks();
        for (int i = 0; i < ButtonCount(); ++i)
            RefreshButton(i);
        ShowToolPage();
    });
    Attach(&m_scene);
}

// The listener goes first, so removing the tools cannot call back into a toolbox being destroyed.
// The site is a member and is released after this body, when the tools have already been removed.
CToolboxDlg::~CToolboxDlg() {
    // The tools work through this toolbox's site: they go with it.
    m_scene.GetToolManager().SetSelectionListener({});
    m_scene.GetToolManager().RemoveAll();
}

// Gives null for an index out of range, which lets callers pass the manager's current index
// unchecked.
CBmpBtn* CToolboxDlg::Button(int index) const {
    if (index < 0 || index >= ButtonCount())
        return nullptr;
    return m_buttons[size_t(index)];
}

void CToolboxDlg::RefreshButton(int index) {
    const CTool* entry = m_scene.GetToolManager().GetAt(index);
    CBmpBtn* button = Button(index);
    if (!entry || !button)
        return;
    const QString tip = ToolTip(*entry);
    button->SetText(tip);
    ShowToolPicture(*button, Shown(*entry), tip);
}

// Does nothing until an attribute panel is set, or once that panel has been destroyed. When the
// current tool is a group, the group's own id picks the page, not its member's.
void CToolboxDlg::ShowToolPage() {
    const CTool* entry = m_scene.GetToolManager().GetCurrentTool();
    if (m_attributes && entry)
        m_attributes->ShowPage(AttributePageOfTool(entry->GetId()));
}

// If the current index matches no button, all of them end up released.
void CToolboxDlg::RefreshChecks() {
    const int current = m_scene.GetToolManager().GetCurrentIndex();
    for (int i = 0; i < ButtonCount(); ++i)
        m_buttons[size_t(i)]->SetCheck(i == current ? 1 : 0);
}

// Works only while the checks still show the user's press, so it has to run before RefreshChecks.
// With entry 2 current and button 5 pressed, both may be checked; 2 is skipped and 5 is returned.
int CToolboxDlg::FindNewlyPressed() const {
    const int current = m_scene.GetToolManager().GetCurrentIndex();
    for (int i = 0; i < ButtonCount(); ++i) {
        if (i != current && m_buttons[size_t(i)]->GetCheck())
            return i;
    }
    return -1;
}

bool CToolboxDlg::SelectToolByIndex(int index) {
    CToolManager& tools = m_scene.GetToolManager();
    if (!tools.GetAt(index))
        return false;
    tools.SelectTool(index);
    // Sets the checks directly, so they are right whether or not the selection reached the
    // listener.
    RefreshChecks();
    NotifyChange(kHintTool);
    return true;
}

void CToolboxDlg::OnToolButtonClicked() {
    const int index = FindNewlyPressed();
    if (index >= 0) {
        SelectToolByIndex(index);
        return;
    }
    // The current tool's own button, which the click released.
    RefreshChecks();
    // The selection is unchanged here, yet observers still get the tool hint.
    NotifyChange(kHintTool);
}

// The held entry is made current before its menu opens, because OnSubCommand acts on the current
// tool. The index is read again after the selection for the same reason. This handler sends no
// hint itself; a chosen member does so through OnSubCommand.
void CToolboxDlg::OnToolButtonHeld() {
    const int index = FindNewlyPressed();
    if (index >= 0)
        m_scene.GetToolManager().SelectTool(index);
    RefreshChecks();
    const int current = m_scene.GetToolManager().GetCurrentIndex();
    if (CTool* tool = m_scene.GetToolManager().GetAt(current); tool && tool->OnButtonHeld())
        ShowMemberMenu(current);
}

void CToolboxDlg::ShowMemberMenu(int index) {
    const auto* group = dynamic_cast<const CToolGroup*>(m_scene.GetToolManager().GetAt(index));
    CBmpBtn* button = Button(index);
    if (!group || !button)
        return;
    QStringList texts;
    for (int i = 0; i < group->GetSubToolCount(); ++i) {
        const auto* member = dynamic_cast<const CNamedTool*>(group->GetSubTool(i));
        // A member without a display name adds an empty text and is not skipped, so positions in
        // the list stay equal to member indexes.
        texts << (member ? QString::fromStdString(member->GetDisplayName()) : QString());
    }
    // Shows the group's button pressed while the menu is open.
    button->SetCheck(1);
    int chosen = -1;
    if (m_menuPicker) {
        chosen = m_menuPicker(texts, group->GetActiveIndex());
    } else {
        QMenu menu(this);
        for (int i = 0; i < texts.size(); ++i) {
            QAction* action = menu.addAction(texts[i]);
            // The member index travels inside the command id: member 3 is stored as 40003 and
            // becomes 3 again after the subtraction below.
            action->setData(kMemberCommandBase + i);
            action->setCheckable(true);
            action->setChecked(i == group->GetActiveIndex());
            const CTool& member = *group->GetSubTool(i);
            const QIcon icon = ProgramIcon(member.GetPictureWord(), 16);
            action->setIcon(icon.isNull() ? QIcon(QPixmap(PicturePath(member))) : icon);
        }
        // Blocks until the menu closes. Dismissing it returns null, chosen stays -1 and the group
        // keeps its member.
        if (QAction* action = menu.exec(button->mapToGlobal(button->rect().topRight())))
            chosen = action->data().toInt() - kMemberCommandBase;
    }
    if (chosen >= 0)
        OnSubCommand(chosen);
}

void CToolboxDlg::OnSubCommand(int index) {
    CToolManager& tools = m_scene.GetToolManager();
    if (CTool* tool = tools.GetCurrentTool())
        tool->OnSubCommand(index);
    // The current button is redrawn because a group shows the picture and tip of its active
    // member, which may just have changed.
    RefreshButton(tools.GetCurrentIndex());
    NotifyChange(kHintTool);
}

// Reached through the Attach call in the constructor. The update is handed on to the tools, and
// the buttons are left as they are.
void CToolboxDlg::OnSceneUpdate() {
    m_scene.GetToolManager().NotifyTools();
}
