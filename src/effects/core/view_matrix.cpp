/*
 * Loads pan and zoom so that the zoom centre stays put before panning: at zoom 2, centre 100 maps
 * to 200 - 100 = 100.
 */
#include "effects/core/view_matrix.h"

#include "foundation/geometry/transform.h"

#include <GL/gl.h>

void LoadViewMatrix(const CViewTransform& view) {
    const float zoom = view.GetZoom();
    const CFPoint pan = view.GetPanOffset();
    const CFPoint centre = view.GetZoomCenter();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(pan.x, pan.y, 0);
    glTranslatef(centre.x * (1 - zoom), centre.y * (1 - zoom), 0);
    glScalef(zoom, zoom, 1);
}
