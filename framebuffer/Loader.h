// The few questions whose answer depends on the loader the class is built with: GLEW (the target
// quorlith_framebuffer) or libepoxy (quorlith_framebuffer_epoxy, which defines
// QUORLITH_FRAMEBUFFER_EPOXY for its sources and its users alike). Every other call is the same
// source for both: each loader names the GL's functions and enumerants as the GL does.
//
// GLEW answers from the flags and pointers glewInit filled; epoxy has no flags and never a null
// entry point (a missing one aborts when called), so it asks the GL for extensions and versions.
#pragma once

#include <quorlith/FramebufferObject.h>

#if defined(QUORLITH_FRAMEBUFFER_EPOXY)
/// Whether the current context offers extension GL_`name`.
#define QUORLITH_GL_HAS(name) epoxy_has_gl_extension("GL_" #name)
#else
#define QUORLITH_GL_HAS(name) (GLEW_##name != GL_FALSE)
#endif

namespace quorlith::detail {

/// Whether the current desktop context has the OpenGL 3.0 framebuffer, renderbuffer, blit and
/// buffer entry points (core, or ARB_framebuffer_object).
bool hasCoreFramebufferEntryPoints();

/// Whether the current desktop context is OpenGL 3.1 or later, where rectangle textures are core.
bool hasRectangleTexturesInCore();

/// Whether the current desktop context has fences: OpenGL 3.2 or ARB_sync.
bool hasCoreSync();

/// Whether the current context has glClearBuffer and glDrawBuffers (OpenGL 3.0, OpenGL ES 3.0).
bool hasClearBufferEntryPoints();

/// Whether the current context has glFramebufferTextureLayer: OpenGL 3.0 or OpenGL ES 3.0,
/// ARB_framebuffer_object, or (through GLEW) EXT_texture_array's EXT name.
bool hasLayerAttachmentEntryPoint();

/// Whether the current context has glFramebufferTexture: OpenGL 3.2 or OpenGL ES 3.2, or
/// (through GLEW) EXT_geometry_shader4's EXT name.
bool hasLayeredAttachmentEntryPoint();

/// The text of an OpenGL error code as GLU's gluErrorString gives it ("invalid enumerant").
/// Through epoxy, which programs for OpenGL ES use and where there is no GLU, the same texts
/// come from a table of the class's own.
const char* errorText(GLenum error);

} // namespace quorlith::detail
