// The base of the pages of the lit effects (the water effects, Flag, Page
// Curl): "Modify Light" runs the eye-and-light dialog on the bound effect's
// three lights. Each change the user makes in it shows at once; the run is
// one undo step, and Cancel puts the lights back as they were.
#pragma once

#include "app/panels/transition_pages.h"
#include "foundation/fill/light_params.h"

#include <array>
#include <functional>

using EffectLights = std::array<CLightParams, 3>;

class CLitEffectPage : public CTransitionPage {
    Q_OBJECT

public:
    // Runs the light dialog on the lights: apply gets each live change;
    // true on OK. Tests answer in place of the user.
    using LightRunner = std::function<bool(QWidget& owner, EffectLights& lights,
                                           const std::function<void(const EffectLights&)>& apply)>;

    CLitEffectPage(int templateId, QWidget* parent);

    void SetLightRunner(LightRunner run) { m_runLights = std::move(run); }
    // "Modify Light": the lights as the dialog leaves them, one undo step;
    // as they were when it is cancelled.
    void OnModifyLight();

protected:
    // The bound effect's lights; null while no lit effect is bound.
    virtual EffectLights* BoundLights() const = 0;

private:
    LightRunner m_runLights;
};
