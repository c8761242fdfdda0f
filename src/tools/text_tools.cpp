/*
 * Creates text objects and edits the paths and points of existing ones. CTextTool tracks a rubber
 * band and on release selects or creates, with the font fitted to the band when asked. The other
 * two tools work through editors held in the figure's edit state: a press loads the editor and
 * records the figure, moves go to the editor, and End writes the result back, records the figure
 * again and notifies. In both, a non-null m_figure means an edit is in progress that still has to
 * reach End.
 */
#include "tools/text_tools.h"

#include "figures/decorations/adron_list.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/kinds/text_object.h"
#include "figures/text/text_model.h"
#include "foundation/geometry/transform.h"
#include "foundation/io/report.h"
#include "scene/scene_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A spacing truncated to whole pixels; one read from a damaged record
// (not a number, or beyond any canvas) counts as none or as the limit.
int64_t WholeSpacing(float spacing) {
    constexpr float kLimit = 65536.0f;
    // An infinite spacing counts as none, like NaN; only finite values are clamped, and that
    // before the cast, which is undefined for a float beyond the integer's range. 2.7 becomes 2
    // and -2.7 becomes -2.
    return std::isfinite(spacing) ? int64_t(std::clamp(spacing, -kLimit, kLimit)) : 0;
}

// (extent - spacing) x size / (laid-out extent - spacing), in integers.
int FitSize(int extent, int laidOut, int64_t spacing, int size) {
    // Zero when the spacing alone accounts for the laid-out extent; dividing by 1 then avoids a
    // division by zero.
    int64_t divisor = int64_t(laidOut) - spacing;
    if (divisor == 0)
        divisor = 1;
    // Bounded factors keep the product within 64 bits.
    const int64_t from = std::clamp<int64_t>(size, 0, kMaxFittedFontSize * 16);
    // Gaps do not grow with the font, so they are taken off both extents before scaling. A text
    // 100 wide with 20 of gaps and size 16, fitted to 200, gives 180 x 16 / 80 = 36 before the
    // limits apply.
    const int64_t fitted = (int64_t(extent) - spacing) * from / divisor;
    return int(std::clamp<int64_t>(fitted, kMinFittedFontSize, kMaxFittedFontSize));
}

bool IsKind(const CGraph* figure, const char* typeName) {
    return figure && figure->GetTypeName() == typeName;
}

} // namespace

// A line of n characters has n - 1 gaps, and n lines likewise: 5 characters at pitch 2.7 take 4 x
// 2 = 8. In vertical text the characters run downwards, so the font's width is fitted to the
// target's height with the character gaps, and its height to the target's width with the line
// gaps.
void FitFontSizeToRect(CTextAttrib& attrib, const CTextFitSource& text, const RECT& target) {
    const int64_t charGaps = (int64_t(text.longestLine) - 1) * WholeSpacing(attrib.pitch);
    const int64_t lineGaps = (int64_t(text.lineCount) - 1) * WholeSpacing(attrib.lineDistance);
    const int targetWidth = target.right - target.left, targetHeight = target.bottom - target.top;
    const int width = text.bounds.right - text.bounds.left;
    const int height = text.bounds.bottom - text.bounds.top;
    CFontStyle& font = attrib.fontStyle;
    if (attrib.vertical) {
        font.width = FitSize(targetHeight, height, charGaps, font.width);
        font.height = FitSize(targetWidth, width, lineGaps, font.height);
    } else {
        font.width = FitSize(targetWidth, width, charGaps, font.width);
        font.height = FitSize(targetHeight, height, lineGaps, font.height);
    }
}

// --- Text tool ---

CTextTool::CTextTool(CToolSite& site)
    : CNamedTool(kToolText, "TEXT", "Create Text Object", "Create text object"), m_site(site) {
    LoadDefaultTextAttrib(m_attrib);
}

void CTextTool::Activate() {
    m_site.ShowOptionPanel(*this);
}

void CTextTool::Deactivate() {
    m_site.HideOptionPanel(*this);
}

bool CTextTool::OnButtonDown(const CToolEvent& event) {
    // Kept because a click selects at the press point, not where the button came up.
    m_press = event;
    m_band.Begin(m_site, POINT{event.x, event.y});
    return true;
}

bool CTextTool::OnMouseMove(const CToolEvent& event) {
    if (!m_band.IsActive())
        return false;
    m_band.Move(m_site, POINT{event.x, event.y});
    return true;
}

bool CTextTool::OnButtonUp(const CToolEvent& event) {
    if (!m_band.IsActive())
        return false;
    m_band.Move(m_site, POINT{event.x, event.y});
    RECT sceneRect;
    event.view.MapRectToScene(sceneRect, NormalizedRect(m_band.End(m_site)));
    // Only the width decides, and it is measured in scene units: zoomed in, a band several window
    // pixels wide can still count as a click.
    if (sceneRect.right - sceneRect.left <= 1)
        SelectFigureAtPoint(m_site, m_press);
    else
        Create(sceneRect);
    return true;
}

