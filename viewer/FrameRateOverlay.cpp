// The frame-rate text, green near the bottom right of the window, drawn after every frame.
#include "Viewer.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cstdio>

namespace {

// The text is reformatted only after this many milliseconds, so it stays readable.
constexpr int updateIntervalMs = 50;
constexpr double overlaySize = 200.0;
constexpr float textX = 180.0f;
constexpr float textY = 5.0f;

} // namespace

void drawFrameRateOverlay() {
    const int now = glutGet(GLUT_ELAPSED_TIME);
    fpsCurrentTime = now;
    ++fpsFrameCount;
    if (now - fpsLastUpdateTime > updateIntervalMs) {
        std::snprintf(fpsText, sizeof fpsText, "fps: %4.2f",
                      fpsFrameCount * 1000.0 / (now - fpsLastUpdateTime));
        fpsLastUpdateTime = fpsCurrentTime;
        fpsFrameCount = 0;
    }

    // No attribute bracket: the frames set up everything they need themselves.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glColor3f(0.0f, 1.0f, 0.0f);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, overlaySize, 0.0, overlaySize);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glRasterPos3f(textX, textY, 0.0f);
    for (const char* c = fpsText; *c != '\0'; ++c) {
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_10, *c);
    }

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
