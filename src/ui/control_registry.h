// Custom control classes by name. A dialog description names each of its
// special controls by class name with an id, a text, a style word and a
// rectangle; CreateControl builds the control the class names. The classes
// are registered once at start-up by RegisterCustomControls, before the
// first dialog is built.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>

class CCustomControl;
class QWidget;

// One control entry of a dialog description.
struct CControlTemplate {
    QString className;
    int id = 0;
    QString text;
    uint32_t style = 0;
    QRect rect;
};

using ControlCreator = CCustomControl* (*)(const CControlTemplate& entry, QWidget* parent);

// Registers a class. A name that is already registered is left as it is:
// the answer is true when it was registered with this creator, false when it
// belongs to another.
bool RegisterControlClass(const QString& name, ControlCreator creator);
// The creator of a registered class, or null.
ControlCreator FindControlClass(const QString& name);
// Registers every control class of the kit ("EditCtrl", "CSliderCtrlBar",
// "CSliderCtrlEdit", "TimeEdit", "GraphTableCtrl", the colour controls
// "ColorPalCtrl", "ColorBarCtrl", "CSliderBarCtrl", "VaryColorBar" and
// "HistogramCtrl", and the swatch, list and curve controls "ColorIconCtrl",
// "ImageListCtrl", "CurverCtrl" and "TLCurverCtrl"); a second call registers
// nothing.
void RegisterCustomControls();

// Builds the control of the entry as a child of parent, placed at the
// entry's rectangle; the parent owns it. Null, with a report naming the
// class, when no such class is registered.
CCustomControl* CreateControl(const CControlTemplate& entry, QWidget* parent);
