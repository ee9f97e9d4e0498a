// Asking the current context what it has: its strings, limits and profile, and what is attached
// to an object's framebuffer.
#include "GlQueries.h"

#include "ToolContext.h"

#include <cstring>

namespace {

struct Limit {
    const char* name;
    GLenum value;
    bool (*available)();
    bool inOpenGLES; ///< whether OpenGL ES 3.0 has it
};

// Each limit is asked only where the GL has the version or extension that defines it. In
// OpenGL ES GLEW's flags say nothing (see ToolContext.cpp): there ES 3.0's own limits are asked.
const Limit limits[] = {
    {"GL_MAX_DRAW_BUFFERS", GL_MAX_DRAW_BUFFERS,
     [] { return GLEW_VERSION_2_0 != 0 || GLEW_ARB_draw_buffers != 0; }, true},
    {"GL_MAX_COLOR_ATTACHMENTS_EXT", GL_MAX_COLOR_ATTACHMENTS_EXT,
     [] { return GLEW_EXT_framebuffer_object != 0; }, true},
    {"GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB", GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB,
     [] { return GLEW_ARB_texture_rectangle != 0; }, false},
    {"GL_MAX_RENDERBUFFER_SIZE_EXT", GL_MAX_RENDERBUFFER_SIZE_EXT,
     [] { return GLEW_EXT_framebuffer_object != 0; }, true},
    {"GL_MAX_SAMPLES_EXT", GL_MAX_SAMPLES_EXT, [] { return GLEW_EXT_framebuffer_multisample != 0; },
     true},
};

bool hasLimit(const Limit& limit) {
    return classKind() == quorlith::ContextKind::openGLES ? limit.inOpenGLES : limit.available();
}

std::string glString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

// The framebuffer queries, through the entry points of the class's own path: the core ones in a
// core or forward-compatible context (which need not offer EXT_framebuffer_object's), the
// extension's in a compatibility one.
struct FramebufferQueries {
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC attachmentParameter;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLGETRENDERBUFFERPARAMETERIVPROC renderbufferParameter;
};

FramebufferQueries framebufferQueries() {
    if (classUsesCoreEntryPoints()) {
        return {glBindFramebuffer, glGetFramebufferAttachmentParameteriv, glBindRenderbuffer,
                glGetRenderbufferParameteriv};
    }
    return {glBindFramebufferEXT, glGetFramebufferAttachmentParameterivEXT, glBindRenderbufferEXT,
            glGetRenderbufferParameterivEXT};
}

// The binding query of a texture target the class attaches.
GLenum textureBinding(GLenum target) {
    switch (target) {
    case GL_TEXTURE_2D:
        return GL_TEXTURE_BINDING_2D;
    case GL_TEXTURE_CUBE_MAP:
        return GL_TEXTURE_BINDING_CUBE_MAP;
    case GL_TEXTURE_2D_ARRAY:
        return GL_TEXTURE_BINDING_2D_ARRAY;
    case GL_TEXTURE_3D:
        return GL_TEXTURE_BINDING_3D;
    case GL_TEXTURE_CUBE_MAP_ARRAY:
        return GL_TEXTURE_BINDING_CUBE_MAP_ARRAY;
    default:
        return GL_TEXTURE_BINDING_RECTANGLE_ARB;
    }
}

// The target the texture at `attachmentPoint` of a layout of `target` is bound to: the depth of
// a 3D layout is a 2D array texture, since GL has no 3D depth textures.
GLenum attachedTextureTarget(GLenum target, GLenum attachmentPoint) {
    const bool depth =
        attachmentPoint == GL_DEPTH_ATTACHMENT_EXT || attachmentPoint == GL_STENCIL_ATTACHMENT_EXT;
    return depth && target == GL_TEXTURE_3D ? GL_TEXTURE_2D_ARRAY : target;
}

} // namespace

