// The single-target frame: the teapot rendered into color attachment 0 and the depth
// attachment, both shown side by side in the window.
#include "Viewer.h"

#include <GL/glu.h>

#include <iterator>

namespace {

constexpr Caption singleTargetCaptions[] = {
    {"Color Attachment - Shaded Teapot", 12.0f, 20.0f},
    {"Depth Attachment", 70.0f, 20.0f},
};

} // namespace

void drawSingleTargetFrame() {
    // Scene pass. The attribute bracket undoes the enables, light and clear color of the
    // scene; the matrices are not attributes and keep the scene's values.
    glPushAttrib(allAttributeGroups);
    framebuffer.beginRendering(true);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawTeapotScene();
    framebuffer.endRendering(true);
    glPopAttrib();
    // With samples, what the window pass shows is resolved now, before the window is drawn:
    // resolved at the binds below, it would cut the window's drawing in the driver.
    framebuffer.resolveColorAttachment(0);
    framebuffer.resolveDepthAttachment();

    // Window pass: color attachment left, depth right, each over the middle half of the height.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, 1.0, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    framebuffer.bindColorTexture(0);
    drawAttachmentQuad(0.0f, 0.25f, 0.5f, 0.75f);
    framebuffer.bindDepthTexture();
    drawAttachmentQuad(0.5f, 0.25f, 1.0f, 0.75f);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();

    drawSingleTargetCaptions();
}

void drawSingleTargetCaptions() {
    drawCaptions(100.0, singleTargetCaptions, static_cast<int>(std::size(singleTargetCaptions)));
}
