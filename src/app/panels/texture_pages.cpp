/*
 * Builds each parameter page from a table of bindings that tie a control id to a field of the
 * page's own working texture. A concrete page's constructor adds its controls, which fills the
 * table, and then loads them once with UpdateData(false). From there values go two ways:
 * SetTexture copies a texture into the working copy and reloads the controls, while a finished
 * edit reads one control back and emits a fresh copy of the working texture.
 * CreateTextureParamDialog picks the page class by comparing the texture's name with a fixed
 * table.
 */
#include "app/panels/texture_pages.h"

#include "imagefx/cellular_texture.h"
#include "imagefx/metal_texture.h"
#include "imagefx/noise_textures.h"
#include "imagefx/scaratch_texture.h"
#include "ui/slider_bar.h"
#include "ui/value_edit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <utility>

// The working texture must be of the class the derived page later names in Working<>(), since that
// cast is unchecked. The page takes ownership and keeps this one object for life, changing its
// contents but not replacing it, which is what lets bindings point into it.
CTextureParamDlg::CTextureParamDlg(int templateId, std::string name,
                                   std::unique_ptr<CTextureEffect> working, QWidget* parent)
    : CPanelDialog(templateId, parent), m_name(std::move(name)), m_working(std::move(working)),
      m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
}

CTextureParamDlg::~CTextureParamDlg() = default;

// The field must belong to the working texture, because its address is kept in the binding for as
// long as the page lives. An id must be unique within its page, as finished edits are matched to
// bindings by id; different pages do reuse ids, such as 1342 for Cellular's shape and Metal's
// radius.
void CTextureParamDlg::AddParam(int id, const QString& caption, int minimum, int maximum,
                                float& field) {
    if (id == kDirectionId) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(6, 4, 6, 4);
        auto* edit = new CValueEditCtrl(this, id, kValueEditDial | kValueEditBorder);
        edit->SetRange(minimum, maximum);
        row->addWidget(new QLabel(caption, this));
        row->addStretch(1);
        row->addWidget(edit);
        m_layout->addLayout(row);
        connect(edit, &CCustomControl::Command, this, [this](int control, int code) {
            if (code == kNotifyChangeComplete)
                OnParamChanged(control);
        });
    } else {
        auto* slider = new CSliderCtrlEdit(this, id, 0, caption);
        slider->SetRange(minimum, maximum);
        slider->setMinimumSize(220, 40);
        m_layout->addWidget(slider);
        connect(slider, &CCustomControl::Command, this, [this](int control, int code) {
            if (code == kNotifyChangeComplete)
                OnParamChanged(control);
        });
    }
    m_bindings.push_back({id, &field, nullptr, nullptr});
}

// Item order is part of the data: the index is stored as the parameter itself, so inserting or
// reordering items would change what existing textures show. The field is captured by reference
// and therefore also has to live in the working texture.
void CTextureParamDlg::AddChoice(int id, const QString& caption, const QStringList& items,
                                 int32_t& field) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 4, 6, 4);
    auto* list = new QComboBox(this);
    list->addItems(items);
    row->addWidget(new QLabel(caption, this));
    row->addWidget(list, 1);
    m_layout->addLayout(row);
    // Only a choice of the user's is a change; loading the page selects
    // quietly.
    connect(list, &QComboBox::activated, this, [this, id, &field](int index) {
        // The field still holds the old value here, since the list is read later, in
        // OnParamChanged. Picking the shown item again is thus no change, while a stored 7 in a
        // list of five, shown as no item, differs from whichever item is picked and is reported.
        if (index != field)
            OnParamChanged(id);
    });
    m_bindings.push_back({id, nullptr, &field, list});
}

// Moves one value between control and working texture, in the direction dx gives. A list with no
// item selected leaves the stored index alone when saving, so an unlisted shape survives until the
// user picks another.
void CTextureParamDlg::Exchange(CDataExchange& dx, const CBinding& binding) {
    if (binding.list) {
        if (dx.IsSaving()) {
            if (binding.list->currentIndex() >= 0)
                *binding.index = binding.list->currentIndex();
        } else {
            // A stored shape outside the list shows no item.
            const bool listed = *binding.index >= 0 && *binding.index < binding.list->count();
            binding.list->setCurrentIndex(listed ? int(*binding.index) : -1);
        }
        return;
    }
    // This test must match the one in AddParam, which decides whether the id belongs to a value
    // edit or to a slider.
    if (binding.id == kDirectionId)
        DDX_EditCtrl(dx, binding.id, *binding.value);
    else
        DDX_SliderCtrlEdit(dx, binding.id, *binding.value);
}

