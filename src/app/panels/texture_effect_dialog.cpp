#include "app/panels/texture_effect_dialog.h"

#include "app/core/dialog_buttons.h"
#include "app/core/window_title.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

CTextureEffectDlg::CTextureEffectDlg(QWidget* parent)
    : QDialog(parent), m_effects(new QComboBox(this)), m_pageArea(new QWidget(this)),
      m_pageLayout(new QVBoxLayout(m_pageArea)) {
    setWindowTitle(QStringLiteral("Texture Effect Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Effect"), this));
    top->addWidget(m_effects, 1);
    layout->addLayout(top);

    // Unsorted, so that an item's index is its registry index.
    const CTextureRegistry& registry = GetTextureRegistry();
    QSize largest;
    for (int i = 0; i < registry.Count(); ++i) {
        m_effects->addItem(QString::fromStdString(registry.GetName(i)));
        // The area fits the largest page, so the dialog keeps its size
        // while the user tries one kind after another.
        CTextureRef kind;
        kind.name = registry.GetName(i);
        if (const std::unique_ptr<CTextureParamDlg> page(CreateTextureParamDialog(kind, nullptr));
            page)
            largest = largest.expandedTo(page->sizeHint());
    }
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageArea->setMinimumSize(largest);
    layout->addWidget(m_pageArea, 1);

    QDialogButtonBox* buttons = MakeOkCancelButtons(*this);
    layout->addWidget(buttons);

    // The user's choice only; selecting the kind of a texture set from code
    // is not a change.
    connect(m_effects, &QComboBox::activated, this, &CTextureEffectDlg::OnSelchangeEffect);
    SetTexture(m_texture);
    KeepTitleWhole(*this);
}

CTextureEffectDlg::~CTextureEffectDlg() = default;

void CTextureEffectDlg::SetTexture(const CTextureRef& texture) {
    m_texture = texture;
    // A name the registry does not hold selects nothing.
    m_effects->setCurrentIndex(GetTextureRegistry().IndexOf(m_texture.name));
    CreatePage();
}

void CTextureEffectDlg::CreatePage() {
    delete m_page;
    m_page = CreateTextureParamDialog(m_texture, m_pageArea);
    if (!m_page)
        return;
    m_pageLayout->addWidget(m_page, 0, Qt::AlignTop);
    connect(m_page, &CTextureParamDlg::TextureChanged, this, &CTextureEffectDlg::OnPageChanged);
    m_page->show();
}

void CTextureEffectDlg::OnSelchangeEffect(int index) {
    const CTextureRegistry& registry = GetTextureRegistry();
    // Choosing the kind shown again keeps its values.
    if (index < 0 || index >= registry.Count() || registry.GetName(index) == m_texture.name)
        return;
    // Another kind starts from its defaults: the parameters of the old one
    // mean nothing to it.
    m_texture.texture.reset();
    m_texture.name = registry.GetName(index);
    m_texture.texture = registry.CreateAt(index);
    CreatePage();
    emit TextureChanged(m_texture);
}

void CTextureEffectDlg::OnPageChanged(const CTextureRef& texture) {
    m_texture = texture;
    emit TextureChanged(m_texture);
}
