// The viewer's global state, its start-up (text, window, GLEW, callbacks) and the frame loop:
// the display, reshape, idle and special-key callbacks.
#include "Viewer.h"

#include "Console.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// State

FramebufferObject framebuffer(startModeString);
int modeIndex = 0;
bool multipleTargetMode = true;
int framebufferWidth = 1024;
int framebufferHeight = 768;
int windowWidth = 640;
int windowHeight = 480;
SceneTranslation sceneTranslation = {0.0f, 0.0f, -50.0f};
float sceneRotationX = 0.0f;
float sceneRotationY = 0.0f;
bool framebufferReady = false;
int mainWindow = 0;
bool fullscreenActive = false;
GLuint mrtProgram = 0;
bool mrtProgramBuilt = false;
char fpsText[32] = "";
int fpsFrameCount = 0;
int fpsCurrentTime = 0;
int fpsLastUpdateTime = 0;
int lastMouseX = 0;
int lastMouseY = 0;
int leftButtonCount = 0;
int middleButtonCount = 0;
int rightButtonCount = 0;
float panAnchorX = 0.0f;
float panAnchorY = 0.0f;
float zoomAnchor = 0.0f;
long frameLimit = 0;
long framesSwapped = 0;

namespace {

constexpr int windowX = 200;
constexpr int windowY = 100;
// The projection the window starts a frame with; each frame loads its own before drawing.
constexpr double windowFieldOfView = 75.0;
constexpr double windowAspect = 1.33;
constexpr double windowNear = 1.0;
constexpr double windowFar = 1000.0;

} // namespace

// ---------------------------------------------------------------------------------------------
// Console

void reportGlError(const char* format) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        printLine(format, reinterpret_cast<const char*>(gluErrorString(error)));
    }
}

// ---------------------------------------------------------------------------------------------
// Start-up

void printTitleAndUsage() {
    printLine("Quorlith\n\ta framebuffer object demonstration: one teapot, many attachments\n\n");
    printLine("keys:\n\tf\t- toggle fullscreen\n\tesc\t- exit\n\n");
    printLine("mouse:\n\tleft button\t- rotation\n\tmiddle button\t- panning\n"
              "\tright button\t- zoom in and out\n\n\n");
    printLine("space\t- reinitialize FBO with different modes!\n\n\n");
}

void printOpenGlStrings() {
    printLine("OpenGL version: %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    printLine("OpenGL vendor: %s\n", reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    printLine("OpenGL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

void setUpWindow(int argc, char** argv, const WindowGeometry& geometry) {
    // glutInit takes -geometry's size and position; only what it does not give is set here.
    const int geometryMask = geometry.mask;
    if ((geometryMask & WidthValue) != 0 && (geometryMask & HeightValue) != 0) {
        windowWidth = static_cast<int>(geometry.width);
        windowHeight = static_cast<int>(geometry.height);
    }
    if (glutGet(GLUT_INIT_STATE) == 0) {
        glutInit(&argc, argv);
    }
    if ((geometryMask & WidthValue) == 0 || (geometryMask & HeightValue) == 0) {
        glutInitWindowSize(windowWidth, windowHeight);
    }
    if ((geometryMask & XValue) == 0 || (geometryMask & YValue) == 0) {
        glutInitWindowPosition(windowX, windowY);
    }
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    mainWindow = glutCreateWindow("Quorlith");

    // A failed GLEW start is reported and otherwise ignored: the class reports each missing
    // extension itself when it is initialized.
    if (glewInit() != GLEW_OK) {
        printLine("ERROR: could not initialize GLEW!\n");
    }

    glutDisplayFunc(onDisplay);
    glutReshapeFunc(onReshape);
    glutKeyboardFunc(onKeyboard);
    glutSpecialFunc(onSpecialKey);
    glutMouseFunc(onMouseButton);
    glutMotionFunc(onMouseMotion);
    glutIdleFunc(onIdle);
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void prepareFramebuffer() {
    // A failed creation is not retried: it would fail, and print, the same way every frame.
    if (!framebufferReady) {
        framebuffer.initialize(framebufferWidth, framebufferHeight);
        framebufferReady = true;
        reportGlError("OpenGL ERROR after FBO initialization: %s\n");
    }
}

void drawFrame() {
    // The objects are created on the first frame, when the context is surely current.
    prepareFramebuffer();
    if (multipleTargetMode) {
        drawMultipleTargetFrame();
    } else {
        drawSingleTargetFrame();
    }
    drawFrameRateOverlay();
    reportGlError("OpenGL ERROR: %s\n");
}

void onDisplay() {
    drawFrame();
    glutSwapBuffers();
    countSwappedFrame();
}

void onReshape(int width, int height) {
    windowWidth = width;
    windowHeight = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(windowFieldOfView, windowAspect, windowNear, windowFar);
    glMatrixMode(GL_MODELVIEW);
}

void onIdle() {
    glutPostRedisplay();
}

void onSpecialKey(int, int, int) {}

void countSwappedFrame() {
    ++framesSwapped;
    if (frameLimit > 0 && framesSwapped >= frameLimit) {
        std::exit(0);
    }
}
