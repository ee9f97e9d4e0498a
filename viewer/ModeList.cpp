// The layouts the space key cycles through, the rule that chooses which frame shows a layout,
// and the rebuild of the viewer's object from a string alone.
#include "Viewer.h"

#include <quorlith/Layout.h>

const char* const modeList[modeListSize] = {
    "rgb=8t depth=32t",
    "rgba=8t depth=24t",
    "rgba=16t depth=24t",
    "rgba=32t depth=24t",
    "rgba=8t",
    "rgba=16t",
    "rgba=32t",
    "rgba=4x8t depth=24t stencil=t",
    "rgba=4x16t depth=24t stencil=t",
    "rgba=4x32t depth=24t stencil=t",
};
int modeCount = modeListSize;

bool usesMultipleTargetFrame(const char* modeString) {
    const quorlith::Layout layout = quorlith::parseLayout(modeString);
    return layout.colorAttachmentCount >= 4 && layout.hasStencil;
}

void resetFramebuffer(const char* modeString) {
    framebuffer.reset(modeString);
    framebufferReady = false;
}
