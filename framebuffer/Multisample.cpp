// FramebufferObject's multisampling: a second framebuffer of multisample renderbuffers that
// mirrors the layout and is resolved into it, attachment by attachment, when an access needs it. It
// is made only after the layout itself, from the formats the layout settled on, so a build without
// the "samples" key makes exactly the calls it always made.
#include <quorlith/FramebufferObject.h>

#include "ContextPath.h"
#include "Internal.h"

#include <algorithm>
#include <iterator>

using namespace quorlith::detail;
using quorlith::Message;

void FramebufferObject::createMultisampleFramebuffer() {
    // The multisample images are resolved into the layout, so a layout that is not complete
    // (its status line is printed already) gets no multisampling: every resolve would fail.
    if (!gl().checkMultisampleExtensions() || !limitSampleCount() || !isComplete()) {
        sampleCount = 0;
        return;
    }
    gl().genFramebuffers(1, &multisampleFramebufferId);
    gl().bindFramebuffer(GL_FRAMEBUFFER_EXT, multisampleFramebufferId);
    deselectColorBuffersWithoutColor();
    if (hasColor) {
        // Each renderbuffer takes the format its attachment settled on.
        gl().genRenderbuffers(colorAttachmentCount, multisampleColorIds);
        for (int index = 0; index < colorAttachmentCount; ++index) {
            attachMultisampleRenderbuffer(colorAttachmentEnum(index), multisampleColorIds[index],
                                          built.colorFormat(index).internalFormat);
        }
        if (allDrawBuffers) {
            setAllDrawBuffers(colorAttachmentCount);
        }
    }
    if (hasDepth) {
        gl().genRenderbuffers(1, &multisampleDepthStencilId);
        attachMultisampleRenderbuffer(GL_DEPTH_ATTACHMENT_EXT, multisampleDepthStencilId,
                                      depthInternalFormat);
        if (hasStencil) {
            gl().framebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT,
                                         GL_RENDERBUFFER_EXT, multisampleDepthStencilId);
        }
    }
    recordMultisampleObjects();
    // The layout's status stays this object's status when the multisample framebuffer is
    // dropped: the object then renders into the complete layout as if no samples were asked.
    const GLenum layoutStatus = framebufferStatus;
    const bool complete = checkFramebufferStatus();
    gl().bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    if (!complete) {
        printFramebufferStatus();
        deleteMultisampleObjects();
        framebufferStatus = layoutStatus;
        sampleCount = 0;
    }
}

bool FramebufferObject::limitSampleCount() {
    glGetIntegerv(GL_MAX_SAMPLES_EXT, &maxSamples);
    if (sampleCount > maxSamples) {
        printMessage(Message::sampleLimit, maxSamples);
        sampleCount = maxSamples;
    }
    // One framebuffer has one sample count: an integer attachment lowers it for every one.
    if (built.layout.hasIntegerColor()) {
        const GLint maxIntegerSamples = gl().maxIntegerSamples(contextFeatures);
        if (sampleCount > maxIntegerSamples) {
            printMessage(Message::integerSampleLimit, maxIntegerSamples);
            sampleCount = maxIntegerSamples;
        }
    }
    return sampleCount >= minSampleCount;
}

void FramebufferObject::attachMultisampleRenderbuffer(GLenum attachmentPoint, GLuint name,
                                                      GLenum internalFormat) {
    bindOwnRenderbuffer(name);
    gl().renderbufferStorageMultisample(GL_RENDERBUFFER_EXT, sampleCount, internalFormat,
                                        attachmentWidth, attachmentHeight);
    gl().framebufferRenderbuffer(GL_FRAMEBUFFER_EXT, attachmentPoint, GL_RENDERBUFFER_EXT, name);
}

void FramebufferObject::recordMultisampleObjects() {
    built.multisampleFramebuffer = multisampleFramebufferId;
    built.multisampleColorCount = hasColor ? colorAttachmentCount : 0;
    std::copy_n(multisampleColorIds, built.multisampleColorCount, built.multisampleColors);
    built.multisampleDepthStencil = multisampleDepthStencilId;
    built.multisampleStencil = hasDepth && hasStencil;
    built.sampleCount = sampleCount;
}

void FramebufferObject::deleteMultisampleObjects() {
    if (built.multisampleFramebuffer == 0) {
        return;
    }
    gl().deleteFramebuffers(1, &built.multisampleFramebuffer);
    if (built.multisampleColorCount > 0) {
        gl().deleteRenderbuffers(built.multisampleColorCount, built.multisampleColors);
    }
    if (built.multisampleDepthStencil != 0) {
        gl().deleteRenderbuffers(1, &built.multisampleDepthStencil);
    }
    // Zero names and drop the marks: nothing multisampled exists until the next build makes it
    // again, and nothing is left to resolve from it.
    built.multisampleFramebuffer = 0;
    built.multisampleColorCount = 0;
    std::fill(std::begin(built.multisampleColors), std::end(built.multisampleColors), 0u);
    built.multisampleDepthStencil = 0;
    multisampleFramebufferId = 0;
    std::fill(std::begin(multisampleColorIds), std::end(multisampleColorIds), 0u);
    multisampleDepthStencilId = 0;
    unresolvedColorAttachments = 0;
    depthStencilUnresolved = false;
}

