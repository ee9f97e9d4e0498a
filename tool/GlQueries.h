// What the tool asks of the current context: its strings, limits and profile, and what is
// attached to an object's framebuffer. Bindings a query changes are put back as they were.
#pragma once

#include "ToolContext.h"

#include <quorlith/FramebufferObject.h>

#include <GL/glew.h>

#include <string>
#include <utility>
#include <vector>

/// The GL's strings and the limits it has (those whose extension or version it lacks are left
/// out).
struct GlCapabilities {
    std::string version;
    std::string vendor;
    std::string renderer;
    std::vector<std::pair<std::string, GLint>> limits; ///< e.g. {"GL_MAX_DRAW_BUFFERS", 8}
    std::string profile;      ///< "compatibility", "core" or "es", as the class decides it
    std::string windowSystem; ///< "GLX" (GLUT's window) or "EGL" (no window)
};

/// Asks the current context for its strings, limits and profile; `windowSystem` is how it was
/// made.
GlCapabilities queryGlCapabilities(const char* windowSystem);
/// The kind of the current context, as the class decides it.
quorlith::ContextKind classKind();
/// Whether the class takes its core path or its OpenGL ES one (the core one without what ES
/// lacks) in the current context: the tool then draws without fixed-function calls and binds
/// through the core entry points, as the class does.
bool classUsesCoreEntryPoints();
/// The current context as the class treats it, and its name: "compatibility", "core" or "es".
ContextProfile classProfile();
std::string currentProfileName();
/// The binding a read of an object's own framebuffer takes: the read-only one where it exists.
GLenum objectReadTarget();
/// Binds framebuffer `name` at `target` through the entry point of the class's path.
void bindObjectFramebuffer(GLenum target, GLuint name);
/// The internal format of whatever is attached at `attachmentPoint` of the object's framebuffer
/// (0 when nothing is).
GLint attachedInternalFormat(const FramebufferObject& object, GLenum attachmentPoint);
/// Whether the current context names extension `name` ("GL_NV_read_depth") among its own; in
/// OpenGL ES the tool asks this, not GLEW's flags.
bool hasGlExtension(const char* name);
/// The one type OpenGL ES reads the object's depth attachment in (GL_FLOAT for float depth,
/// GL_UNSIGNED_SHORT for 16 bits, GL_UNSIGNED_INT otherwise), as the attachment says.
GLenum esDepthReadType(const FramebufferObject& object);
/// GL_RENDERBUFFER_SAMPLES of renderbuffer `name`.
GLint renderbufferSamples(GLuint name);
