// What the tool asks of the current context: its strings, limits and profile, and what is
// attached to an object's framebuffer. Bindings a query changes are put back as they were.
#pragma once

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
    std::string profile;      ///< "compatibility" or "core", as GL_CONTEXT_PROFILE_MASK says
    std::string windowSystem; ///< "GLX" (GLUT's window) or "EGL" (no window)
};

/// Asks the current context for its strings, limits and profile; `windowSystem` is how it was
/// made.
GlCapabilities queryGlCapabilities(const char* windowSystem);
/// The profile of the current context as the GL reports it: "core" when GL_CONTEXT_PROFILE_MASK
/// (OpenGL 3.2 and later) has the core bit, else "compatibility".
std::string currentProfileName();
/// The internal format of whatever is attached at `attachmentPoint` of the object's framebuffer
/// (0 when nothing is).
GLint attachedInternalFormat(const FramebufferObject& object, GLenum attachmentPoint);
/// GL_RENDERBUFFER_SAMPLES of renderbuffer `name`.
GLint renderbufferSamples(GLuint name);