// The internal format of whatever is attached at `attachmentPoint` of the object's framebuffer
// (0 when nothing is). Bindings are put back as they were.
GLint attachedInternalFormat(const FramebufferObject& object, GLenum attachmentPoint) {
    const FramebufferQueries gl = framebufferQueries();
    const GLenum target = attachedTextureTarget(object.textureTarget, attachmentPoint);
    // Backup: the framebuffer, texture and renderbuffer bindings this changes.
    GLint savedFramebuffer = 0;
    GLint savedTexture = 0;
    GLint savedRenderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &savedFramebuffer);
    glGetIntegerv(textureBinding(target), &savedTexture);
    glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &savedRenderbuffer);

    gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, object.framebufferId);
    GLint type = GL_NONE;
    GLint name = 0;
    gl.attachmentParameter(GL_FRAMEBUFFER_EXT, attachmentPoint,
                           GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT, &type);
    gl.attachmentParameter(GL_FRAMEBUFFER_EXT, attachmentPoint,
                           GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &name);
    GLint format = 0;
    if (type == GL_TEXTURE) {
        glBindTexture(target, static_cast<GLuint>(name));
        // A cube map's levels are asked of one face; every face has the same format.
        const GLenum levelTarget =
            target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target;
        glGetTexLevelParameteriv(levelTarget, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    } else if (type == GL_RENDERBUFFER_EXT) {
        gl.bindRenderbuffer(GL_RENDERBUFFER_EXT, static_cast<GLuint>(name));
        gl.renderbufferParameter(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_INTERNAL_FORMAT_EXT, &format);
    }

    // Restore.
    gl.bindRenderbuffer(GL_RENDERBUFFER_EXT, static_cast<GLuint>(savedRenderbuffer));
    glBindTexture(target, static_cast<GLuint>(savedTexture));
    gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(savedFramebuffer));
    return format;
}

bool hasGlExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint index = 0; index < count; ++index) {
        const auto* extension =
            reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(index)));
        if (extension != nullptr && std::strcmp(extension, name) == 0) {
            return true;
        }
    }
    return false;
}

GLenum esDepthReadType(const FramebufferObject& object) {
    GLint savedFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, object.framebufferId);
    GLint componentType = GL_NONE;
    GLint depthSize = 0;
    glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &componentType);
    glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthSize);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
    return componentType == GL_FLOAT ? GL_FLOAT
           : depthSize == 16         ? GL_UNSIGNED_SHORT
                                     : GL_UNSIGNED_INT;
}

// GL_RENDERBUFFER_SAMPLES_EXT of renderbuffer `name`, with the binding put back.
GLint renderbufferSamples(GLuint name) {
    const FramebufferQueries gl = framebufferQueries();
    GLint savedRenderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &savedRenderbuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER_EXT, name);
    GLint samples = 0;
    gl.renderbufferParameter(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &samples);
    gl.bindRenderbuffer(GL_RENDERBUFFER_EXT, static_cast<GLuint>(savedRenderbuffer));
    return samples;
}

quorlith::ContextKind classKind() {
    return FramebufferObject::currentContextKind();
}

bool classUsesCoreEntryPoints() {
    return classKind() != quorlith::ContextKind::compatibility;
}

ContextProfile classProfile() {
    switch (classKind()) {
    case quorlith::ContextKind::core:
        return ContextProfile::core;
    case quorlith::ContextKind::openGLES:
        return ContextProfile::es;
    case quorlith::ContextKind::compatibility:
        break;
    }
    return ContextProfile::compatibility;
}

std::string currentProfileName() {
    return profileName(classProfile());
}

GLenum objectReadTarget() {
    return classUsesCoreEntryPoints() || GLEW_EXT_framebuffer_blit ? GL_READ_FRAMEBUFFER_EXT
                                                                   : GL_FRAMEBUFFER_EXT;
}

void bindObjectFramebuffer(GLenum target, GLuint name) {
    framebufferQueries().bindFramebuffer(target, name);
}

GlCapabilities queryGlCapabilities(const char* windowSystem) {
    GlCapabilities gl;
    gl.profile = currentProfileName();
    gl.windowSystem = windowSystem;
    gl.version = glString(GL_VERSION);
    gl.vendor = glString(GL_VENDOR);
    gl.renderer = glString(GL_RENDERER);
    for (const Limit& limit : limits) {
        if (hasLimit(limit)) {
            GLint value = 0;
            glGetIntegerv(limit.value, &value);
            gl.limits.emplace_back(limit.name, value);
        }
    }
    return gl;
}