bool CTextTool::OnCancel() {
    if (!m_band.IsActive())
        return false;
    m_band.End(m_site);
    return true;
}

// The fitted font size is written back to m_attrib, so the next text starts from it. Without
// recalculation, or with an empty text, the font stays as set.
void CTextTool::Create(const RECT& sceneRect) {
    if (m_recalcFontSize && !m_attrib.text.empty()) {
        // The text laid out as it stands tells how far the font must grow.
        CTextObject probe;
        probe.SetTextAttrib(m_attrib);
        // Only a text model can report line lengths and counts; with any other outline the font is
        // left alone.
        if (const auto* model = dynamic_cast<CTextModel*>(probe.outline.get())) {
            CTextFitSource source;
            source.bounds = model->GetBounds();
            source.longestLine = model->GetMaxLineLength();
            source.lineCount = model->GetLineCount();
            FitFontSizeToRect(m_attrib, source, sceneRect);
        }
    }
    auto text = std::make_unique<CTextObject>();
    text->SetTextAttrib(m_attrib);
    // One dimension below the limit is enough.
    if (m_attrib.fontStyle.width < kSmallTextSize || m_attrib.fontStyle.height < kSmallTextSize) {
        if (text->decorations)
            text->decorations->rasterMode = 0;
    }
    text->PostLoad();
    if (text->outline) {
        // The laid-out glyphs as they stand: the model's stored bounds were
        // taken before the layout was centred on the figure's origin.
        const CFRect box = text->outline->GetControlBounds();
        // Shifts the figure by the gap between its box and the band: with box.left at -20 and the
        // band's left at 100, x grows by 120. This puts the upper left corner of the glyphs on
        // that of the band.
        CFPoint& position = text->GetTransform().position;
        position.x += float(sceneRect.left) - box.left;
        position.y += float(sceneRect.top) - box.top;
    }
    CommitNewFigure(m_site, std::move(text));
}

// --- Text-arrangement tool ---

CTextArrangeTool::CTextArrangeTool(CToolSite& site)
    : CNamedTool(kToolTextArrange, "ARTTEXT", "Modify Text Arrange", "Modify Text Arrange"),
      m_site(site) {}

// A non-null result has an edit state, and callers rely on that without testing. No current object
// also gives null, as the cast of a null pointer is null.
CGraph* CTextArrangeTool::ArrangedText() const {
    CGraph* current = m_site.Scene().GetCurrentObject();
    const auto* text = dynamic_cast<const CTextObject*>(current);
    if (!text || !IsKind(current, "Text") || !current->GetEditState() ||
        text->GetTextAttrib().arrangement == kArrangeNormal)
        return nullptr;
    return current;
}

void CTextArrangeTool::Activate() {
    m_site.ShowOptionPanel(*this);
    // Text that is already arranged gets its path loaded at once, not only at the first press.
    if (CGraph* text = ArrangedText())
        text->GetEditState()->LoadTextPath(true);
}

void CTextArrangeTool::Deactivate() {
    m_site.HideOptionPanel(*this);
}

void CTextArrangeTool::ApplyOptionPanel(CGraph* figure) {
    (void)figure;
    CGraph* current = m_site.Scene().GetCurrentObject();
    // Selecting it again reloads its editors from the figure.
    if (current)
        current->SetSelected(1);
    // Has to follow the selection, which reloads the editors. Mode 0 is not passed on here, but
    // the cursor and press handlers hand over any mode.
    if (m_editMode != 0 && IsKind(current, "Text") && current->GetEditState())
        current->GetEditState()->baselineEditor.SetEditMode(m_editMode);
    m_site.Redraw();
}

bool CTextArrangeTool::OnSetCursor(const CToolEvent& event) {
    CGraph* text = ArrangedText();
    if (!text)
        return false;
    CPathEditor& editor = text->GetEditState()->baselineEditor;
    // The editor belongs to the figure, not to the tool, so the tool's mode is set before each
    // use; the current text may have changed since.
    editor.SetEditMode(m_editMode);
    return editor.UpdateCursor(POINT{event.x, event.y}, event.cursor) != 0;
}

bool CTextArrangeTool::OnButtonDown(const CToolEvent& event) {
    // An edit still open from an earlier press is finished first, so that its second record is
    // made before a new figure is taken.
    if (m_figure)
        End();
    CGraph* text = ArrangedText();
    if (!text)
        return false;
    CFigureEditState& state = *text->GetEditState();
    state.LoadTextPath(false);
    // Recorded before the press reaches the editor; End makes the second record once the path is
    // applied.
    m_site.Scene().RecordObjectChange(*text, 0, 0);
    CPathEditor& editor = state.baselineEditor;
    editor.SetEditMode(m_editMode);
    editor.SetClosed(0);
    m_figure = text;
    PressPathEditor(editor, event);
    m_site.Redraw();
    return true;
}

