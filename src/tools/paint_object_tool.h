// "PAINTOBJ", the Create Paint Object tool: a drag on the canvas makes a
// new, transparent Painter figure over the dragged rectangle, living on the
// current frame only; a click selects figures as the selection tool does.
#pragma once

#include "tools/shape_tools.h"

#include <string>

class CPaintObjectTool : public CCreationTool {
public:
    explicit CPaintObjectTool(CToolSite& site);

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;

    // The name the next Painter gets (the option panel's name field).
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

private:
    CRubberBand m_band;
    std::string m_name;
};
