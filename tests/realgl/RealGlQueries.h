// What the real-GL tests ask the driver about a FramebufferObject's objects.
//
// Every query saves and restores the bindings it touches, so a test can ask about a texture or a
// framebuffer without disturbing the state it checks afterwards.
#pragma once

#include <GL/glew.h>

#include <array>

namespace realgl {

/// glGetTexLevelParameteriv of level 0 of rectangle texture `name`.
GLint textureLevelParameter(GLuint name, GLenum parameter);
/// glGetTexLevelParameteriv of level `level` of texture `name` of target `target`.
GLint textureLevelParameter(GLenum target, GLuint name, GLint level, GLenum parameter);
/// glGetTexParameteriv of rectangle texture `name`.
GLint textureParameter(GLuint name, GLenum parameter);
/// glGetRenderbufferParameterivEXT of renderbuffer `name`.
GLint renderbufferParameter(GLuint name, GLenum parameter);
/// glCheckFramebufferStatusEXT with framebuffer `name` bound.
GLenum framebufferStatus(GLuint name);
/// glGetFramebufferAttachmentParameterivEXT of `attachment` of framebuffer `name`.
GLint attachmentParameter(GLuint name, GLenum attachment, GLenum parameter);

/// glGetIntegerv of a single value.
GLint integerState(GLenum name);
/// The current viewport: x, y, width, height.
std::array<GLint, 4> viewport();

} // namespace realgl
