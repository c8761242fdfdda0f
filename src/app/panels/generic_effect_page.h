// The page of an effect whose own page is not built yet. When the effect's
// key lists its fields, the page has a slider for each float, point
// coordinate and count of the key, in record order, and edits them as every slider page does (one
// undo step per drag, the key stored at the current frame). Otherwise it
// shows the key's stored words, read-only: the effect still renders,
// stores and animates, it just has nothing here to change it with.
#pragma once

#include "app/panels/transition_pages.h"

#include <vector>

class QLabel;

class CGenericEffectPage final : public CTransitionPage {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 11099;
    // The sliders' ids: the first, then one more per number.
    static constexpr int kFirstSliderId = 3000;

    explicit CGenericEffectPage(QWidget* parent);

    // Builds the controls for the bound effect's key, then loads them.
    void Refresh() override;
    // How many sliders the page shows (0 on a read-only page).
    int SliderCount() const { return int(m_numbers.size()); }
    // The read-only text, empty while sliders stand.
    QString ReadOnlyText() const;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CEffectParam* Key() const;
    void Rebuild(CEffectParam* key);

    // The numbers of the key the controls were built for.
    const CEffectParam* m_builtFor = nullptr;
    std::vector<CKeyNumber> m_numbers;
    std::vector<QWidget*> m_controls;
    QLabel* m_readOnly = nullptr;
};

// Attaches the generic page to every registered effect of both kinds that
// has no page of its own; after RegisterEffectPages' own pages.
void RegisterGenericEffectPages();
