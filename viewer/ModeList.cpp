// The layouts the space key cycles through, the rule that chooses which frame shows a layout,
// and the rebuild of the viewer's object from a string alone.
#include "Viewer.h"

#include <new>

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
    const FramebufferObject layout(modeString);
    return layout.colorAttachmentCount >= 4 && layout.hasStencil;
}

void resetFramebuffer(const char* modeString) {
    // The global cannot be reassigned (the class is not copyable), so it is ended and built
    // again in its own storage; the destructor registered at start-up then ends the new one.
    framebuffer.~FramebufferObject();
    new (&framebuffer) FramebufferObject(modeString);
    framebufferReady = false;
}
