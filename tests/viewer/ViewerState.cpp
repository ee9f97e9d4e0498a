// Restores the viewer's globals to their start-up values for tests (see ViewerState.h).
#include "ViewerState.h"

#include "Viewer.h"

namespace viewertest {

// Puts the viewer's globals back by plain assignment, so input tests can call it without a GL
// context, while the framebuffer has its own function because replacing it may need one. Zero
// anchors mean that no drag has been measured yet.
void restoreInitialInputState() {
    modeIndex = 0;
    multipleTargetMode = true;
    fullscreenActive = false;
    sceneTranslation = {0.0f, 0.0f, -50.0f};
    sceneRotationX = 0.0f;
    sceneRotationY = 0.0f;
    lastMouseX = 0;
    lastMouseY = 0;
    leftButtonCount = 0;
    middleButtonCount = 0;
    rightButtonCount = 0;
    panAnchorX = 0.0f;
    panAnchorY = 0.0f;
    zoomAnchor = 0.0f;
    fpsText[0] = '\0';
    fpsFrameCount = 0;
    fpsCurrentTime = 0;
    fpsLastUpdateTime = 0;
    frameLimit = 0;
    framesSwapped = 0;
}

void restoreInitialFramebuffer(const char* modeString) {
    resetFramebuffer(modeString);
}

} // namespace viewertest
