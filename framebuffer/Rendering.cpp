// FramebufferObject as a render target and a texture source: redirecting drawing into the object
// and back, and binding its attachments for sampling with the object's parameters (resolved
// first when the object is multisampled).
#include <quorlith/FramebufferObject.h>

#include "ContextPath.h"
#include "Internal.h"

using namespace quorlith::detail;
using quorlith::Message;

void FramebufferObject::beginRendering(bool usePassThroughProgram) {
    if (!inOwnContext("beginRendering")) {
        return;
    }
    // The pairs do not nest, as GL's own begin/end pairs do not: a second beginRendering would
    // save the object's viewport over the caller's, which endRendering then "restores". It is
    // refused and does nothing, so the one saved viewport stays the caller's; the next
    // endRendering ends the pass as usual.
    if (renderingInProgress) {
        if (!nestedBeginReported) {
            printMessage(Message::nestedBeginRendering);
            nestedBeginReported = true;
        }
        return;
    }
    renderingInProgress = true;
    // Backup: the caller's viewport, restored by endRendering.
    glGetIntegerv(GL_VIEWPORT, savedViewport);

    // Set up: draw at the selected level's size into the object, its selected layer and level
    // attached.
    glViewport(0, 0, levelWidth(selectedLevel), levelHeight(selectedLevel));
    if (initialized) {
        if (selectedLayer != attachedLayer || selectedLevel != attachedLevel) {
            gl().bindFramebuffer(GL_FRAMEBUFFER_EXT, framebufferId);
            attachSelection(GL_FRAMEBUFFER_EXT);
        }
        // Draw buffers the caller selects now belong to the bound framebuffer, and the resolve
        // never changes those of the multisample one: they stay as the caller set them.
        gl().bindFramebuffer(GL_FRAMEBUFFER_EXT,
                             isMultisampled() ? multisampleFramebufferId : framebufferId);
        // sRGB attachments encode what is drawn only with GL_FRAMEBUFFER_SRGB on (on the
        // desktop; OpenGL ES always encodes); the caller's setting is saved for endRendering.
        if (built.layout.hasSrgbColor() && gl().switchesFramebufferSrgb) {
            callersFramebufferSrgb = glIsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE;
            glEnable(GL_FRAMEBUFFER_SRGB);
        }
    }
    if (needsPassThroughProgram && usePassThroughProgram) {
        gl().enablePassThroughProgram(passThroughProgramId);
    }
}

void FramebufferObject::endRendering(bool usePassThroughProgram) {
    if (!inOwnContext("endRendering")) {
        return;
    }
    renderingInProgress = false;
    // Restore: exactly what beginRendering changed. The window's framebuffer is bound, not
    // whatever was bound before; the program stays bound, only disabled.
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    if (initialized) {
        // What was drawn into the multisample framebuffer is resolved when it is used, so that
        // a later pass into the same attachments costs no second resolve.
        if (isMultisampled()) {
            markUnresolved();
        }
        gl().bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
        if (built.layout.hasSrgbColor() && gl().switchesFramebufferSrgb &&
            !callersFramebufferSrgb) {
            glDisable(GL_FRAMEBUFFER_SRGB);
        }
    }
    if (needsPassThroughProgram && usePassThroughProgram) {
        gl().disablePassThroughProgram();
    }
}

// Only a texture the latest build made is bound. An index past its count, or a renderbuffer's
// name used as a texture name, would bind whatever texture has that number (another object's,
// or a new empty one that nothing deletes): such an attachment binds the empty texture 0.
void FramebufferObject::bindColorTexture(int index) {
    if (!inOwnContext("bindColorTexture")) {
        return;
    }
    const bool isTexture = built.colorIsTexture(index);
    if (isTexture) {
        resolveMarkedColor(index);
    }
    // Integer textures sample only unfiltered.
    const bool integer = isTexture && built.layout.colors[index].isInteger();
    bindAttachmentTexture(isTexture ? built.colors[index] : 0, textureTarget,
                          integer ? GLenum{GL_NEAREST} : GLenum{GL_NONE});
}

void FramebufferObject::bindDepthTexture() {
    if (!inOwnContext("bindDepthTexture")) {
        return;
    }
    const bool isTexture = built.layout.depthIsTexture && built.depthStencil != 0;
    if (isTexture) {
        resolveMarkedDepthStencil();
    }
    // A compared depth texture keeps the linear filters its build gave it; where depth is not
    // filtered (OpenGL ES: a linearly filtered depth texture is incomplete) the others take the
    // nearest texel.
    const bool compared = isTexture && built.layout.compareFunction != GL_NONE;
    const GLenum unfiltered = gl().filtersDepthTextures ? GLenum{GL_NONE} : GLenum{GL_NEAREST};
    bindAttachmentTexture(isTexture ? built.depthStencil : 0, depthTextureTarget(textureTarget),
                          compared ? GLenum{GL_LINEAR} : unfiltered);
}

void FramebufferObject::bindAttachmentTexture(GLuint name, GLenum target, GLenum filter) {
    gl().enableTexturing(target);
    glBindTexture(target, name);
    applyTextureParameters(target);
    if (filter != GL_NONE) {
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    }
}

void FramebufferObject::drawIntoAllColorAttachments() {
    const std::int32_t count = built.colorCount();
    if (!initialized || count == 0 || !inOwnContext("drawIntoAllColorAttachments")) {
        return;
    }
    // Backup: the caller's (draw) framebuffer binding; the draw buffers set are the object's
    // own. With a separate read binding only the draw binding is touched.
    const GLenum target = gl().hasSeparateReadBinding() ? GLenum{GL_DRAW_FRAMEBUFFER_EXT}
                                                        : GLenum{GL_FRAMEBUFFER_EXT};
    GLint savedFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &savedFramebuffer);
    for (const GLuint framebuffer : {built.framebuffer, built.multisampleFramebuffer}) {
        if (framebuffer != 0) {
            gl().bindFramebuffer(target, framebuffer);
            setAllDrawBuffers(count);
        }
    }
    allDrawBuffers = true;
    gl().bindFramebuffer(target, static_cast<GLuint>(savedFramebuffer));
}

void FramebufferObject::applyTextureParameters() {
    if (!inOwnContext("applyTextureParameters")) {
        return;
    }
    applyTextureParameters(textureTarget);
}

void FramebufferObject::applyTextureParameters(GLenum target) {
    glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    gl().setReplaceEnvironment();
}

GLenum FramebufferObject::colorAttachmentEnum(int index) {
    if (index >= 1 && index < maxColorAttachments) {
        return GL_COLOR_ATTACHMENT0_EXT + static_cast<GLenum>(index);
    }
    return GL_COLOR_ATTACHMENT0_EXT;
}