bool CTextArrangeTool::OnMouseMove(const CToolEvent& event) {
    if (!m_figure)
        return false;
    m_figure->GetEditState()->baselineEditor.Move(ToEditEvent(event));
    m_site.Redraw();
    return true;
}

bool CTextArrangeTool::OnButtonUp(const CToolEvent& event) {
    if (!m_figure)
        return false;
    m_figure->GetEditState()->baselineEditor.Release(ToEditEvent(event));
    End();
    return true;
}

// Cancelling still goes through End, so the path the editor is left with is applied and the second
// record made.
bool CTextArrangeTool::OnCancel() {
    if (!m_figure)
        return false;
    m_figure->GetEditState()->baselineEditor.Cancel();
    End();
    return true;
}

void CTextArrangeTool::End() {
    CGraph& figure = *m_figure;
    // Cleared before the calls below, so a handler that comes back to the tool finds no edit in
    // progress.
    m_figure = nullptr;
    figure.GetEditState()->ApplyTextPath();
    figure.SetModified(1);
    m_site.Scene().RecordObjectChange(figure, 1, 0);
    m_site.Notify(kHintProject);
}

// --- Figure-text tool ---

CFigureTextTool::CFigureTextTool(CToolSite& site)
    : CNamedTool(kToolFigureTextEdit, "FIGURE_EDIT", "Edit Text Figure", "Edit Text Figure"),
      m_site(site) {}

void CFigureTextTool::Activate() {
    m_site.ShowOptionPanel(*this);
}

void CFigureTextTool::Deactivate() {
    m_site.HideOptionPanel(*this);
}

// Returns true only when the point editor names a cursor for this position; event.cursor is left
// untouched when the current object is not a figure text.
bool CFigureTextTool::OnSetCursor(const CToolEvent& event) {
    CGraph* current = m_site.Scene().GetCurrentObject();
    if (!IsKind(current, "Figure Text") || !current->GetEditState())
        return false;
    event.cursor = current->GetEditState()->pointEditor.CursorAt(
        POINT{event.x, event.y}, current->GetTransform(), event.view);
    return event.cursor.has_value();
}

bool CFigureTextTool::OnButtonDown(const CToolEvent& event) {
    if (m_figure)
        End();
    CGraph* target = GetFigureTextTarget();
    // Both refusals consume the press: no target gives a status text, a target of another kind or
    // without an edit state a reported message.
    if (!target) {
        m_site.ShowStatusText(kNoFigureTextText);
        return true;
    }
    if (!IsKind(target, "Figure Text") || !target->GetEditState()) {
        ReportMessage(kNoFigureTextText);
        return true;
    }
    CFigureEditState& state = *target->GetEditState();
    state.LoadFigureTextPoints();
    m_site.Redraw();
    // The first of two records: it is made before m_figure is set and before the press can change
    // a point.
    m_site.Scene().RecordObjectChange(*target, 0, 0);
    m_figure = target;
    state.pointEditor.Press(ToEditEvent(event), target->GetTransform());
    // Inserting, deleting and switching points are done with the press.
    if (!state.pointEditor.IsDragging())
        End();
    return true;
}

bool CFigureTextTool::OnMouseMove(const CToolEvent& event) {
    if (!m_figure)
        return false;
    CFigureTextPointEditor& editor = m_figure->GetEditState()->pointEditor;
    editor.Move(ToEditEvent(event), m_figure->GetTransform());
    // A move can end the drag by itself. End redraws, so the other branch redraws only while the
    // drag goes on.
    if (!editor.IsDragging())
        End();
    else
        m_site.Redraw();
    return true;
}

bool CFigureTextTool::OnButtonUp(const CToolEvent& event) {
    if (!m_figure)
        return false;
    m_figure->GetEditState()->pointEditor.Release(ToEditEvent(event), m_figure->GetTransform());
    End();
    return true;
}

bool CFigureTextTool::OnCancel() {
    if (!m_figure)
        return false;
    // The editor is cancelled first, so End applies the points as the cancel leaves them.
    m_figure->GetEditState()->pointEditor.Cancel(m_figure->GetTransform());
    End();
    return true;
}

void CFigureTextTool::End() {
    CGraph& figure = *m_figure;
    // As in the arrangement tool, m_figure is released before anything is called; the reference
    // taken above carries the rest.
    m_figure = nullptr;
    figure.GetEditState()->ApplyFigureTextPoints();
    figure.SetModified(1);
    m_site.Scene().RecordObjectChange(figure, 1, 0);
    m_site.Redraw();
    m_site.Notify(kHintProject);
}
