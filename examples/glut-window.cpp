// Quorlith in a GLUT window (a compatibility-profile context): every frame draws a spinning
// triangle into an 8-bit color texture with depth, then shows that texture filling the window.
// Esc quits. With a number N on the command line it stops after N frames, printing the color
// at the window's centre.
#include <quorlith/FramebufferObject.h> // first: it includes <GL/glew.h>

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Deleted while the window's context is still current, so that it can free its GL names.
std::unique_ptr<FramebufferObject> fbo;
int framesLeft = -1; // -1: until Esc
float angle = 0.0f;

void finish() {
    fbo.reset();
    glutLeaveMainLoop();
}

void drawIntoObject() {
    fbo->beginRendering(true);
    glClearColor(0.1f, 0.1f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex2f(-0.8f, -0.6f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex2f(0.8f, -0.6f);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex2f(0.0f, 0.8f);
    glEnd();
    fbo->endRendering(true);
}

// Rectangle textures are addressed in texels: the far corner is (width(), height()).
void showObject() {
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
    fbo->bindColorTexture(0); // enables the rectangle target, binds, GL_REPLACE
    const auto w = static_cast<float>(fbo->width());
    const auto h = static_cast<float>(fbo->height());
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(w, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(w, h);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, h);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glPopAttrib();
}

void onDisplay() {
    static bool built = false;
    if (!built) {
        fbo->initialize(512, 512); // prints a line for anything the GL lacks
        built = true;
    }
    drawIntoObject();
    showObject();
    if (framesLeft > 0 && --framesLeft == 0) {
        unsigned char centre[3] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(glutGet(GLUT_WINDOW_WIDTH) / 2, glutGet(GLUT_WINDOW_HEIGHT) / 2, 1, 1, GL_RGB,
                     GL_UNSIGNED_BYTE, centre);
        std::printf("centre: %d %d %d\n", centre[0], centre[1], centre[2]);
        finish();
        return;
    }
    glutSwapBuffers();
}

void onKeyboard(unsigned char key, int, int) {
    if (key == 27) {
        finish();
    }
}

void onIdle() {
    angle += 0.5f;
    glutPostRedisplay();
}

} // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv); // takes GLUT's own options, such as -display
    if (argc > 1) {
        framesLeft = std::atoi(argv[1]);
    }
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(512, 512);
    glutCreateWindow("Quorlith in a GLUT window");
    // GLUT's default context is a compatibility one, so GLEW needs nothing else here.
    const GLenum glew = glewInit();
    if (glew != GLEW_OK) {
        std::printf("glewInit: %s\n", reinterpret_cast<const char*>(glewGetErrorString(glew)));
        return 1;
    }
    // The constructor only records the layout: no GL call before initialize.
    fbo = std::make_unique<FramebufferObject>("rgba=8t depth=24t");
    // Closing the window returns from the main loop instead of ending the process, after the
    // close callback has deleted the object in the window's context.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutCloseFunc([] { fbo.reset(); });
    glutDisplayFunc(onDisplay);
    glutKeyboardFunc(onKeyboard);
    glutIdleFunc(onIdle);
    glutMainLoop();
    return 0;
}
