// The probe (see Probe.h): building each layout of the plan, asking the GL what it made, using
// it and reading it back, and the verdicts; ProbeOutput.cpp prints them.
#include "Probe.h"

#include "Baseline.h"

#include "Console.h"
#include "Options.h"

#include "SaveFile.h"
#include "ToolContext.h"
#include "Viewer.h"

#include "OutputFiles.h"

#include <quorlith/Layout.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

void (*probeReadbackFault)(const std::string& attachment, std::vector<float>& pixels) = nullptr;

namespace {

// What every layout is cleared to. Blue is above 1 so that a float attachment that holds only
// 0..1 is caught; the rest is exact in 8 bits and in half float.
constexpr GLfloat clearColor[4] = {0.25f, 0.5f, 1.5f, 0.75f};
// A "colors" layout with float color is cleared to this instead: every channel a one- or
// two-channel float format has lies outside 0..1, the third is exact in the 5-bit mantissa of
// r11g11b10f's blue, the second below 0 (which r11g11b10f holds as 0).
constexpr GLfloat floatClearColor[4] = {2.5f, -1.5f, 768.0f, 0.75f};
constexpr GLclampd clearDepth = 0.5;
// The left half of the stencil is cleared to this, then a draw that passes only where the
// stencil equals it increments it; the right half stays 0, where the draw failed the test.
constexpr GLint stencilCleared = 1;
constexpr double stencilDrawnOver = 2.0;
// Within these a readback matches: a step of 8 bits is 0.004, one of a 16-bit depth 0.00002.
constexpr double colorTolerance = 0.01;
constexpr double depthTolerance = 0.001;

struct FormatTraits {
    bool isFloat;
    bool hasAlpha;
};

// What the internal format the GL reports holds; where the GL cannot say (a texture's format in
// OpenGL ES 3.0), what the class made; for a format not listed, what the mode asked.
FormatTraits traitsOf(GLint internalFormat, const FramebufferObject& object) {
    switch (internalFormat != 0 ? internalFormat : static_cast<GLint>(object.colorInternalFormat)) {
    case GL_RGB:
    case GL_RGB8:
        return {false, false};
    case GL_RGBA:
    case GL_RGBA8:
        return {false, true};
    case GL_RGB16F_ARB:
    case GL_RGB32F_ARB:
    case GL_FLOAT_RGB16_NV:
    case GL_FLOAT_RGB32_NV:
        return {true, false};
    case GL_RGBA16F_ARB:
    case GL_RGBA32F_ARB:
    case GL_FLOAT_RGBA16_NV:
    case GL_FLOAT_RGBA32_NV:
        return {true, true};
    default:
        return {object.layout().colorIsFloat(), object.layout().colorHasAlpha()};
    }
}

// The expected color of an attachment of `traits`: clamped where it holds only 0..1, alpha 1
// where it has none.
std::vector<double> expectedColor(const FormatTraits& traits) {
    std::vector<double> expected;
    for (int channel = 0; channel < 4; ++channel) {
        const double value = clearColor[channel];
        expected.push_back(channel == 3 && !traits.hasAlpha ? 1.0
                           : traits.isFloat                 ? value
                                                            : std::clamp(value, 0.0, 1.0));
    }
    return expected;
}

// Compares the columns [x0, x1) of `pixels` (`channels` floats each, rows of probeSize) with
// `expected`; the pixel farthest from it is the one reported.
ReadbackCheck compare(const std::string& attachment, const std::vector<double>& pixels,
                      int channels, int x0, int x1, const std::vector<double>& expected,
                      double tolerance) {
    ReadbackCheck check;
    check.attachment = attachment;
    check.expected = expected;
    double worst = -1.0;
    for (int y = 0; y < probeSize; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * probeSize + x) * channels;
            double distance = 0.0;
            for (int c = 0; c < channels; ++c) {
                const double difference = std::abs(pixels[at + c] - expected[c]);
                // A NaN is as far as it gets.
                distance = std::isnan(difference) ? INFINITY : std::max(distance, difference);
            }
            if (distance > worst) {
                worst = distance;
                check.read.assign(pixels.begin() + static_cast<std::ptrdiff_t>(at),
                                  pixels.begin() + static_cast<std::ptrdiff_t>(at + channels));
            }
        }
    }
    check.matches = worst <= tolerance;
    return check;
}

void planted(const std::string& attachment, std::vector<float>& pixels) {
    if (probeReadbackFault != nullptr) {
        probeReadbackFault(attachment, pixels);
    }
}

// The pixels as the comparison takes them, after the seam has seen them.
template <typename Value>
std::vector<double> plantedValues(const std::string& attachment, const std::vector<Value>& read) {
    std::vector<double> values(read.begin(), read.end());
    if (probeReadbackFault != nullptr) {
        // The seam sees floats; only the values it changed are taken from them, so that a
        // 32-bit integer keeps every bit.
        std::vector<float> pixels(read.begin(), read.end());
        const std::vector<float> before = pixels;
        probeReadbackFault(attachment, pixels);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!(pixels[i] == before[i])) {
                values[i] = pixels[i];
            }
        }
    }
    return values;
}