// ---------------------------------------------------------------------------------------------
// Resolving on use: endRendering only marks, and each access resolves what it is about to use.
// A frame that shows one attachment of four resolves one, and two passes into the same
// attachments before they are shown resolve them once.

namespace {

constexpr std::uint32_t colorBit(int index) {
    return std::uint32_t{1} << index;
}

} // namespace

// What is marked and resolved is what the build made, whatever a parse has said since.
void FramebufferObject::markUnresolved() {
    unresolvedColorAttachments = colorBit(built.multisampleColorCount) - 1;
    depthStencilUnresolved = built.multisampleDepthStencil != 0;
}

void FramebufferObject::resolveMultisample() {
    if (!inOwnContext("resolveMultisample")) {
        return;
    }
    resolveMarked(unresolvedColorAttachments, depthStencilUnresolved);
}

// A caller that knows what its frame shows resolves it right after its last pass into the
// object, before it draws elsewhere: a resolve switches the draw framebuffer, which in a driver
// that bins a framebuffer's drawing before rasterising it (llvmpipe) ends that framebuffer's
// batch. Resolved amid the drawing of a window, each attachment would cut the window's batch.
//
// A frame calls these whether or not the object is multisampled, so an object without samples
// returns before anything else: not even the current context is asked then.
void FramebufferObject::resolveColorAttachment(int index) {
    if (index < 0 || index >= built.multisampleColorCount ||
        !inOwnContext("resolveColorAttachment")) {
        return;
    }
    resolveMarkedColor(index);
}

void FramebufferObject::resolveDepthAttachment() {
    if (built.multisampleDepthStencil == 0 || !inOwnContext("resolveDepthAttachment")) {
        return;
    }
    resolveMarkedDepthStencil();
}

void FramebufferObject::resolveMarkedColor(int index) const {
    resolveMarked(colorBit(index), false);
}

void FramebufferObject::resolveMarkedDepthStencil() const {
    resolveMarked(0, true);
}

void FramebufferObject::resolveMarked(std::uint32_t colorAttachments, bool depthStencil) const {
    colorAttachments &= unresolvedColorAttachments;
    depthStencil = depthStencil && depthStencilUnresolved;
    if (colorAttachments == 0 && !depthStencil) {
        return;
    }
    unresolvedColorAttachments &= ~colorAttachments;
    depthStencilUnresolved = depthStencilUnresolved && !depthStencil;

    // Backup: the caller's framebuffer bindings (a resolve may come in the middle of drawing
    // into anything), the read buffer of the multisample framebuffer (the caller's) and the draw
    // buffer of the layout's framebuffer. Only resolves draw into the latter, one buffer at a
    // time, so a single draw buffer is all it holds; the caller's draw buffers belong to the
    // multisample framebuffer, which is only read here. A blit obeys the scissor test: a
    // caller's scissor would leave part of the attachment stale.
    GLint savedReadFramebuffer = 0;
    GLint savedDrawFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &savedReadFramebuffer);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &savedDrawFramebuffer);
    const bool scissorTest = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;

    // Set up: read the multisample framebuffer, draw into the layout's, no scissor.
    gl().bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, built.multisampleFramebuffer);
    gl().bindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, built.framebuffer);
    GLint savedReadBuffer = GL_NONE;
    SavedState savedDrawBuffers;
    glGetIntegerv(GL_READ_BUFFER, &savedReadBuffer);
    gl().saveDrawBuffers(built.multisampleColorCount, savedDrawBuffers);
    if (scissorTest) {
        glDisable(GL_SCISSOR_TEST);
    }
    // sRGB images are copied as they are encoded: with GL_FRAMEBUFFER_SRGB on, a blit would
    // decode and encode them again.
    const bool srgb = built.layout.hasSrgbColor();
    const bool framebufferSrgb =
        srgb && gl().switchesFramebufferSrgb && glIsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE;
    if (framebufferSrgb) {
        glDisable(GL_FRAMEBUFFER_SRGB);
    }

    // What was drawn is the attached level's size.
    const int width = levelWidth(attachedLevel);
    const int height = levelHeight(attachedLevel);

    // A color blit writes every draw buffer: each attachment is resolved on its own, read and
    // draw buffer naming the same attachment point.
    for (int index = 0; index < built.multisampleColorCount; ++index) {
        if ((colorAttachments & colorBit(index)) != 0) {
            glReadBuffer(colorAttachmentEnum(index));
            gl().selectDrawBuffer(index);
            gl().blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                                 GL_NEAREST);
        }
    }
    if (depthStencil) {
        const GLbitfield mask =
            GL_DEPTH_BUFFER_BIT | (built.multisampleStencil ? GL_STENCIL_BUFFER_BIT : 0);
        gl().blitFramebuffer(0, 0, width, height, 0, 0, width, height, mask, GL_NEAREST);
    }

    // Restore.
    if (framebufferSrgb) {
        glEnable(GL_FRAMEBUFFER_SRGB);
    }
    if (scissorTest) {
        glEnable(GL_SCISSOR_TEST);
    }
    glReadBuffer(static_cast<GLenum>(savedReadBuffer));
    if (allDrawBuffers) {
        setAllDrawBuffers(built.colorCount());
    } else {
        gl().restoreDrawBuffers(built.multisampleColorCount, savedDrawBuffers);
    }
    gl().bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, static_cast<GLuint>(savedReadFramebuffer));
    gl().bindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, static_cast<GLuint>(savedDrawFramebuffer));
}
