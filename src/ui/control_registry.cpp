/*
 * Turns the class names used in dialog descriptions into live controls. One process-wide map links
 * each name to a creator function; RegisterCustomControls fills it, and CreateControl looks a name
 * up, runs the creator, then places and shows the result. Registration has to come first, because
 * CreateControl answers a name that is not yet in the map with an error report and null.
 */
#include "ui/control_registry.h"

#include "foundation/io/report.h"
#include "ui/channel_slider.h"
#include "ui/colour_field.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/curver_ctrl.h"
#include "ui/graph_table_ctrl.h"
#include "ui/histogram_ctrl.h"
#include "ui/image_list_ctrl.h"
#include "ui/slider_bar.h"
#include "ui/time_edit.h"
#include "ui/value_edit.h"
#include "ui/vary_colour_bar.h"

#include <map>
#include <string>

namespace {

// Being a function-local static, the map is built on the first call, so a registration made during
// another file's static initialisation still finds it ready.
std::map<QString, ControlCreator>& Classes() {
    static std::map<QString, ControlCreator> classes;
    return classes;
}

// Each T gives a plain function with its own address, which is what lets RegisterControlClass
// recognise a repeated registration by comparing pointers.
template <class T> CCustomControl* Create(const CControlTemplate& entry, QWidget* parent) {
    return new T(parent, entry.id, entry.style, entry.text);
}

} // namespace

bool RegisterControlClass(const QString& name, ControlCreator creator) {
    // emplace hands back the existing entry when the name is taken, so a single lookup serves both
    // the insertion and the comparison with the earlier creator.
    auto [it, added] = Classes().emplace(name, creator);
    return added || it->second == creator;
}

ControlCreator FindControlClass(const QString& name) {
    const auto it = Classes().find(name);
    return it == Classes().end() ? nullptr : it->second;
}

void RegisterCustomControls() {
    // In the order of the program's class list; the other classes of that
    // list register with their controls.
    RegisterControlClass(QStringLiteral("EditCtrl"), &Create<CValueEditCtrl>);
    RegisterControlClass(QStringLiteral("CSliderCtrlBar"), &Create<CSliderCtrlBar>);
    RegisterControlClass(QStringLiteral("CSliderCtrlEdit"), &Create<CSliderCtrlEdit>);
    RegisterControlClass(QStringLiteral("TimeEdit"), &Create<CTimeEditCtrl>);
    RegisterControlClass(QStringLiteral("GraphTableCtrl"), &Create<CGraphTableCtrl>);
    // The colour page's pickers, the gradient bar and the histogram.
    RegisterControlClass(QStringLiteral("ColorPalCtrl"), &Create<CColorPalCtrl>);
    RegisterControlClass(QStringLiteral("ColorBarCtrl"), &Create<CColorBarCtrl>);
    RegisterControlClass(QStringLiteral("CSliderBarCtrl"), &Create<CSliderBarCtrl>);
    RegisterControlClass(QStringLiteral("VaryColorBar"), &Create<CVaryColorBar>);
    RegisterControlClass(QStringLiteral("HistogramCtrl"), &Create<CHistogramCtrl>);
    // The swatch, thumbnail list and curve controls of the colour pages,
    // the libraries and the brush editor.
    RegisterControlClass(QStringLiteral("ColorIconCtrl"), &Create<CColorIconCtrl>);
    RegisterControlClass(QStringLiteral("ImageListCtrl"), &Create<CImageListCtrl>);
    RegisterControlClass(QStringLiteral("CurverCtrl"), &Create<CCurverCtrl>);
    RegisterControlClass(QStringLiteral("TLCurverCtrl"), &Create<CTLCurverCtrl>);
}

CCustomControl* CreateControl(const CControlTemplate& entry, QWidget* parent) {
    const ControlCreator creator = FindControlClass(entry.className);
    if (!creator) {
        ReportMessage("control " + std::to_string(entry.id) + ": no control class named \"" +
                          entry.className.toStdString() + "\" is registered",
                      ReportKind::Error);
        return nullptr;
    }
    // The creator passes on everything but the rectangle, so the control is constructed at a
    // default size and must cope with the resize that follows.
    CCustomControl* control = creator(entry, parent);
    control->setGeometry(entry.rect);
    // Qt leaves a child hidden when it is added to a parent that is already visible, hence the
    // explicit show.
    control->show();
    return control;
}
