// FramebufferObject's readback: a region of an attachment (the whole of it, or one pixel for
// picking) into client memory or into a pixel-pack buffer, leaving the caller's bindings and
// pixel-pack state as they were, and refusing before any GL call what the attachment's kind
// cannot be read as.
#include <quorlith/FramebufferObject.h>

#include "ContextPath.h"
#include "Internal.h"
#include "PixelTransfer.h"

#include <cstdint>

using namespace quorlith::detail;
using quorlith::Message;

bool FramebufferObject::readColorAttachment(int index, GLenum format, GLenum type,
                                            void* pixels) const {
    // The whole of the selected level.
    return readColorAttachment(index, 0, 0, levelWidth(selectedLevel), levelHeight(selectedLevel),
                               format, type, pixels);
}

bool FramebufferObject::readDepthAttachment(GLenum type, void* pixels) const {
    return readDepthAttachment(0, 0, levelWidth(selectedLevel), levelHeight(selectedLevel), type,
                               pixels);
}

bool FramebufferObject::readColorAttachment(int index, int x, int y, int width, int height,
                                            GLenum format, GLenum type, void* pixels) const {
    // The latest build decides what exists to be read, whatever a parse has said since.
    if (pixels == nullptr || !initialized || index < 0 || index >= built.colorCount() ||
        !inOwnContext("readColorAttachment") ||
        !readIsLegal("readColorAttachment", index, x, y, width, height, format, type)) {
        return false;
    }
    resolveMarkedColor(index);
    return readRegion(colorAttachmentEnum(index), x, y, width, height, format, type, pixels, 0);
}

bool FramebufferObject::readDepthAttachment(int x, int y, int width, int height, GLenum type,
                                            void* pixels) const {
    if (pixels == nullptr || !initialized || built.depthStencil == 0 ||
        !inOwnContext("readDepthAttachment") || !gl().allowsDepthRead(contextFeatures) ||
        !readIsLegal("readDepthAttachment", -1, x, y, width, height, GL_DEPTH_COMPONENT, type)) {
        return false;
    }
    resolveMarkedDepthStencil();
    // The read buffer must name an attachment that exists, or the framebuffer is incomplete for
    // reading even though only depth is read.
    return readRegion(built.colorCount() > 0 ? GL_COLOR_ATTACHMENT0_EXT : GL_NONE, x, y, width,
                      height, GL_DEPTH_COMPONENT, type, pixels, 0);
}

bool FramebufferObject::readIsLegal(const char* operation, int index, int x, int y, int width,
                                    int height, GLenum format, GLenum type) const {
    // In 64 bits, so that no sum of two ints wraps round into the attachment.
    const auto right = static_cast<std::int64_t>(x) + width;
    const auto top = static_cast<std::int64_t>(y) + height;
    // What is read is the selected level, which is the attachment itself at level 0.
    const int levelW = levelWidth(selectedLevel);
    const int levelH = levelHeight(selectedLevel);
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || right > levelW || top > levelH) {
        printMessage(Message::readOutsideAttachment, operation, width, height, x, y, levelW,
                     levelH);
        return false;
    }
    const AttachmentKind kind =
        index < 0 ? AttachmentKind::depth : colorKindOf(built.colorFormat(index).internalFormat);
    if (readablePixelBytes(kind, format, type) != 0) {
        return true;
    }
    if (index < 0) {
        printMessage(Message::readDepthAsType, operation, type);
    } else {
        printMessage(Message::readColorAsFormat, operation, index, kindName(kind), format, type);
    }
    return false;
}

bool FramebufferObject::readRegion(GLenum readBuffer, int x, int y, int width, int height,
                                   GLenum format, GLenum type, void* pixels,
                                   GLuint packBuffer) const {
    // With a separate read binding the object is bound for reading only and the caller's draw
    // framebuffer is never touched; without it there is only the one binding to save.
    const bool separateReadBinding = gl().hasSeparateReadBinding();
    const GLenum target = separateReadBinding ? GL_READ_FRAMEBUFFER_EXT : GL_FRAMEBUFFER_EXT;
    // A bound pixel-pack buffer would take `pixels` as an offset into itself: the caller's is
    // unbound, and the read's own bound instead when it reads into one.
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

    // Set up: this object's framebuffer, one attachment, client memory (or the read's own
    // buffer), rows packed with no padding, skip or byte swap.
    gl().bindFramebuffer(target, framebufferId);
    attachSelection(target);
    glReadBuffer(readBuffer);
    if (hasPackBuffers) {
        gl().bindPackBuffer(packBuffer);
    }
    // Depth is read with the color attachment as the read buffer: the attachment read is the
    // depth one.
    const bool complete = gl().checkFramebufferStatus(target) == GL_FRAMEBUFFER_COMPLETE_EXT;
    const GLenum attachmentPoint = format == GL_DEPTH_COMPONENT ? GL_DEPTH_ATTACHMENT : readBuffer;
    const bool allowed = complete && gl().allowsRead(target, attachmentPoint, format, type);
    if (allowed) {
        gl().setTightPacking(savedPackState);
        glReadPixels(x, y, width, height, format, type, pixels);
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
    return allowed;
}
