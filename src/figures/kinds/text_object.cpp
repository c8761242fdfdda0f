#include "figures/kinds/text_object.h"

#include "figures/animation/timeline_item.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/text/text_model.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/io/archive.h"
#include "foundation/io/report.h"

#include <utility>

namespace {

// Moves the model so that the middle of its bounds lies on the origin; the
// halves are integer divisions, as the bounds are.
void CentreModel(CTextModel& model) {
    const RECT b = model.CalcBounds();
    model.Offset(float(-((int64_t(b.left) + b.right) / 2)),
                 float(-((int64_t(b.top) + b.bottom) / 2)));
}

CBezierNode CornerNode(float x, float y) {
    const CFPoint p(x, y);
    return CBezierNode{p, p, p, 1, 0};
}

// A laid out model of the attributes, or null (after the report) when the
// layout fails.
std::unique_ptr<CTextModel> BuildModel(const CTextAttrib& attrib) {
    auto model = std::make_unique<CTextModel>();
    model->SetTextAttrib(attrib);
    if (model->Rebuild())
        return model;
    ReportMessage(kTextModelErrorText, ReportKind::Error);
    return nullptr;
}

} // namespace

CTextObject::CTextObject() {
    typeName = "Text";
}

CTextObject::~CTextObject() = default;

void CTextObject::SetTextAttrib(const CTextAttrib& a) {
    // a may be this figure's own attributes.
    const CTextAttrib requested = a;
    textAttrib.Copy(requested);
    outline.reset();
    const size_t nodes = textAttrib.baseline.size();
    const bool circleWithoutArc = textAttrib.arrangement == kArrangeCircle && nodes != 3;
    const bool pathWithoutLine = textAttrib.arrangement != kArrangeNormal && nodes < 2;
    // Laid out plainly first: the default baseline is made from the plain
    // text's bounds.
    if (circleWithoutArc || pathWithoutLine)
        textAttrib.arrangement = kArrangeNormal;
    std::unique_ptr<CTextModel> model = BuildModel(textAttrib);
    if (!model)
        return;
    if (textAttrib.arrangement == kArrangeNormal)
        CentreModel(*model);
    textAttrib.arrangement = requested.arrangement;
    if (circleWithoutArc || pathWithoutLine) {
        const RECT b = model->CalcBounds();
        const float l = float(b.left), t = float(b.top), r = float(b.right),
                    bottom = float(b.bottom);
        CBezierNodeArray& line = textAttrib.baseline;
        line.clear();
        if (circleWithoutArc) {
            line.push_back(CornerNode(l, bottom));
            line.push_back(CornerNode((l + r) * 0.5f, t));
            line.push_back(CornerNode(r, bottom));
        } else {
            line.push_back(CornerNode(l, (t + bottom) * 0.5f));
            line.push_back(CornerNode(r, (t + bottom) * 0.5f));
        }
        model->SetTextAttrib(textAttrib);
        model->Rebuild();
    }
    outline = std::move(model);
    LabelTimelineRow();
}

void CTextObject::LabelTimelineRow() {
    if (timelineItem)
        timelineItem->label = "Text ( " + textAttrib.text + " )";
}

void CTextObject::SetPosition(const POINT& point) {
    transform.position = PointToFPoint(point);
}

void CTextObject::ApplyBaselinePath(const CBezierPath& path) {
    CTextAttrib changed = textAttrib;
    path.GetRelativeNodes(changed.baseline);
    SetTextAttrib(changed);
}

std::unique_ptr<CFigureTextObject> CTextObject::CreateFigureText() {
    auto figure = std::make_unique<CFigureTextObject>();
    figure->CopyFrom(*this);
    figure->SetTransform(transform);
    // A figure read from a stream holds glyph contours only: the points
    // come from a fresh layout.
    SetTextAttrib(textAttrib);
    CFigureTextOutline points;
    if (const auto* model = dynamic_cast<const CTextModel*>(outline.get()))
        model->GetOutline(points);
    figure->SetOutline(points);
    figure->PostLoad();
    return figure;
}

int CTextObject::PostLoad() {
    GetTimelineItem();
    LabelTimelineRow();
    return 1;
}

void CTextObject::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << textAttrib;
    else
        ar >> textAttrib;
    CGraph::Serialize(ar);
    // The figure's edit state is made anew by the load: its baseline editor
    // takes the baseline just read.
    if (!ar.IsStoring() && ar.IsOk() && GetEditState())
        GetEditState()->LoadTextPath(false);
}

void CTextObject::Tween(CGraph& from, CGraph& to, float t, int frame) {
    TweenAttributes(from, to, t, frame);
    const auto* target = dynamic_cast<const CTextObject*>(&to);
    if (!target || from.GetKindNumber() != to.GetKindNumber() ||
        from.GetTypeName() != to.GetTypeName())
        return;
    const CBezierNodeArray& a = textAttrib.baseline;
    const CBezierNodeArray& b = target->textAttrib.baseline;
    // Baselines that cannot be blended node by node leave the outline this
    // step started with rather than none.
    if (a.size() != b.size())
        return;
    CTextAttrib step = textAttrib;
    for (size_t k = 0; k < a.size(); ++k)
        BlendNodePoints(step.baseline[k], a[k], b[k], t);
    std::unique_ptr<CTextModel> model = BuildModel(step);
    if (!model)
        return;
    CentreModel(*model);
    outline = std::move(model);
    Interpolate(from, to, t, 0);
}
