// What both demonstration frames share: the lit teapot scene, the quads that show attachments
// and the caption block.
#include "Viewer.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

namespace {

// The scene is rendered at the attachments' size with this fixed aspect, so the teapot keeps
// its shape and place in each image whatever the window does.
constexpr double sceneFieldOfView = 50.0;
constexpr double sceneAspect = 1.33;
constexpr double sceneNear = 15.0;
constexpr double sceneFar = 70.0;
constexpr GLfloat lightPosition[4] = {5.0f, 15.0f, 10.0f, 1.0f};
constexpr GLdouble teapotSize = 10.0;
constexpr double captionHeight = 100.0;

} // namespace

void drawTeapotScene() {
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(framebuffer.textureTarget);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(sceneFieldOfView, sceneAspect, sceneNear, sceneFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Positioned while the modelview is the identity: the light stays fixed to the viewer while
    // the teapot turns.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);

    glTranslatef(sceneTranslation.x, sceneTranslation.y, sceneTranslation.z);
    glRotatef(sceneRotationX, 1.0f, 0.0f, 0.0f);
    glRotatef(sceneRotationY, 0.0f, 1.0f, 0.0f);
    glutSolidTeapot(teapotSize);
}

void drawAttachmentQuad(float x0, float y0, float x1, float y1) {
    // Rectangle textures are addressed in texels: the far corner is (width, height). A 2D
    // attachment ("target=2d") takes normalised coordinates, so the same picture needs (1, 1).
    const bool normalised = framebuffer.textureTarget == GL_TEXTURE_2D;
    const float w = normalised ? 1.0f : static_cast<float>(framebuffer.width());
    const float h = normalised ? 1.0f : static_cast<float>(framebuffer.height());
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(w, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(w, h);
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, h);
    glVertex2f(x0, y1);
    glEnd();
}

void drawCaptions(double projectionWidth, const Caption* captions, int count) {
    // Backup: everything the captions change, the matrix mode included.
    glPushAttrib(allAttributeGroups);

    // Set up: flat green text over the quads.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, projectionWidth, 0.0, captionHeight);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(0.0f, 1.0f, 0.0f);

    for (int i = 0; i < count; ++i) {
        glRasterPos3f(captions[i].x, captions[i].y, 0.0f);
        for (const char* c = captions[i].text; *c != '\0'; ++c) {
            glutBitmapCharacter(GLUT_BITMAP_HELVETICA_10, *c);
        }
    }

    // Restore.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