// The values an integer attachment is cleared to: in range for its bits and sign, the red
// channel of a 32-bit unsigned one above 2^31 (an id no signed read could hold).
std::vector<double> integerClearValues(const quorlith::ColorFormat& format) {
    const bool isUnsigned = format.isUnsignedInteger();
    switch (format.bitsPerChannel()) {
    case 8:
        return isUnsigned ? std::vector<double>{7, 100, 250, 3}
                          : std::vector<double>{-7, 100, -100, 3};
    case 16:
        return isUnsigned ? std::vector<double>{7, 1000, 65000, 3}
                          : std::vector<double>{-7, 1000, -30000, 3};
    default:
        return isUnsigned ? std::vector<double>{4000000000.0, 1000, 70000, 3}
                          : std::vector<double>{-2000000000.0, 1000, -70000, 3};
    }
}

// The same values as the clears take them.
struct IntegerClear {
    GLuint unsignedValue[4];
    GLint signedValue[4];
};
IntegerClear integerClearOf(const quorlith::ColorFormat& format) {
    const std::vector<double> values = integerClearValues(format);
    IntegerClear clear{};
    for (int c = 0; c < 4; ++c) {
        const double value = values[static_cast<std::size_t>(c)];
        clear.unsignedValue[c] = value < 0.0 ? 0u : static_cast<GLuint>(value);
        clear.signedValue[c] = value > 2147483647.0 ? 0 : static_cast<GLint>(value);
    }
    return clear;
}

// sRGB encoding of a linear value in 0..1, in bytes.
double srgbByte(double linear) {
    const double encoded =
        linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return std::round(encoded * 255.0);
}

// How a color attachment of a "colors" layout is read back: what it was cleared to, as its own
// kind reads it (an integer one as integers, an sRGB one as its encoded bytes, a float one
// unclamped, a normalized one at its own precision), and within what.
struct ListedColorRead {
    GLenum format;
    GLenum type;
    std::vector<double> expected;
    double tolerance;
};

// What a color attachment of a "colors" layout is cleared to, unless it is an integer one.
const GLfloat* listedClearColor(const FramebufferObject& object) {
    return object.layout().hasFloatColor() ? floatClearColor : clearColor;
}

ListedColorRead listedColorRead(const quorlith::ColorFormat& color, const GLfloat* cleared,
                                ContextProfile profile) {
    const int channels = color.channels();
    ListedColorRead read;
    read.format = GL_RGBA;
    read.type = GL_FLOAT;
    read.tolerance = colorTolerance;
    std::vector<double> values(cleared, cleared + 4);
    if (color.isInteger()) {
        read.format = GL_RGBA_INTEGER;
        read.type = color.isUnsignedInteger() ? GL_UNSIGNED_INT : GL_INT;
        read.tolerance = 0.0;
        values = integerClearValues(color);
    }
    for (int channel = 0; channel < 4; ++channel) {
        double value = values[static_cast<std::size_t>(channel)];
        if (!color.isInteger() && !color.isFloat()) {
            value = std::clamp(value, 0.0, 1.0);
        } else if (color.internalFormat == GL_R11F_G11F_B10F) {
            value = std::max(value, 0.0);
        }
        if (color.isSrgb()) {
            value = channel == 3 ? std::round(value * 255.0) : srgbByte(value);
        } else if (color.internalFormat == GL_RGB10_A2 && channel == 3) {
            // Two bits of alpha.
            value = std::round(value * 3.0) / 3.0;
        }
        // An absent channel reads as 0, an absent alpha as 1 (of the read's own kind).
        if (channel >= channels) {
            value = channel == 3 ? (color.isSrgb() ? 255.0 : 1.0) : 0.0;
        }
        read.expected.push_back(value);
    }
    if (color.isSrgb()) {
        read.type = GL_UNSIGNED_BYTE;
        read.tolerance = 1.0;
    } else if (profile == ContextProfile::es && !color.isInteger() && !color.isFloat()) {
        // OpenGL ES reads normalized color as bytes only: within the same tolerance, in bytes.
        read.type = GL_UNSIGNED_BYTE;
        read.tolerance = colorTolerance * 255.0;
        for (double& value : read.expected) {
            value = std::round(value * 255.0);
        }
    }
    return read;
}

