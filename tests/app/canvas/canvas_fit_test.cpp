// The canvas area's fit: the zoom that shows the whole canvas in the area,
// the smaller of the area's height over the canvas's and its width over the
// canvas's.
#include "app/canvas/canvas_window.h"
#include "app/core/report_sink.h"
#include "app_fixture.h"

#include <gtest/gtest.h>

namespace {

using CanvasFit = CAppTest;

} // namespace

TEST_F(CanvasFit, TheCanvasFitsTheAreaByTheSmallerRatio) {
    const struct {
        int canvasW, canvasH, areaW, areaH;
        float zoom; // the worked fit
    } cases[] = {
        {640, 480, 800, 500, 500.0f / 480.0f}, // the height decides
        {640, 480, 800, 900, 800.0f / 640.0f}, // the width decides
        {320, 240, 160, 120, 0.5f},            // both agree, smaller than 1
    };
    CMessageBoxReportSink boxes;
    CCanvasArea area(*scene, boxes);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.canvasW << "x" << c.canvasH << " in " << c.areaW << "x" << c.areaH);
        scene->SetCanvasSize(POINT{c.canvasW, c.canvasH});
        area.resize(c.areaW, c.areaH);
        ASSERT_EQ(area.size(), QSize(c.areaW, c.areaH));
        area.View().SetZoom(1.0f);
        area.FitCanvas();
        EXPECT_FLOAT_EQ(area.View().GetZoom(), c.zoom);
    }
}
