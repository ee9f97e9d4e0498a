// FramebufferObject's clear of one color attachment through glClearBuffer, with a value of the
// attachment's own kind: glClear is undefined on integer attachments, and a float value given to
// one (or an integer value to a normalized one) is undefined too, so such a clear is refused.
#include <quorlith/FramebufferObject.h>

#include "ContextPath.h"
#include "Internal.h"
#include "Loader.h"
#include "PixelTransfer.h"

#include <algorithm>
#include <type_traits>

using namespace quorlith::detail;
using quorlith::Message;

namespace {

template <typename Value> constexpr ClearValue clearValueOf() {
    if constexpr (std::is_same_v<Value, GLint>) {
        return ClearValue::signedInteger;
    } else if constexpr (std::is_same_v<Value, GLuint>) {
        return ClearValue::unsignedInteger;
    } else {
        return ClearValue::floating;
    }
}

const char* clearValueName(ClearValue value) {
    switch (value) {
    case ClearValue::signedInteger:
        return "GLint";
    case ClearValue::unsignedInteger:
        return "GLuint";
    case ClearValue::floating:
        break;
    }
    return "GLfloat";
}

void clearBuffer(GLint drawBuffer, const GLfloat* value) {
    glClearBufferfv(GL_COLOR, drawBuffer, value);
}
void clearBuffer(GLint drawBuffer, const GLint* value) {
    glClearBufferiv(GL_COLOR, drawBuffer, value);
}
void clearBuffer(GLint drawBuffer, const GLuint* value) {
    glClearBufferuiv(GL_COLOR, drawBuffer, value);
}

} // namespace

bool FramebufferObject::clearColorAttachment(int index, const GLfloat* value) {
    return clearColor(index, value);
}

bool FramebufferObject::clearColorAttachment(int index, const GLint* value) {
    return clearColor(index, value);
}

bool FramebufferObject::clearColorAttachment(int index, const GLuint* value) {
    return clearColor(index, value);
}

template <typename Value> bool FramebufferObject::clearColor(int index, const Value* value) {
    if (!initialized || index < 0 || index >= built.colorCount() ||
        !inOwnContext("clearColorAttachment")) {
        return false;
    }
    const ClearValue valueKind = clearValueOf<Value>();
    const AttachmentKind kind = colorKindOf(built.colorFormat(index).internalFormat);
    if (value == nullptr) {
        printMessage(Message::clearWithoutValue, index);
        return false;
    }
    if (!clearable(kind, valueKind)) {
        printMessage(Message::clearOfAnotherKind, index, kindName(kind), clearValueName(valueKind));
        return false;
    }
    if (!hasClearBufferEntryPoints()) {
        printMessage(Message::clearWithoutClearBuffer);
        return false;
    }
    // What the caller draws into is the multisample framebuffer when there is one: its image is
    // cleared and then resolved on use like any drawing.
    const bool multisampled = index < built.multisampleColorCount;
    const GLuint framebuffer = multisampled ? built.multisampleFramebuffer : built.framebuffer;
    const bool separateDrawBinding = gl().hasSeparateReadBinding();
    const GLenum target = separateDrawBinding ? GL_DRAW_FRAMEBUFFER_EXT : GL_FRAMEBUFFER_EXT;

    // Backup: the caller's framebuffer, the object's draw buffers (the caller's, set while
    // rendering) and the scissor test, which would clear only part of the attachment.
    GLint savedFramebuffer = 0;
    glGetIntegerv(separateDrawBinding ? GL_DRAW_FRAMEBUFFER_BINDING_EXT
                                      : GL_FRAMEBUFFER_BINDING_EXT,
                  &savedFramebuffer);
    // The selected layer and level are what is cleared (directly, or through the resolve).
    if (selectedLayer != attachedLayer || selectedLevel != attachedLevel) {
        gl().bindFramebuffer(target, built.framebuffer);
        attachSelection(target);
    }
    gl().bindFramebuffer(target, framebuffer);
    const int drawBufferCount = std::clamp(maxDrawBuffers, 1, maxColorAttachments);
    GLenum savedDrawBuffers[maxColorAttachments] = {};
    for (int slot = 0; slot < drawBufferCount; ++slot) {
        GLint drawBuffer = GL_NONE;
        glGetIntegerv(GL_DRAW_BUFFER0 + static_cast<GLenum>(slot), &drawBuffer);
        savedDrawBuffers[slot] = static_cast<GLenum>(drawBuffer);
    }
    const bool scissorTest = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;

    // Set up: the attachment as the one draw buffer (on the slot the kind of context puts it),
    // no scissor; clear.
    if (scissorTest) {
        glDisable(GL_SCISSOR_TEST);
    }
    clearBuffer(gl().selectDrawBuffer(index), value);

    // Restore.
    glDrawBuffers(drawBufferCount, savedDrawBuffers);
    if (scissorTest) {
        glEnable(GL_SCISSOR_TEST);
    }
    gl().bindFramebuffer(target, static_cast<GLuint>(savedFramebuffer));
    if (multisampled) {
        unresolvedColorAttachments |= std::uint32_t{1} << index;
    }
    return true;
}