// A full-viewport draw for the stencil test, with color writes off: fixed-function, or
// `throughProgram` a program of its own (made once), as a core context and OpenGL ES draw.
void drawFullViewport(bool throughProgram, ContextProfile profile) {
    if (!throughProgram) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
        return;
    }
    static GLuint program = 0;
    static GLuint vertexArray = 0;
    if (program == 0) {
        // One triangle that covers the viewport, from the vertex number alone; GLSL 1.30 where
        // the GL is a forward-compatible 3.0 or newer without 3.3, GLSL ES 3.00 in OpenGL ES
        // (whose fragment shaders name a precision).
        const std::string version = profile == ContextProfile::es ? "#version 300 es\n"
                                    : GLEW_VERSION_3_3            ? "#version 330 core\n"
                                                                  : "#version 130\n";
        const std::string precision =
            profile == ContextProfile::es ? "precision mediump float;\n" : "";
        const std::string vertexText =
            version + "void main() {\n"
                      "    gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1),\n"
                      "                       float((gl_VertexID >> 1) * 4 - 1), 0.0, 1.0);\n"
                      "}\n";
        const std::string fragmentText = version + precision +
                                         "out vec4 color;\n"
                                         "void main() { color = vec4(1.0); }\n";
        const char* vertexSource = vertexText.c_str();
        const char* fragmentSource = fragmentText.c_str();
        program = glCreateProgram();
        for (const auto& [type, source] :
             {std::pair{GL_VERTEX_SHADER, vertexSource}, {GL_FRAGMENT_SHADER, fragmentSource}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        glGenVertexArrays(1, &vertexArray);
    }
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Whether depth and stencil can be read back at all: OpenGL ES reads them only by extension.
bool readsDepth(ContextProfile profile) {
    return profile != ContextProfile::es || hasGlExtension("GL_NV_read_depth");
}
bool readsStencil(ContextProfile profile) {
    return profile != ContextProfile::es || hasGlExtension("GL_NV_read_stencil");
}

// Makes the bound framebuffer draw into no color buffer: OpenGL ES has glDrawBuffers only.
void drawIntoNoColorBuffer(ContextProfile profile) {
    if (profile == ContextProfile::es) {
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
    } else {
        glDrawBuffer(GL_NONE);
    }
}

// The depth clear value: OpenGL ES has the single-precision call only.
void setClearDepth(ContextProfile profile, GLclampd depth) {
    if (profile == ContextProfile::es) {
        glClearDepthf(static_cast<GLfloat>(depth));
    } else {
        glClearDepth(depth);
    }
}

// Normalized color as OpenGL ES reads it: bytes, which the comparison takes as 0..1.
std::vector<float> normalizedBytes(const std::vector<GLubyte>& bytes) {
    std::vector<float> values(bytes.size());
    std::transform(bytes.begin(), bytes.end(), values.begin(),
                   [](GLubyte byte) { return static_cast<float>(byte) / 255.0f; });
    return values;
}

// Color attachment `index` whole, as floats per channel of RGBA. A desktop GL converts any
// attachment that is not integer to floats itself; OpenGL ES reads normalized color as bytes
// only, float color as floats.
std::vector<float> readColorAsFloats(const FramebufferObject& object, int index, bool isFloat,
                                     ContextProfile profile, std::size_t pixelCount) {
    if (profile == ContextProfile::es && !isFloat) {
        std::vector<GLubyte> bytes(pixelCount * 4, 0);
        object.readColorAttachment(index, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return normalizedBytes(bytes);
    }
    std::vector<float> pixels(pixelCount * 4, NAN);
    object.readColorAttachment(index, GL_RGBA, GL_FLOAT, pixels.data());
    return pixels;
}

// The depth attachment whole, read as `type` (an unsigned integer of the full range) and scaled
// to 0..1.
template <typename Value>
std::vector<float> readNormalizedDepth(const FramebufferObject& object, GLenum type,
                                       std::size_t pixelCount) {
    std::vector<Value> values(pixelCount, 0);
    object.readDepthAttachment(type, values.data());
    const double full = static_cast<double>(std::numeric_limits<Value>::max());
    std::vector<float> pixels(pixelCount);
    std::transform(values.begin(), values.end(), pixels.begin(),
                   [full](Value value) { return static_cast<float>(value / full); });
    return pixels;
}

// The depth attachment whole, as floats in 0..1. OpenGL ES reads depth (by NV_read_depth) only
// in the type that holds it exactly: unsigned integers of the full range for normalized depth.
std::vector<float> readDepthAsFloats(const FramebufferObject& object, ContextProfile profile,
                                     std::size_t pixelCount) {
    const GLenum type = profile == ContextProfile::es ? esDepthReadType(object) : GL_FLOAT;
    if (type == GL_UNSIGNED_INT) {
        return readNormalizedDepth<GLuint>(object, type, pixelCount);
    }
    if (type == GL_UNSIGNED_SHORT) {
        return readNormalizedDepth<GLushort>(object, type, pixelCount);
    }
    std::vector<float> pixels(pixelCount, NAN);
    object.readDepthAttachment(GL_FLOAT, pixels.data());
    return pixels;
}

// Clears every attachment to the known values, writes the stencil through a stencil-tested
// draw, resolves, and reads every attachment back.
std::vector<ReadbackCheck> useAndReadBack(FramebufferObject& object, GLint colorInternalFormat,
                                          ContextProfile profile) {
    const bool core = profile != ContextProfile::compatibility;
    const bool hasStencil = object.hasStencil && object.hasDepth;
    object.beginRendering(false);
    // Set up: every color attachment drawn (the default is the first one only), every mask
    // open.
    const int colorCount = object.hasColor ? object.colorAttachmentCount : 0;
    std::vector<GLenum> drawBuffers;
    for (int index = 0; index < colorCount; ++index) {
        drawBuffers.push_back(FramebufferObject::colorAttachmentEnum(index));
    }
    if (drawBuffers.empty()) {
        drawIntoNoColorBuffer(profile);
    } else if (glDrawBuffers != nullptr) {
        glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    const GLfloat* cleared = object.colorsListed ? listedClearColor(object) : clearColor;
    glClearColor(cleared[0], cleared[1], cleared[2], cleared[3]);
    setClearDepth(profile, clearDepth);
    glClearStencil(0);
    // glClear leaves an integer attachment undefined: such a layout's colors are cleared one
    // attachment at a time, each with a value of its own kind, after the stencil draw.
    const bool integerColor = colorCount > 0 && object.layout().hasIntegerColor();
    glClear((integerColor ? 0 : GL_COLOR_BUFFER_BIT) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (hasStencil) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, probeSize / 2, probeSize);
        glClearStencil(stencilCleared);
        glClear(GL_STENCIL_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);

        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, stencilCleared, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        // A draw whose float output meets an integer draw buffer is undefined (llvmpipe drops
        // it, stencil and all): the stencil draw selects no color buffer then, and goes through
        // the program where there is one, as Mesa refuses a fixed-function draw into a
        // framebuffer with integer color even so (GL_INVALID_OPERATION).
        if (integerColor) {
            drawIntoNoColorBuffer(profile);
        }
        if (!integerColor || core || GLEW_VERSION_3_0) {
            drawFullViewport(core || integerColor, profile);
        } else {
            // Before 3.0 there is no program of GLSL 1.30 to draw with: the left half is
            // cleared to what the draw would have made it, so the stencil is still read back.
            glEnable(GL_SCISSOR_TEST);
            glClearStencil(static_cast<GLint>(stencilDrawnOver));
            glClear(GL_STENCIL_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
        if (integerColor && glDrawBuffers != nullptr) {
            glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
        }
        // Restore what the next layout expects.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_STENCIL_TEST);
        glClearStencil(0);
    }
    // Without glClearBuffer (a GL before 3.0), EXT_texture_integer's integer clear color clears
    // an integer attachment through glClear, one draw buffer at a time.
    const bool clearBuffer =
        glClearBufferuiv != nullptr && glClearBufferiv != nullptr && glClearBufferfv != nullptr;
    const bool integerClearColor = glClearColorIuiEXT != nullptr && glClearColorIiEXT != nullptr;
    if (integerColor && !clearBuffer && integerClearColor) {
        for (int index = 0; index < colorCount; ++index) {
            const quorlith::ColorFormat& color = object.colorAttachmentFormats[index];
            const IntegerClear value = integerClearOf(color);
            glDrawBuffer(FramebufferObject::colorAttachmentEnum(index));
            if (color.isUnsignedInteger()) {
                glClearColorIuiEXT(value.unsignedValue[0], value.unsignedValue[1],
                                   value.unsignedValue[2], value.unsignedValue[3]);
            } else if (color.isInteger()) {
                glClearColorIiEXT(value.signedValue[0], value.signedValue[1], value.signedValue[2],
                                  value.signedValue[3]);
            } else {
                // The integer clear colors may share the float one's storage (Mesa's do).
                glClearColor(cleared[0], cleared[1], cleared[2], cleared[3]);
            }
            glClear(GL_COLOR_BUFFER_BIT);
        }
        if (glDrawBuffers != nullptr) {
            glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
        }
    }
    object.endRendering(false);
    if (integerColor && clearBuffer) {
        for (int index = 0; index < colorCount; ++index) {
            const quorlith::ColorFormat& color = object.colorAttachmentFormats[index];
            const IntegerClear value = integerClearOf(color);
            if (color.isUnsignedInteger()) {
                object.clearColorAttachment(index, value.unsignedValue);
            } else if (color.isInteger()) {
                object.clearColorAttachment(index, value.signedValue);
            } else {
                object.clearColorAttachment(index, cleared);
            }
        }
    }

    std::vector<ReadbackCheck> checks;
    const std::size_t pixelCount = static_cast<std::size_t>(probeSize) * probeSize;
    const FormatTraits traits = traitsOf(colorInternalFormat, object);
    for (int index = 0; index < colorCount; ++index) {
        const std::string name = "color " + std::to_string(index);
        if (object.colorsListed) {
            // Each attachment as its own kind, the halves of a region read each: the class's
            // region reads and whole reads agree.
            const ListedColorRead read =
                listedColorRead(object.colorAttachmentFormats[index], cleared, profile);
            std::vector<double> values;
            if (read.type == GL_FLOAT) {
                std::vector<float> pixels(pixelCount * 4, NAN);
                object.readColorAttachment(index, 0, 0, probeSize / 2, probeSize, read.format,
                                           read.type, pixels.data());
                std::vector<float> right(pixelCount * 2, NAN);
                object.readColorAttachment(index, probeSize / 2, 0, probeSize / 2, probeSize,
                                           read.format, read.type, right.data());
                // Side by side again, rows of probeSize.
                std::vector<float> whole(pixelCount * 4, NAN);
                for (int y = 0; y < probeSize; ++y) {
                    const std::size_t half = static_cast<std::size_t>(probeSize / 2) * 4;
                    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * half), half,
                                whole.begin() + static_cast<std::ptrdiff_t>(y * half * 2));
                    std::copy_n(right.begin() + static_cast<std::ptrdiff_t>(y * half), half,
                                whole.begin() + static_cast<std::ptrdiff_t>(y * half * 2 + half));
                }
                values = plantedValues(name, whole);
            } else if (read.type == GL_UNSIGNED_BYTE) {
                std::vector<GLubyte> pixels(pixelCount * 4, 0);
                object.readColorAttachment(index, read.format, read.type, pixels.data());
                values = plantedValues(name, pixels);
            } else if (read.type == GL_UNSIGNED_INT) {
                std::vector<GLuint> pixels(pixelCount * 4, 0xDEADBEEFu);
                object.readColorAttachment(index, read.format, read.type, pixels.data());
                values = plantedValues(name, pixels);
            } else {
                std::vector<GLint> pixels(pixelCount * 4, -0x21524111);
                object.readColorAttachment(index, read.format, read.type, pixels.data());
                values = plantedValues(name, pixels);
            }
            checks.push_back(compare(name, values, 4, 0, probeSize, read.expected, read.tolerance));
            continue;
        }
        std::vector<float> pixels =
            readColorAsFloats(object, index, traits.isFloat, profile, pixelCount);
        planted(name, pixels);
        checks.push_back(compare(name, std::vector<double>(pixels.begin(), pixels.end()), 4, 0,
                                 probeSize, expectedColor(traits), colorTolerance));
    }
    if (object.hasDepth && readsDepth(profile)) {
        std::vector<float> pixels = readDepthAsFloats(object, profile, pixelCount);
        planted("depth", pixels);
        checks.push_back(compare("depth", std::vector<double>(pixels.begin(), pixels.end()), 1, 0,
                                 probeSize, {clearDepth}, depthTolerance));
    }
    if (hasStencil && readsStencil(profile)) {
        std::vector<GLubyte> values(pixelCount, 0xFF);
        bindObjectFramebuffer(objectReadTarget(), object.framebufferId);
        if (!object.hasColor) {
            glReadBuffer(GL_NONE);
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, probeSize, probeSize, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, values.data());
        bindObjectFramebuffer(objectReadTarget(), 0);
        const std::vector<double> pixels = plantedValues("stencil", values);
        checks.push_back(
            compare("stencil left", pixels, 1, 0, probeSize / 2, {stencilDrawnOver}, 0.0));
        checks.push_back(compare("stencil right", pixels, 1, probeSize / 2, probeSize, {0.0}, 0.0));
    }
    return checks;
}

// The layers setRenderLayer addresses at `level` of a layered layout.
int layersAt(const FramebufferObject& object, int level) {
    switch (object.textureTarget) {
    case GL_TEXTURE_CUBE_MAP:
        return 6;
    case GL_TEXTURE_2D_ARRAY:
        return object.layerCount;
    case GL_TEXTURE_CUBE_MAP_ARRAY:
        return 6 * object.layerCount;
    case GL_TEXTURE_3D:
        return std::max(1, object.layerCount >> level);
    default:
        return 1;
    }
}

bool isLayeredTarget(GLenum target) {
    return target == GL_TEXTURE_CUBE_MAP || target == GL_TEXTURE_2D_ARRAY ||
           target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP_ARRAY;
}

// A red for each layer of each level, distinct in 8 bits and below 1; the depth is the same.
double layerLevelValue(int layer, int level) {
    return (1.0 + layer + 16.0 * level) / 64.0;
}

// The worst pixel of a w x h read against `expected`, as compare() reports it.
ReadbackCheck compareAll(const std::string& attachment, const std::vector<float>& pixels,
                         int channels, const std::vector<double>& expected, double tolerance) {
    ReadbackCheck check;
    check.attachment = attachment;
    check.expected = expected;
    double worst = -1.0;
    for (std::size_t at = 0; at + static_cast<std::size_t>(channels) <= pixels.size();
         at += static_cast<std::size_t>(channels)) {
        double distance = 0.0;
        for (int c = 0; c < channels; ++c) {
            const double difference = std::abs(pixels[at + c] - expected[c]);
            distance = std::isnan(difference) ? INFINITY : std::max(distance, difference);
        }
        if (distance > worst) {
            worst = distance;
            check.read.assign(pixels.begin() + static_cast<std::ptrdiff_t>(at),
                              pixels.begin() + static_cast<std::ptrdiff_t>(at + channels));
        }
    }
    check.matches = worst <= tolerance;
    return check;
}

// Every layer of every level of a layered layout drawn on its own (a clear to its value), then
// each read back on its own: a layer drawn into another's place, a neighbour cleared with it, a
// face out of order or a level of the wrong size shows as a wrong value. The depth is checked
// where it is a texture; a depth renderbuffer is one image that every layer shares.
std::vector<ReadbackCheck> layersAndLevelsReadBack(FramebufferObject& object,
                                                   GLint colorInternalFormat,
                                                   ContextProfile profile) {
    const bool colorIsFloat = traitsOf(colorInternalFormat, object).isFloat;
    // Layer 0 exists at every level: chosen first, the level is never refused for a 3D slice
    // that its level does not have.
    for (int level = 0; level < object.levelCount; ++level) {
        object.setRenderLayer(0);
        object.setRenderLevel(level);
        for (int layer = 0; layer < layersAt(object, level); ++layer) {
            object.setRenderLayer(layer);
            object.beginRendering(false);
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
            const auto value = static_cast<GLfloat>(layerLevelValue(layer, level));
            glClearColor(value, 0.0f, 0.0f, 1.0f);
            setClearDepth(profile, value);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            object.endRendering(false);
        }
    }
    std::vector<ReadbackCheck> checks;
    for (int level = 0; level < object.levelCount; ++level) {
        object.setRenderLayer(0);
        object.setRenderLevel(level);
        const std::size_t pixelCount =
            static_cast<std::size_t>(object.levelWidth(level)) * object.levelHeight(level);
        for (int layer = 0; layer < layersAt(object, level); ++layer) {
            object.setRenderLayer(layer);
            const std::string where =
                " layer " + std::to_string(layer) + " level " + std::to_string(level);
            const double value = layerLevelValue(layer, level);
            std::vector<float> pixels =
                readColorAsFloats(object, 0, colorIsFloat, profile, pixelCount);
            planted("color 0" + where, pixels);
            checks.push_back(
                compareAll("color 0" + where, pixels, 4, {value, 0.0, 0.0, 1.0}, colorTolerance));
            if (object.hasDepth && object.depthIsTexture && readsDepth(profile)) {
                std::vector<float> depth = readDepthAsFloats(object, profile, pixelCount);
                planted("depth" + where, depth);
                checks.push_back(compareAll("depth" + where, depth, 1, {value}, depthTolerance));
            }
        }
    }
    object.setRenderLayer(0);
    object.setRenderLevel(0);
    return checks;
}

bool lineStarts(const std::string& line, const char* start) {
    return line.rfind(start, 0) == 0;
}

// The extension each of the class's missing-extension lines names, as the line names it.
struct MissingExtensionMessage {
    quorlith::Message message;
    const char* extension;
};
constexpr MissingExtensionMessage missingExtensionMessages[] = {
    {quorlith::Message::missingFramebufferObject, "GL_EXT_framebuffer_object"},
    {quorlith::Message::missingPackedDepthStencil, "GL_EXT_packed_depth_stencil"},
    {quorlith::Message::missingMultiDrawArrays, "GLEW_EXT_multi_draw_arrays"},
    {quorlith::Message::missingTextureRectangle, "GL_ARB_texture_rectangle"},
    {quorlith::Message::missingFragmentProgram, "GL_ARB_fragment_program"},
    {quorlith::Message::missingFramebufferMultisample, "GL_EXT_framebuffer_multisample"},
    {quorlith::Message::missingFramebufferBlit, "GL_EXT_framebuffer_blit"},
    {quorlith::Message::missingCoreFramebuffer, "GL_ARB_framebuffer_object"},
    {quorlith::Message::missingColorBufferFloat, "GL_EXT_color_buffer_float"},
    {quorlith::Message::missingColorBufferHalfFloat, "GL_EXT_color_buffer_half_float"},
    {quorlith::Message::missingCubeMapArray, "GL_OES_texture_cube_map_array"},
    {quorlith::Message::missingDesktopCubeMapArray, "GL_ARB_texture_cube_map_array"},
};

// The extension a message of the class says is missing, or null for any other message.
const char* missingExtensionOf(quorlith::Message message) {
    for (const MissingExtensionMessage& entry : missingExtensionMessages) {
        if (entry.message == message) {
            return entry.extension;
        }
    }
    return nullptr;
}

// What the layout needs that the GL lacks: the extensions the class named as missing, in the
// order it printed them, and in a compatibility context the ones its extension path relies on
// for this layout.
std::vector<std::string> missingExtensions(const quorlith::Layout& asked,
                                           const std::vector<quorlith::Message>& messages,
                                           ContextProfile profile) {
    std::vector<std::string> missing;
    const auto add = [&missing](const std::string& name) {
        if (std::find(missing.begin(), missing.end(), name) == missing.end()) {
            missing.push_back(name);
        }
    };
    for (const quorlith::Message message : messages) {
        if (const char* extension = missingExtensionOf(message); extension != nullptr) {
            add(extension);
        }
    }
    if (profile != ContextProfile::compatibility) {
        return missing;
    }
    // r11g11b10f is float color of its own extension.
    bool oneOrTwoChannels = false;
    bool textureFloat = false;
    bool packedFloat = false;
    for (int index = 0; index < asked.colorCount(); ++index) {
        const quorlith::ColorFormat& color = asked.colors[index];
        oneOrTwoChannels = oneOrTwoChannels || color.channels() < 3;
        const bool packed = color.internalFormat == GL_R11F_G11F_B10F;
        textureFloat = textureFloat || (color.isFloat() && !packed);
        packedFloat = packedFloat || packed;
    }
    const bool anyTexture = (asked.hasColor && asked.firstColor().isTexture) ||
                            (asked.hasDepth && asked.depthIsTexture);
    const struct {
        bool needed;
        GLboolean present;
        const char* name;
    } needs[] = {
        {true, GLEW_EXT_framebuffer_object, "GL_EXT_framebuffer_object"},
        {asked.hasColor && textureFloat, GLEW_ARB_texture_float, "GL_ARB_texture_float"},
        {asked.hasColor && packedFloat, GLEW_EXT_packed_float, "GL_EXT_packed_float"},
        {asked.hasColor && asked.hasIntegerColor(), GLEW_EXT_texture_integer,
         "GL_EXT_texture_integer"},
        {asked.hasColor && asked.hasSrgbColor(), GLEW_EXT_texture_sRGB, "GL_EXT_texture_sRGB"},
        {asked.hasColor && oneOrTwoChannels, GLEW_ARB_texture_rg, "GL_ARB_texture_rg"},
        {asked.hasDepth && asked.depthIsFloat(), GLEW_ARB_depth_buffer_float,
         "GL_ARB_depth_buffer_float"},
        {asked.hasDepth && asked.depthIsTexture && asked.compareFunction != GL_NONE,
         GLEW_ARB_shadow, "GL_ARB_shadow"},
        {asked.hasStencil, GLEW_EXT_packed_depth_stencil, "GL_EXT_packed_depth_stencil"},
        {asked.sampleCount != 0, GLEW_EXT_framebuffer_multisample,
         "GL_EXT_framebuffer_multisample"},
        {asked.sampleCount != 0, GLEW_EXT_framebuffer_blit, "GL_EXT_framebuffer_blit"},
        {anyTexture && asked.textureTarget == GL_TEXTURE_RECTANGLE_ARB, GLEW_ARB_texture_rectangle,
         "GL_ARB_texture_rectangle"},
    };
    for (const auto& need : needs) {
        if (need.needed && !need.present) {
            add(need.name);
        }
    }
    return missing;
}

GLint limitOf(const GlCapabilities& gl, const std::string& name) {
    for (const auto& [limit, value] : gl.limits) {
        if (limit == name) {
            return value;
        }
    }
    return 0;
}

} // namespace

Verdict verdictOf(const ProbeRecord& record) {
    const bool readsBack = std::all_of(record.readback.begin(), record.readback.end(),
                                       [](const ReadbackCheck& check) { return check.matches; });
    // The class saying an extension is missing means it built something else than asked (or
    // nothing). An extension only the probe found missing decides unless the GL made the
    // layout work all the same: the row says what the GL made.
    const bool classNamedOne = record.classNamedMissing;
    const bool works = record.made.complete() && readsBack;
    if (!record.missingExtensions.empty() && (classNamedOne || !works)) {
        return Verdict::unsupported;
    }
    if (!record.made.complete()) {
        return Verdict::incomplete;
    }
    if (!readsBack) {
        return Verdict::wrong;
    }
    const bool adjusted =
        std::any_of(record.made.lines.begin(), record.made.lines.end(), [](const std::string& l) {
            return lineStarts(l, "WARNING: ") || l.find("ERROR") != std::string::npos;
        });
    return adjusted ? Verdict::adjusted : Verdict::working;
}

ProbeRecord probeLayout(const PlannedLayout& layout, ContextProfile profile) {
    ProbeRecord record;
    record.cells = layout.cells;
    record.made.mode = layout.mode;
    // A fresh object per layout: nothing carries over from the one before.
    record.made.fresh = true;
    const quorlith::Layout asked = quorlith::parseLayout(layout.mode);
    auto object = std::make_unique<FramebufferObject>(layout.mode.c_str());
    recordBuild(record.made, [&object] { object->initialize(probeSize, probeSize); });
    recordWhatWasMade(*object, record.made);
    // A layout OpenGL ES refuses (target=rect) builds nothing, whatever its string reads as.
    const bool refused = profile == ContextProfile::es && !object->initialized;
    record.builtAs = refused ? "" : object->describe();
    record.fallbackKept = object->initialized && asked.hasColor && asked.firstColor().isTexture &&
                          asked.colorIsFloat() &&
                          object->colorInternalFormat != asked.firstColor().internalFormat;
    const std::vector<quorlith::Message>& messages = object->latestBuildMessages();
    record.missingExtensions = missingExtensions(asked, messages, profile);
    record.classNamedMissing =
        std::any_of(messages.begin(), messages.end(), [](quorlith::Message message) {
            return missingExtensionOf(message) != nullptr;
        });
    if (object->initialized && object->isComplete()) {
        record.readback =
            isLayeredTarget(object->textureTarget)
                ? layersAndLevelsReadBack(*object, record.made.colorInternalFormat, profile)
                : useAndReadBack(*object, record.made.colorInternalFormat, profile);
    }
    record.verdict = verdictOf(record);
    // Nothing the probe did may show up as the next layout's GL error.
    while (glGetError() != GL_NO_ERROR) {
    }
    return record;
}

Probe runProbePlan(const char* windowSystem) {
    Probe probe;
    probe.gl = queryGlCapabilities(windowSystem);
    // The class's own decision: a forward-compatible context has no fixed-function drawing,
    // OpenGL ES its own rules.
    const ContextProfile profile = classProfile();
    ProbeLimits limits;
    limits.maxDrawBuffers = limitOf(probe.gl, "GL_MAX_DRAW_BUFFERS");
    limits.maxSamples = limitOf(probe.gl, "GL_MAX_SAMPLES_EXT");
    limits.hasTargetKey = modeStringHasTargetKey();
    limits.hasLayeredTargets = modeStringHasLayeredTargets();
    limits.hasRectangleTextures = profile != ContextProfile::es;
    const std::vector<PlannedLayout> plan = probePlan(limits);
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t index = 0; index < plan.size(); ++index) {
        std::fprintf(stderr, "[%zu/%zu] %s\n", index + 1, plan.size(), plan[index].mode.c_str());
        probe.layouts.push_back(probeLayout(plan[index], profile));
        probe.layouts.back().made.index = static_cast<int>(index);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    probe.seconds = elapsed.count();
    return probe;
}

namespace {

// What the probe prints after its table: there, after a blank line; beside --json's document,
// which standard output then holds alone, on standard error.
void printAfterTheTable(bool json, const std::string& text) {
    if (json) {
        std::fprintf(stderr, "%s", text.c_str());
    } else {
        printLine("\n%s", text.c_str());
    }
}

// The lowest of the exit statuses that apply, 0 when none does.
int lowestStatus(std::initializer_list<int> statuses) {
    int lowest = 0;
    for (const int status : statuses) {
        if (status != 0 && (lowest == 0 || status < lowest)) {
            lowest = status;
        }
    }
    return lowest;
}

} // namespace

int runProbe(const char* directory, const char* windowSystem, const ProbeOutput& output) {
    // Refused before the run: a baseline that is no probe's (a usage error, found before the
    // directory is made), and, as the tour refuses it, a directory that cannot take the files.
    std::string error;
    std::optional<BaselineVerdicts> baseline;
    if (output.baselineFile != nullptr) {
        baseline = loadBaseline(output.baselineFile, error);
        if (!baseline) {
            std::fprintf(stderr, "quorlith: --baseline %s is no probe.json: %s\n",
                         printable(output.baselineFile).c_str(), error.c_str());
            return usageExitCode;
        }
    }
    const std::unique_ptr<quorlith::OutputDirectory> root =
        quorlith::OutputDirectory::open(directory, error);
    if (root == nullptr) {
        std::fprintf(stderr, "quorlith: cannot write the probe into %s: %s\n",
                     printable(directory).c_str(), error.c_str());
        return probeFilesLostExitCode;
    }
    quorlith::removeTemporaryFileOnSignal();
    const Probe probe = runProbePlan(windowSystem);
    const std::string json = probeJson(probe);
    printLine("%s", output.json ? json.c_str() : probeTable(probe).c_str());
    bool worse = false;
    if (baseline) {
        const BaselineComparison comparison = compareWithBaseline(*baseline, probe);
        printAfterTheTable(output.json,
                           comparisonText(comparison, printable(output.baselineFile), *baseline));
        worse = comparison.anyWorse();
    }
    // Each file is tried, whatever happened to the other; only those written are named.
    std::vector<std::string> written;
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"probe.json", json},
                                     {"probe.md", probeMarkdown(probe)}}) {
        if (saveFile(*root, name, quorlith::textContents(text))) {
            written.push_back(printable(root->pathOf(name)));
        }
    }
    if (!written.empty()) {
        const std::string paths = written.size() == 2 ? written[0] + ", " + written[1] : written[0];
        printAfterTheTable(output.json, "probe: " + paths + "\n");
    }
    // The table and the files' paths are part of what the probe makes.
    const bool wrong =
        std::any_of(probe.layouts.begin(), probe.layouts.end(),
                    [](const ProbeRecord& record) { return record.verdict == Verdict::wrong; });
    const bool lost = written.size() != 2 || printedOutputExitCode() != 0;
    return lowestStatus({lost ? probeFilesLostExitCode : 0, wrong ? probeWrongExitCode : 0,
                         worse ? probeWorseExitCode : 0});
}
