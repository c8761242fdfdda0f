// What a figure's key-track set needs of the figure it animates: the
// attributes the tracks are bound to, the motion path its edit state shows,
// and what names the figure on the timeline. The figure base implements it.
#pragma once

#include <string>

class CBezierPath;
class CFormEffect;
class CImageEffect;
class CTransform2D;

class IKeyTrackOwner {
public:
    virtual ~IKeyTrackOwner() = default;
    virtual CTransform2D& GetTransform() = 0;
    // 0..1.
    virtual float& GetOpacity() = 0;
    // Null when the figure has none yet.
    virtual CFormEffect* GetFormEffect() = 0;
    virtual CImageEffect* GetImageEffect() = 0;
    // The motion path of the figure's edit state, or null.
    virtual CBezierPath* GetMotionPath() = 0;
    // The first frame of the figure's life span.
    virtual int GetStartFrame() const = 0;
    // The figure's kind number and type name ("Curver", "Elipse", ...).
    virtual int GetKindNumber() const = 0;
    virtual std::string GetTypeName() const = 0;
};
