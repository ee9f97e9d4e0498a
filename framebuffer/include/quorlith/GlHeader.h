// The OpenGL header of the loader Quorlith is built with, for its public headers: GLEW's for the
// targets quorlith_framebuffer and quorlith_framebuffer_shared (Quorlith::framebuffer, pkg-config
// quorlith), libepoxy's for quorlith_framebuffer_epoxy and its shared twin
// (Quorlith::framebuffer_epoxy, pkg-config quorlith-epoxy), whose users get
// QUORLITH_FRAMEBUFFER_EPOXY defined by the target or the pkg-config file. The classes are the
// same; only what must be included before them, and what must be done before a build, differs
// (see FramebufferObject.h).
#pragma once

#if defined(QUORLITH_FRAMEBUFFER_EPOXY)
#include <epoxy/gl.h>
#else
#include <GL/glew.h>
#endif
