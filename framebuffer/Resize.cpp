// FramebufferObject's resize: every image the latest build made specified again at a new size,
// in place, so that every name stays valid and whatever holds one keeps the attachment. A
// rebuild would hand out new names and lose the texture parameters a caller set on them.
#include <quorlith/FramebufferObject.h>

#include "ContextPath.h"
#include "Internal.h"

#include <algorithm>

using namespace quorlith::detail;
using quorlith::Message;

bool FramebufferObject::resize(int width, int height) {
    if (!initialized || !inOwnContext("resize")) {
        return false;
    }
    if (width < 1 || height < 1) {
        printMessage(Message::resizeToNoSize, width, height);
        return false;
    }
    if (width == attachmentWidth && height == attachmentHeight) {
        return true;
    }
    const GLenum target = built.textureTarget();
    if ((target == GL_TEXTURE_CUBE_MAP || target == GL_TEXTURE_CUBE_MAP_ARRAY) && width != height) {
        printMessage(Message::resizeNotSquare, width, height);
        return false;
    }
    const GLint largest = largestSize();
    if (width > largest || height > largest) {
        printMessage(Message::resizeBeyondLimit, width, height, largest, largest);
        return false;
    }
    // Reads started before are of images about to be specified again: they end here, and
    // their handles finish as failed.
    endPendingReads("resize");
    // The chain follows the size: the full one for "levels=all", else what was asked as far as
    // the new size has levels. The selection keeps its level where that still exists.
    const int full = fullChainLevels(target, width, height, built.layerCount());
    built.layout.levelCount =
        built.levelsAsked == allLevels ? full : std::min(std::max(built.levelsAsked, 1), full);
    levelCount = built.levelCount();
    specifyImages(width, height);
    attachmentWidth = width;
    attachmentHeight = height;
    selectedLevel = std::min(selectedLevel, built.levelCount() - 1);
    if (selectedLayer != allLayers) {
        selectedLayer = std::min(selectedLayer, layersAt(selectedLevel) - 1);
    }
    // The multisample images are undefined now, like the others: nothing is left to resolve.
    unresolvedColorAttachments = 0;
    depthStencilUnresolved = false;
    checkResizedStatus();
    return true;
}

// The smallest of the limits of the kinds of image the build made: each one must fit.
GLint FramebufferObject::largestSize() const {
    const bool hasTextures =
        built.hasColorOfKind(true) || (built.depthStencil != 0 && built.depthIsTexture());
    const bool hasRenderbuffers = built.hasColorOfKind(false) ||
                                  (built.depthStencil != 0 && !built.depthIsTexture()) ||
                                  built.multisampleFramebuffer != 0;
    GLint largest = 0x7FFFFFFF;
    if (hasTextures) {
        GLint limit = 0;
        glGetIntegerv(built.textureTarget() == GL_TEXTURE_RECTANGLE_ARB
                          ? GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB
                      : built.textureTarget() == GL_TEXTURE_CUBE_MAP ? GL_MAX_CUBE_MAP_TEXTURE_SIZE
                      : built.textureTarget() == GL_TEXTURE_3D       ? GL_MAX_3D_TEXTURE_SIZE
                                                                     : GL_MAX_TEXTURE_SIZE,
                      &limit);
        largest = std::min(largest, limit);
    }
    if (hasRenderbuffers) {
        GLint limit = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &limit);
        largest = std::min(largest, limit);
    }
    return largest;
}

void FramebufferObject::specifyImages(int width, int height) {
    // Backup: the texture binding (and, in a compatibility context, the rest of the texture
    // state) and the renderbuffer binding, both of which specifying an image needs.
    const GLenum depthTarget = depthTextureTarget(built.textureTarget());
    SavedState savedTextureState;
    gl().saveTextureState(built.textureTarget(), savedTextureState);
    SavedState savedDepthTextureState;
    if (depthTarget != built.textureTarget()) {
        gl().saveTextureState(depthTarget, savedDepthTextureState);
    }
    GLint savedRenderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &savedRenderbuffer);

    const auto specifyRenderbuffer = [&](GLuint name, GLenum internalFormat, GLsizei samples) {
        gl().bindRenderbuffer(GL_RENDERBUFFER_EXT, name);
        if (samples == 0) {
            gl().renderbufferStorage(GL_RENDERBUFFER_EXT, internalFormat, width, height);
        } else {
            gl().renderbufferStorageMultisample(GL_RENDERBUFFER_EXT, samples, internalFormat, width,
                                                height);
        }
    };

    for (int index = 0; index < built.colorCount(); ++index) {
        if (built.colorIsTexture(index)) {
            glBindTexture(built.textureTarget(), built.colors[index]);
            specifyTexture(built.textureTarget(), built.colorFormat(index), width, height,
                           built.layerCount(), built.levelCount());
        } else {
            specifyRenderbuffer(built.colors[index], built.colorFormat(index).internalFormat, 0);
        }
    }
    if (built.depthStencil != 0) {
        if (built.depthIsTexture()) {
            glBindTexture(depthTarget, built.depthStencil);
            specifyTexture(depthTarget, built.depthStencilFormat(), width, height,
                           built.layerCount(), built.levelCount());
        } else {
            specifyRenderbuffer(built.depthStencil, built.depthStencilFormat().internalFormat, 0);
        }
    }
    if (built.multisampleFramebuffer != 0) {
        for (int index = 0; index < built.multisampleColorCount; ++index) {
            specifyRenderbuffer(built.multisampleColors[index],
                                built.colorFormat(index).internalFormat, built.sampleCount);
        }
        if (built.multisampleDepthStencil != 0) {
            specifyRenderbuffer(built.multisampleDepthStencil,
                                built.depthStencilFormat().internalFormat, built.sampleCount);
        }
    }

    // Restore.
    gl().bindRenderbuffer(GL_RENDERBUFFER_EXT, static_cast<GLuint>(savedRenderbuffer));
    if (depthTarget != built.textureTarget()) {
        gl().restoreTextureState(depthTarget, savedDepthTextureState);
    }
    gl().restoreTextureState(built.textureTarget(), savedTextureState);
}

// The framebuffers are checked again as a build checks them, the layout's first and then the
// multisample one's, which renders; an incomplete one prints its status line.
void FramebufferObject::checkResizedStatus() {
    // Backup: the caller's framebuffer bindings, both of them where reading has its own.
    const bool separateReadBinding = gl().hasSeparateReadBinding();
    GLint savedDrawFramebuffer = 0;
    GLint savedReadFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &savedDrawFramebuffer);
    if (separateReadBinding) {
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &savedReadFramebuffer);
    }

    for (GLuint framebuffer : {built.framebuffer, built.multisampleFramebuffer}) {
        if (framebuffer == 0) {
            continue;
        }
        gl().bindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer);
        if (!checkFramebufferStatus()) {
            printFramebufferStatus();
        }
    }

    // Restore.
    if (separateReadBinding) {
        gl().bindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, static_cast<GLuint>(savedDrawFramebuffer));
        gl().bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, static_cast<GLuint>(savedReadFramebuffer));
    } else {
        gl().bindFramebuffer(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(savedDrawFramebuffer));
    }
}
