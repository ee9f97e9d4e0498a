// Driver queries for the real-GL tests (see RealGlQueries.h).
#include "RealGlQueries.h"

namespace realgl {

namespace {

// Backup and restore of the framebuffer binding around a query of another framebuffer.
class FramebufferBindingScope {
  public:
    // The initializer reads the current binding before the body replaces it; the destructor needs
    // that earlier name.
    explicit FramebufferBindingScope(GLuint name)
        : previous(static_cast<GLuint>(integerState(GL_FRAMEBUFFER_BINDING_EXT))) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    }
    ~FramebufferBindingScope() { glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, previous); }
    // A copy would rebind the previous framebuffer a second time, at the end of its own lifetime.
    FramebufferBindingScope(const FramebufferBindingScope&) = delete;
    FramebufferBindingScope& operator=(const FramebufferBindingScope&) = delete;

  private:
    GLuint previous;
};

} // namespace

// The result stays -1 if the GL rejects the query, because a failed query writes nothing.
GLint textureLevelParameter(GLuint name, GLenum parameter) {
    GLint value = -1;
    // The attribute stack holds the texture bindings, so the pop undoes the bind below.
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, name);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE_ARB, 0, parameter, &value);
    glPopAttrib();
    return value;
}

// The bind and the query share `target`, so it must suit both: a cube map face can be queried but
// not bound.
GLint textureLevelParameter(GLenum target, GLuint name, GLint level, GLenum parameter) {
    GLint value = -1;
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(target, name);
    glGetTexLevelParameteriv(target, level, parameter, &value);
    glPopAttrib();
    return value;
}

GLint textureParameter(GLuint name, GLenum parameter) {
    GLint value = -1;
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, name);
    glGetTexParameteriv(GL_TEXTURE_RECTANGLE_ARB, parameter, &value);
    glPopAttrib();
    return value;
}

GLint renderbufferParameter(GLuint name, GLenum parameter) {
    GLint value = -1;
    // The attribute stack does not cover renderbuffer bindings, so this one is saved by hand.
    const GLuint previous = static_cast<GLuint>(integerState(GL_RENDERBUFFER_BINDING_EXT));
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, name);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, parameter, &value);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, previous);
    return value;
}

GLenum framebufferStatus(GLuint name) {
    const FramebufferBindingScope scope(name);
    // The status is evaluated before `scope` is destroyed and rebinds the previous framebuffer.
    return glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
}

GLint attachmentParameter(GLuint name, GLenum attachment, GLenum parameter) {
    const FramebufferBindingScope scope(name);
    GLint value = -1;
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, attachment, parameter, &value);
    return value;
}

// Pass only names with one value: GL_VIEWPORT, for example, would write four integers into the
// space of one.
GLint integerState(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

std::array<GLint, 4> viewport() {
    std::array<GLint, 4> value{};
    glGetIntegerv(GL_VIEWPORT, value.data());
    return value;
}

} // namespace realgl