void CTextureParamDlg::DoDataExchange(CDataExchange& dx) {
    for (const CBinding& binding : m_bindings)
        Exchange(dx, binding);
}

// Copying into the existing object, not swapping it for another, keeps the field addresses in the
// bindings valid.
void CTextureParamDlg::SetTexture(const CTextureEffect& texture) {
    m_working->CopyFrom(texture);
    UpdateData(false);
}

void CTextureParamDlg::GetTexture(CTextureEffect& texture) const {
    texture.CopyFrom(*m_working);
}

// Letting go of Marble's Scale slider at 40 arrives here as id 1149: the loop stores 40 in the
// scale field and leaves the other fields as they are, then the whole set goes out.
void CTextureParamDlg::OnParamChanged(int id) {
    CDataExchange save(this, true);
    for (const CBinding& binding : m_bindings)
        if (binding.id == id)
            Exchange(save, binding);
    // The report carries a newly created texture, so a receiver that keeps it is not affected by
    // later edits of the working copy. If the registry cannot create the kind, the report goes out
    // with the name and no texture.
    CTextureRef changed;
    changed.name = m_name;
    changed.texture = GetTextureRegistry().Create(m_name);
    if (changed.texture)
        changed.texture->CopyFrom(*m_working);
    emit TextureChanged(changed);
}

void CTextureParamDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // An ignored key event is passed by Qt to the parent widget, which is how the surrounding
        // dialog gets it.
        event->ignore();
        return;
    default:
        CPanelDialog::keyPressEvent(event);
    }
}

// --- The pages, their controls in the order they are laid out ---------------

CNoEffectTextureDlg::CNoEffectTextureDlg(QWidget* parent)
    : CTextureParamDlg(kTemplateId, CTextureRef::kNoTexture,
                       GetTextureRegistry().Create(CTextureRef::kNoTexture), parent) {}

// The shape list is bound to an integer field, the sliders and the direction to float fields. The
// load at the end has to follow the last Add call, because it fills just the controls already
// bound.
CCellularTextureDlg::CCellularTextureDlg(QWidget* parent)
    : CTextureParamDlg(kTemplateId, CCellularTexture::kName, std::make_unique<CCellularTexture>(),
                       parent) {
    auto& t = Working<CCellularTexture>();
    // In the order of the shape numbers.
    AddChoice(kShapeId, QStringLiteral("Shape"),
              {QStringLiteral("Random"), QStringLiteral("Square"), QStringLiteral("Hexagonal"),
               QStringLiteral("Octagonal"), QStringLiteral("Triangular")},
              t.shape);
    AddParam(1341, QStringLiteral("Strength"), 0, 100, t.strength);
    AddParam(1149, QStringLiteral("Scale"), 0, 100, t.scale);
    AddParam(1150, QStringLiteral("Stretch"), 0, 100, t.stretch);
    AddParam(1152, QStringLiteral("Turbulence"), 0, 100, t.turbulence);
    AddParam(1151, QStringLiteral("Random"), 0, 100, t.random);
    AddParam(kDirectionId, QStringLiteral("Direction"), 0, 360, t.direction);
    UpdateData(false);
}

CMarbleTextureDlg::CMarbleTextureDlg(QWidget* parent)
    : CTextureParamDlg(kTemplateId, CMarbleTexture::kName, std::make_unique<CMarbleTexture>(),
                       parent) {
    auto& t = Working<CMarbleTexture>();
    AddParam(1149, QStringLiteral("Scale"), 0, 100, t.scale);
    AddParam(1150, QStringLiteral("Stretch"), 0, 100, t.stretch);
    AddParam(1152, QStringLiteral("Turbulence"), 0, 100, t.turbulence);
    AddParam(1345, QStringLiteral("Turbulence Factor"), 0, 100, t.turbulenceFactor);
    AddParam(kDirectionId, QStringLiteral("Direction"), 0, 360, t.direction);
    UpdateData(false);
}

// Metal has no direction, so its three parameters are all sliders.
CMetalTextureDlg::CMetalTextureDlg(QWidget* parent)
    : CTextureParamDlg(kTemplateId, CMetalTexture::kName, std::make_unique<CMetalTexture>(),
                       parent) {
    auto& t = Working<CMetalTexture>();
    AddParam(1342, QStringLiteral("Radius"), 0, 100, t.radius);
    AddParam(1343, QStringLiteral("Amount"), 0, 100, t.amount);
    AddParam(1344, QStringLiteral("Shine"), 0, 100, t.shine);
    UpdateData(false);
}

