// "VaryColorBar": the gradient page's editor of a gradient's colour stops.
// The gradient runs as a ramp over a checkerboard (so that transparency
// shows); every stop has a diamond handle below the ramp and every gap a
// mid-point handle above it. A click in the strip under the ramp inserts a
// stop, handles drag, Delete removes the selected stop.
#pragma once

#include "foundation/fill/gradient_stops.h"
#include "ui/custom_control.h"

// What a GradientEdited notice reports; the numbers are the ones the
// gradient page knows.
enum class GradientEdit : int32_t {
    StopInserted = 0,
    StopDeleted = 1,
    ChangeEnded = 2,
    StopSelected = 3,
};

class CVaryColorBar : public CCustomControl {
    Q_OBJECT

public:
    // The selection of a mid-point: this plus the index of the stop it
    // lies before.
    static constexpr int kMidPointSelection = 1024;
    static constexpr int kNoSelection = -1;

    CVaryColorBar(QWidget* parent, int id, uint32_t style = 0, const QString& text = {});

    // The page hands over a gradient; its frequency, direction, kind and
    // points pass through untouched. Sends nothing.
    void LoadGradient(const CGradientFill& gradient);
    // The gradient as edited; a gradient loaded and not edited comes back
    // as it went in.
    void StoreGradient(CGradientFill& gradient) const;
    const CGradientStops& Stops() const { return m_stops; }

    // A stop index, kMidPointSelection + i, or kNoSelection.
    int Selection() const { return m_selection; }
    // The page's colour controls recolour the selected stop (nothing when
    // a mid-point or nothing is selected). Sends nothing.
    void SetSelectedColour(uint32_t argb);

    // Geometry in client pixels, for the page and for tests.
    QRect Ramp() const;
    int StopX(int i) const;
    int MidPointX(int i) const;
    QRect StopHandle(int i) const;
    QRect MidPointHandle(int i) const;
    // The strip under the ramp where a click inserts a stop.
    QRect InsertionStrip() const;
    // Which handle is at pos: a stop index, kMidPointSelection + i, or
    // kNoSelection.
    int HitTest(QPoint pos) const;

signals:
    // colour and index as the edit gives them: the new stop's (inserted),
    // the removed stop's (deleted), the selected stop's colour with index
    // -1 (change ended), the selected stop's (selected).
    void GradientEdited(const CGradientFill& gradient, uint32_t colour, int index,
                        GradientEdit edit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool SelectionIsStop() const { return m_selection >= 0 && m_selection < m_stops.Count(); }
    uint32_t SelectedStopColour() const;
    // The place along the ramp of client x, clamped to the ramp; false for a
    // ramp without width.
    bool RampPlace(int x, float& t) const;
    void Send(uint32_t colour, int index, GradientEdit edit);

    CGradientStops m_stops;
    int m_selection = kNoSelection;
    bool m_dragging = false;
};

void DDX_VaryColorBar(CDataExchange& dx, int id, CGradientFill& gradient);
