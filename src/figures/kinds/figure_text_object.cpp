/*
 * Holds text as editable point segments and derives the drawn outline from them. Setting the
 * points, loading and tweening all end in RebuildShape, which remakes the outline, asks for a new
 * picture and refreshes the point editor. The free functions swap a Text figure in the scene for
 * one of these, after a question to the user when a point tool asks for its target.
 */
#include "figures/kinds/figure_text_object.h"

#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/figure_text_points.h"
#include "figures/kinds/object_change_cmd.h"
#include "figures/kinds/scene_services.h"
#include "figures/kinds/text_object.h"
#include "foundation/io/archive.h"
#include "foundation/io/report.h"
#include "foundation/raster/shape.h"

#include <memory>

namespace {

// The observers' hint for a changed figure list.
constexpr int kHintFigureListChanged = 4;

} // namespace

CFigureTextObject::CFigureTextObject() {
    outline = std::make_unique<CShape>();
    typeName = "Figure Text";
}

CFigureTextObject::~CFigureTextObject() = default;

void CFigureTextObject::RebuildShape() {
    outline = std::make_unique<CShape>();
    outline->CreateFromOutline(points);
    reRender = 1;
    // The point editor shows the points the figure now has.
    if (CFigureEditState* state = GetEditState())
        state->LoadFigureTextPoints();
}

void CFigureTextObject::SetOutline(const CFigureTextOutline& o) {
    typeName = "Figure Text";
    // o may be this figure's own points.
    CFigureTextOutline copy = o;
    // Must precede RebuildShape, which reads points and not the argument.
    points = std::move(copy);
    RebuildShape();
}

int CFigureTextObject::PostLoad() {
    if (!outline)
        return 0;
    GetTimelineItem();
    reRender = 1;
    return 1;
}

void CFigureTextObject::Serialize(CArchive& ar) {
    CGraph::Serialize(ar);
    if (ar.IsStoring()) {
        SerializeFigureTextOutline(ar, points);
        return;
    }
    // Cleared first so that a base record that failed to load leaves no points from before.
    points.clear();
    if (ar.IsOk())
        SerializeFigureTextOutline(ar, points);
    // Runs even after a failed read, then with no points. The base record has just put a stored
    // outline and a new edit state in place; this replaces the first and fills the second.
    RebuildShape();
}

void CFigureTextObject::Tween(CGraph& from, CGraph& to, float t, int frame) {
    TweenAttributes(from, to, t, frame);
    const auto* a = dynamic_cast<const CFigureTextObject*>(&from);
    const auto* b = dynamic_cast<const CFigureTextObject*>(&to);
    // Figures that differ in kind keep only the blended attributes set above; their points are not
    // touched.
    if (!a || !b || from.GetKindNumber() != to.GetKindNumber() ||
        from.GetTypeName() != to.GetTypeName())
        return;
    CFigureTextOutline step;
    InterpolateFigureTextOutline(a->points, b->points, step, t);
    SetOutline(step);
    Interpolate(from, to, t, 0);
}

CGraph* GetFigureTextTarget() {
    CGraph* current = GetScene().GetCurrentObject();
    if (!current || current->GetTypeName() != "Text")
        return current;
    // Once converted, current points to a destroyed figure, so it must not be returned or used
    // below.
    if (ReportMessage(kConvertToFigureTextQuestion, ReportKind::Question) == ReportAnswer::Ok)
        ConvertTextToFigureText(*current);
    return nullptr;
}

CGraph* ConvertTextToFigureText(CGraph& figure) {
    if (figure.GetTypeName() == "Figure Text")
        return &figure;
    auto* text = dynamic_cast<CTextObject*>(&figure);
    if (!text || figure.GetTypeName() != "Text")
        return nullptr;
    ISceneServices& scene = GetScene();
    // Looked up before the first CObjectChangeCmd, so a refused figure makes no such command.
    const int index = scene.FindObject(&figure);
    // A figure outside the list has no place to take.
    if (index < 0)
        return nullptr;
    { CObjectChangeCmd before(figure, 0, 0); }
    std::unique_ptr<CGraph> converted = text->CreateFigureText();
    // Taken before the move below, which leaves converted empty.
    CGraph* result = converted.get();
    // The scene hands the Text figure back; it dies at the end of the scope.
    std::unique_ptr<CGraph> replaced = scene.ReplaceObjectAt(index, std::move(converted));
    if (!replaced)
        return nullptr;
    // From here on only result is used for the new figure, and the second CObjectChangeCmd is made
    // after it has been selected and marked modified.
    scene.SelectOnly(*result);
    result->SetModified(1);
    scene.NotifyObservers(kHintFigureListChanged);
    { CObjectChangeCmd after(*result, 1, 0); }
    return result;
}