CScaratchTextureDlg::CScaratchTextureDlg(QWidget* parent)
    : CTextureParamDlg(kTemplateId, CScaratchTexture::kName, std::make_unique<CScaratchTexture>(),
                       parent) {
    auto& t = Working<CScaratchTexture>();
    AddParam(1346, QStringLiteral("Density"), 0, 100, t.density);
    AddParam(1347, QStringLiteral("Strength"), 0, 100, t.strength);
    AddParam(1348, QStringLiteral("Angle Variation"), 0, 100, t.angleVariation);
    AddParam(1349, QStringLiteral("Length"), 0, 100, t.length);
    AddParam(1350, QStringLiteral("Pen Width"), 0, 100, t.penWidth);
    AddParam(kDirectionId, QStringLiteral("Direction"), 0, 360, t.direction);
    UpdateData(false);
}

CStoneTextureDlg::CStoneTextureDlg(QWidget* parent)
    : CTextureParamDlg(kTemplateId, CStoneTexture::kName, std::make_unique<CStoneTexture>(),
                       parent) {
    auto& t = Working<CStoneTexture>();
    AddParam(1341, QStringLiteral("Amount"), 0, 100, t.amount);
    AddParam(1149, QStringLiteral("Scale"), 0, 100, t.scale);
    AddParam(1150, QStringLiteral("Stretch"), 0, 100, t.stretch);
    AddParam(1152, QStringLiteral("Turbulence"), 0, 100, t.turbulence);
    AddParam(1153, QStringLiteral("Bias"), 0, 100, t.bias);
    AddParam(1151, QStringLiteral("Gain"), 0, 100, t.gain);
    AddParam(kDirectionId, QStringLiteral("Direction"), 0, 360, t.direction);
    UpdateData(false);
}

// Gain ends at 50 where the other sliders end at 100: 0.02 x 50 = 1 already brings the lower edge
// of the smooth step up to its upper edge.
CWoodTextureDlg::CWoodTextureDlg(QWidget* parent)
    : CTextureParamDlg(kTemplateId, CWoodTexture::kName, std::make_unique<CWoodTexture>(), parent) {
    auto& t = Working<CWoodTexture>();
    AddParam(1341, QStringLiteral("Strength"), 0, 100, t.strength);
    AddParam(1149, QStringLiteral("Scale"), 0, 100, t.scale);
    AddParam(1150, QStringLiteral("Stretch"), 0, 100, t.stretch);
    AddParam(1154, QStringLiteral("Rings"), 0, 100, t.rings);
    AddParam(1152, QStringLiteral("Turbulence"), 0, 100, t.turbulence);
    AddParam(1153, QStringLiteral("Fibres"), 0, 100, t.fibres);
    // 0.02 Gain is the lower edge of the rings' smooth step, whose upper
    // edge is 1.
    AddParam(1151, QStringLiteral("Gain"), 0, 50, t.gain);
    AddParam(kDirectionId, QStringLiteral("Direction"), 0, 360, t.direction);
    UpdateData(false);
}

namespace {

// The program's texture kinds by registry name.
struct CPageKind {
    const char* name;
    CTextureParamDlg* (*make)(QWidget* parent);
};

// Gives every page class a plain function of the same type, since a constructor's address cannot
// be taken for the table.
template <class TPage> CTextureParamDlg* MakePage(QWidget* parent) {
    return new TPage(parent);
}

// A kind needs a row here to get a page. Row order does not matter, as lookup goes by name.
constexpr CPageKind kPageKinds[] = {
    {CTextureRef::kNoTexture, &MakePage<CNoEffectTextureDlg>},
    {CCellularTexture::kName, &MakePage<CCellularTextureDlg>},
    {CMarbleTexture::kName, &MakePage<CMarbleTextureDlg>},
    {CMetalTexture::kName, &MakePage<CMetalTextureDlg>},
    {CScaratchTexture::kName, &MakePage<CScaratchTextureDlg>},
    {CStoneTexture::kName, &MakePage<CStoneTextureDlg>},
    {CWoodTexture::kName, &MakePage<CWoodTextureDlg>},
};

} // namespace

// With a null parent the caller owns the page and must delete it, as the effect dialog does when
// it measures page sizes.
CTextureParamDlg* CreateTextureParamDialog(const CTextureRef& texture, QWidget* parent) {
    for (const CPageKind& kind : kPageKinds) {
        if (texture.name != kind.name)
            continue;
        CTextureParamDlg* page = kind.make(parent);
        // A reference with a name but no texture object leaves the page on the defaults its
        // constructor loaded.
        if (texture.texture)
            page->SetTexture(*texture.texture);
        return page;
    }
    return nullptr;
}
