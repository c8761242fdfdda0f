/*
 * Builds a page at run time from the numbers that the bound effect's key lists, or shows the key's
 * stored words when it lists none. Refresh compares the current key with the one the controls were
 * built for, calls Rebuild if they differ, and then loads the controls. m_numbers holds pointers
 * into the key, so DoDataExchange edits the key's fields directly and must not run for a different
 * key. Registration gives this page to the effects that have no page factory yet.
 */
#include "app/panels/generic_effect_page.h"

#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "foundation/io/archive.h"
#include "ui/slider_bar.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace {

// The key's record as the 4-byte words it stores, each shown as the
// integer and the float it reads as: what the effect holds, without names.
QString RecordWords(CEffectParam& key) {
    // Serializing into memory yields the words the key would store, without knowing its class.
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    key.Serialize(ar);
    const std::vector<uint8_t>& bytes = file.Bytes();
    QString text;
    // A tail shorter than 4 bytes is left out: 10 bytes give two words.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        uint32_t word = 0;
        // The lowest byte comes first: 00 00 80 3F becomes 0x3F800000, shown as "1: 1065353216
        // (1)" when it is the first word.
        for (int i = 0; i < 4; ++i)
            word |= uint32_t(bytes[at + size_t(i)]) << (8 * i);
        float real = 0;
        std::memcpy(&real, &word, sizeof real);
        text += QStringLiteral("%1: %2").arg(at / 4 + 1).arg(int32_t(word));
        // The float is shown only where it is plausible. Zero and small integers, which read as
        // tiny floats, appear as integers alone.
        if (std::isfinite(real) && std::fabs(real) >= 1e-6f && std::fabs(real) < 1e9f)
            text += QStringLiteral(" (%1)").arg(double(real), 0, 'g', 6);
        text += QLatin1Char('\n');
    }
    if (text.isEmpty())
        return QStringLiteral("This effect has no values to set.");
    return text.trimmed();
}

// A slider's range holds every value the number can take from the presets
// and the key: whole units, rounded outwards.
void SetSliderRange(CSliderCtrlEdit& slider, const CKeyNumber& number) {
    // For example, 0.25 to 1.5 becomes 0 to 2, and a low of -0.5 becomes -1.
    slider.SetRange(int(std::floor(number.low)), int(std::ceil(number.high)));
}

} // namespace

CGenericEffectPage::CGenericEffectPage(QWidget* parent) : CTransitionPage(kTemplateId, parent) {}

// Looks for a form effect first, then an image effect; null when neither is bound.
CEffectParam* CGenericEffectPage::Key() const {
    if (CFormEffect* form = GetFormEffect())
        return form->GetParamKey();
    if (CImageEffect* image = GetImageEffect())
        return image->GetParamKey();
    return nullptr;
}

QString CGenericEffectPage::ReadOnlyText() const {
    return m_readOnly ? m_readOnly->text() : QString();
}

// Deletes the old controls and builds new ones; a null key leaves the page empty.
void CGenericEffectPage::Rebuild(CEffectParam* key) {
    for (QWidget* control : m_controls)
        delete control;
    m_controls.clear();
    m_numbers = key ? key->Numbers() : std::vector<CKeyNumber>{};
    // Kept only for comparison and never dereferenced.
    m_builtFor = key;
    if (m_readOnly) {
        delete m_readOnly;
        m_readOnly = nullptr;
    }
    const bool single = m_numbers.size() == 1;
    for (size_t i = 0; i < m_numbers.size(); ++i) {
        const QString name =
            single ? QStringLiteral("Value") : QStringLiteral("Value %1").arg(int(i) + 1);
        CSliderCtrlEdit* slider =
            AddSlider(kFirstSliderId + int(i), name, 0, 100, EProtocol::Standard);
        // Replaces the 0 to 100 given to AddSlider with the number's own range.
        SetSliderRange(*slider, m_numbers[i]);
        m_controls.push_back(slider);
    }
    // The label is for a key that exists but lists no numbers.
    if (!m_numbers.empty() || !key)
        return;
    m_readOnly = new QLabel(RecordWords(*key), this);
    m_readOnly->setObjectName(QStringLiteral("ReadOnlyValues"));
    m_readOnly->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_readOnly->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_readOnly->setWordWrap(true);
    Layout()->addWidget(m_readOnly);
}

void CGenericEffectPage::Refresh() {
    CEffectParam* key = Key();
    // Another key, or a key of another class: the numbers point elsewhere.
    if (key != m_builtFor || (key && key->Numbers().size() != m_numbers.size()))
        Rebuild(key);
    else if (m_readOnly && key)
        m_readOnly->setText(RecordWords(*key));
    // Read again even for an unchanged key, so that the exchange below uses current pointers.
    m_numbers = key ? key->Numbers() : std::vector<CKeyNumber>{};
    UpdateData(false);
}

void CGenericEffectPage::DoDataExchange(CDataExchange& dx) {
    // Until Refresh has run for a new key, m_numbers still points into the old one, and saving
    // would write there.
    if (Key() != m_builtFor)
        return;
    for (size_t i = 0; i < m_numbers.size() && i < m_controls.size(); ++i) {
        const int id = kFirstSliderId + int(i);
        // The field is passed by reference, so saving changes the key itself. A number with
        // neither pointer is skipped.
        if (float* real = m_numbers[i].real)
            DDX_SliderCtrlEdit(dx, id, *real);
        else if (int32_t* count = m_numbers[i].count)
            DDX_SliderCtrlEditInt(dx, id, *count);
    }
}

void RegisterGenericEffectPages() {
    for (const EEffectKind kind : {EEffectKind::Form, EEffectKind::Image}) {
        for (const CEffectRegistry::CEntry& entry : GetEffectRegistry(kind).List()) {
            // An effect with its own page keeps it, which is why those pages must be registered
            // earlier.
            if (entry.info->createPage)
                continue;
            RegisterEffectPage(kind, entry.id, [](QWidget* parent) -> CEffectParamDialog* {
                return new CGenericEffectPage(parent);
            });
        }
    }
}
