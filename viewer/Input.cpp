// Keyboard and mouse: Esc quits, space cycles the framebuffer object through modeList, 'f'
// toggles full screen; left drag rotates, middle drag pans, right drag zooms the teapot.
#include "Viewer.h"

#include "Console.h"

#include <GL/freeglut.h>

#include <cstdlib>

namespace {

constexpr unsigned char escapeKey = 27;
constexpr unsigned char spaceKey = 32;
constexpr unsigned char fullscreenKey = 'f';

// Leaving full screen puts the window here, at its start size.
constexpr int restoredWindowX = 100;
constexpr int restoredWindowY = 100;
constexpr int restoredWindowWidth = 640;
constexpr int restoredWindowHeight = 480;

// 180 * 0.005 = 0.9 degrees of rotation per pixel of mouse travel.
constexpr float rotationScale = 180.0f;
constexpr float rotationStep = 0.005f;
constexpr double panStep = 0.125;
constexpr double zoomStep = 0.2;

void selectNextMode() {
    modeIndex = (modeIndex + 1) % modeCount;
    multipleTargetMode = usesMultipleTargetFrame(modeList[modeIndex]);
    printLine("reinitialize Framebuffer Object to %s\n", modeList[modeIndex]);
    framebuffer.reinitialize(framebufferWidth, framebufferHeight, modeList[modeIndex]);
}

void toggleFullscreen() {
    fullscreenActive = !fullscreenActive;
    if (fullscreenActive) {
        glutFullScreen();
    } else {
        glutSetWindow(mainWindow);
        glutPositionWindow(restoredWindowX, restoredWindowY);
        glutReshapeWindow(restoredWindowWidth, restoredWindowHeight);
    }
}

void rotate(int x, int y) {
    sceneRotationX += static_cast<float>(lastMouseY - y) * rotationScale * rotationStep;
    sceneRotationY += static_cast<float>(lastMouseX - x) * rotationScale * rotationStep;
    lastMouseX = x;
    lastMouseY = y;
}

// The anchors hold the previous sum of the drag; 0.0 means none yet, so the first motion after
// a press only sets them.
void pan(int x, int y) {
    const int sumX = x + lastMouseX;
    if (panAnchorX != 0.0f) {
        sceneTranslation.x -= (static_cast<float>(sumX) - panAnchorX) * panStep;
    }
    panAnchorX = static_cast<float>(sumX);
    const int sumY = y + lastMouseY;
    if (panAnchorY != 0.0f) {
        sceneTranslation.y += (static_cast<float>(sumY) - panAnchorY) * panStep;
    }
    panAnchorY = static_cast<float>(sumY);
}

void zoom(int x) {
    const int sumX = x + lastMouseX;
    if (zoomAnchor != 0.0f) {
        sceneTranslation.z -= (static_cast<float>(sumX) - zoomAnchor) * zoomStep;
    }
    zoomAnchor = static_cast<float>(sumX);
}

} // namespace

void onKeyboard(unsigned char key, int, int) {
    switch (key) {
    case escapeKey:
        std::exit(0);
    case spaceKey:
        selectNextMode();
        break;
    case fullscreenKey:
        toggleFullscreen();
        break;
    default:
        break;
    }
}

void onMouseButton(int button, int state, int x, int y) {
    const bool pressed = state == GLUT_DOWN;
    switch (button) {
    case GLUT_LEFT_BUTTON:
        leftButtonCount += pressed ? 1 : -1;
        break;
    case GLUT_MIDDLE_BUTTON:
        middleButtonCount += pressed ? 1 : -1;
        if (pressed) {
            panAnchorX = 0.0f;
            panAnchorY = 0.0f;
        }
        break;
    case GLUT_RIGHT_BUTTON:
        rightButtonCount += pressed ? 1 : -1;
        if (pressed) {
            zoomAnchor = 0.0f;
        }
        break;
    default:
        break;
    }
    lastMouseX = x;
    lastMouseY = y;
}

void onMouseMotion(int x, int y) {
    // One branch per event, left before middle before right.
    if (leftButtonCount != 0) {
        rotate(x, y);
    } else if (middleButtonCount != 0) {
        pan(x, y);
    } else if (rightButtonCount != 0) {
        zoom(x);
    }
}
