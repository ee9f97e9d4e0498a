// The mode-string parse and describe() as the class had them before the parse moved into
// quorlith::Layout, frozen as test-only reference code: the new parse must write exactly what
// this one writes, for every string the tests know. Do not "fix" it: its faults are the
// behaviour callers have always had.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>

namespace frozen {

/// The members the parse writes or keeps, with the constructor's values.
struct Configuration {
    std::int32_t colorFormatClass = 3;
    GLenum textureTarget = GL_TEXTURE_RECTANGLE_ARB;
    bool hasColor = false;
    bool colorIsTexture = false;
    bool hasDepth = false;
    bool depthIsTexture = false;
    bool hasStencil = false;
    bool stencilIsTexture = false;
    GLenum colorFormat = GL_RGBA;
    GLenum colorInternalFormat = GL_RGBA;
    GLenum depthFormat = GL_DEPTH_COMPONENT;
    GLenum depthInternalFormat = GL_DEPTH_COMPONENT24;
    GLenum colorType = GL_UNSIGNED_BYTE;
    GLenum depthType = GL_UNSIGNED_BYTE;
    GLenum minFilter = GL_LINEAR;
    GLenum magFilter = GL_LINEAR;
    std::int32_t colorAttachmentCount = 1;
    bool needsPassThroughProgram = false;
    std::int32_t sampleCount = 0;
};

/// Today's parseModeString, on top of `configuration`.
void parseModeString(Configuration& configuration, const char* modeString);

/// Today's describe().
std::string describe(const Configuration& configuration);

} // namespace frozen
