// FramebufferObject's readback: a whole attachment into client memory, leaving the caller's
// bindings and pixel-pack state as they were.
#include <quorlith/FramebufferObject.h>

#include "ContextPath.h"

using namespace quorlith::detail;

bool FramebufferObject::readColorAttachment(int index, GLenum format, GLenum type,
                                            void* pixels) const {
    // The latest build decides what exists to be read, whatever a parse has said since.
    if (pixels == nullptr || !initialized || index < 0 || index >= built.colorCount ||
        !inOwnContext("readColorAttachment")) {
        return false;
    }
    resolveMarkedColor(index);
    return readAttachment(colorAttachmentEnum(index), format, type, pixels);
}

bool FramebufferObject::readDepthAttachment(GLenum type, void* pixels) const {
    if (pixels == nullptr || !initialized || built.depthStencil == 0 ||
        !inOwnContext("readDepthAttachment")) {
        return false;
    }
    resolveMarkedDepthStencil();
    // The read buffer must name an attachment that exists, or the framebuffer is incomplete for
    // reading even though only depth is read.
    return readAttachment(built.colorCount > 0 ? GL_COLOR_ATTACHMENT0_EXT : GL_NONE,
                          GL_DEPTH_COMPONENT, type, pixels);
}

bool FramebufferObject::readAttachment(GLenum readBuffer, GLenum format, GLenum type,
                                       void* pixels) const {
    // With a separate read binding the object is bound for reading only and the caller's draw
    // framebuffer is never touched; without it there is only the one binding to save.
    const bool separateReadBinding = gl().hasSeparateReadBinding();
    const GLenum target = separateReadBinding ? GL_READ_FRAMEBUFFER_EXT : GL_FRAMEBUFFER_EXT;
    // A bound pixel-pack buffer would take `pixels` as an offset into itself.
    const bool hasPackBuffers = gl().hasPackBuffers();

    // Backup: the caller's framebuffer, pack buffer and pixel-pack state. The read buffer belongs
    // to each framebuffer, so the caller's changes only when the caller has this object bound.
    GLint savedFramebuffer = 0;
    glGetIntegerv(separateReadBinding ? GL_READ_FRAMEBUFFER_BINDING_EXT
                                      : GL_FRAMEBUFFER_BINDING_EXT,
                  &savedFramebuffer);
    const bool callerReadsThisObject = static_cast<GLuint>(savedFramebuffer) == framebufferId;
    GLint savedReadBuffer = GL_NONE;
    if (callerReadsThisObject) {
        glGetIntegerv(GL_READ_BUFFER, &savedReadBuffer);
    }
    GLint savedPackBuffer = 0;
    if (hasPackBuffers) {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &savedPackBuffer);
    }
    SavedState savedPackState;
    gl().savePackState(savedPackState);

    // Set up: this object's framebuffer, one attachment, client memory, rows packed with no
    // padding, skip or byte swap.
    gl().bindFramebuffer(target, framebufferId);
    attachSelection(target);
    glReadBuffer(readBuffer);
    if (hasPackBuffers) {
        gl().bindPackBuffer(0);
    }
    const bool complete = gl().checkFramebufferStatus(target) == GL_FRAMEBUFFER_COMPLETE_EXT;
    if (complete) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
        glReadPixels(0, 0, levelWidth(selectedLevel), levelHeight(selectedLevel), format, type,
                     pixels);
    }

    // Restore.
    gl().restorePackState(savedPackState);
    if (hasPackBuffers) {
        gl().bindPackBuffer(static_cast<GLuint>(savedPackBuffer));
    }
    if (callerReadsThisObject) {
        glReadBuffer(static_cast<GLenum>(savedReadBuffer));
    }
    gl().bindFramebuffer(target, static_cast<GLuint>(savedFramebuffer));
    return complete;
}
