// The parse and describe() of FramebufferObject before the parse moved into quorlith::Layout,
// frozen (see FrozenModeString.h): copied whole, the members turned into a Configuration's.
#include "FrozenModeString.h"

#include <cstring>
#include <string>

namespace frozen {
namespace {

struct ColorFormatClass {
    GLenum format;
    GLenum internalFormat;
    GLenum type;
    GLenum filter;
};

constexpr ColorFormatClass colorFormatClasses[6] = {
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, GL_LINEAR},
    {GL_RGB, GL_RGB16F_ARB, GL_HALF_FLOAT_ARB, GL_LINEAR},
    {GL_RGB, GL_RGB32F_ARB, GL_FLOAT, GL_NEAREST},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR},
    {GL_RGBA, GL_RGBA16F_ARB, GL_HALF_FLOAT_ARB, GL_LINEAR},
    {GL_RGBA, GL_RGBA32F_ARB, GL_FLOAT, GL_NEAREST},
};

constexpr int halfFloatOffset = 1;
constexpr int fullFloatOffset = 2;
constexpr int rgbaClassBase = 3;

bool contains(const char* value, const char* text) {
    return std::strstr(value, text) != nullptr;
}

// Attachment counts as they are searched for in a color value. The two-digit counts come first so
// that "12x" is not read as "2x"; there is no pattern for 1.
struct CountPattern {
    const char* text;
    int count;
};
constexpr CountPattern countPatterns[] = {
    {"10x", 10}, {"11x", 11}, {"12x", 12}, {"13x", 13}, {"14x", 14},
    {"15x", 15}, {"16x", 16}, {"2x", 2},   {"3x", 3},   {"4x", 4},
    {"5x", 5},   {"6x", 6},   {"7x", 7},   {"8x", 8},   {"9x", 9},
};

// The values of the "target" key.
struct TargetName {
    const char* value;
    GLenum target;
};
constexpr TargetName targetNames[] = {
    {"rect", GL_TEXTURE_RECTANGLE_ARB},
    {"2d", GL_TEXTURE_2D},
};

void parseColorToken(Configuration& c, const char* value, bool withAlpha) {
    // The value is searched, not split: "16" and "32" are looked for anywhere, and the later
    // test wins, so a value holding both gives full float.
    const int plainClass = withAlpha ? rgbaClassBase : 0;
    int formatClass = plainClass;
    if (contains(value, "16")) {
        formatClass = plainClass + halfFloatOffset;
    }
    if (contains(value, "32")) {
        formatClass = plainClass + fullFloatOffset;
    }
    const ColorFormatClass& formats = colorFormatClasses[formatClass];
    c.colorFormatClass = formatClass;
    c.colorFormat = formats.format;
    c.colorInternalFormat = formats.internalFormat;
    c.colorType = formats.type;
    c.minFilter = formats.filter;
    c.magFilter = formats.filter;
    c.hasColor = true;
    c.colorIsTexture = contains(value, "t");
    if (formatClass != plainClass) {
        c.needsPassThroughProgram = true;
    }
    for (const CountPattern& pattern : countPatterns) {
        if (contains(value, pattern.text)) {
            c.colorAttachmentCount = pattern.count;
            break;
        }
    }
}

void parseDepthToken(Configuration& c, const char* value) {
    c.hasDepth = true;
    c.depthFormat = GL_DEPTH_COMPONENT;
    c.depthType = GL_UNSIGNED_BYTE;
    c.depthIsTexture = contains(value, "t");
    c.depthInternalFormat = GL_DEPTH_COMPONENT24;
    if (contains(value, "16")) {
        c.depthInternalFormat = GL_DEPTH_COMPONENT16;
    }
    if (contains(value, "24")) {
        c.depthInternalFormat = GL_DEPTH_COMPONENT24;
    }
    if (contains(value, "32")) {
        c.depthInternalFormat = GL_DEPTH_COMPONENT32;
    }
}

void parseTargetToken(Configuration& c, const char* value) {
    // Whole values only; another value is skipped like an unknown key, leaving the default.
    for (const TargetName& target : targetNames) {
        if (std::strcmp(value, target.value) == 0) {
            c.textureTarget = target.target;
        }
    }
}

void parseSamplesToken(Configuration& c, const char* value) {
    // Leading decimal digits only. A count too large for the member is clamped, not wrapped:
    // initialize lowers it to what the GL offers anyway.
    std::int32_t count = 0;
    for (const char* digit = value; *digit >= '0' && *digit <= '9'; ++digit) {
        const std::int32_t next = *digit - '0';
        count = count > (0x7FFFFFFF - next) / 10 ? 0x7FFFFFFF : count * 10 + next;
    }
    c.sampleCount = count >= 2 ? count : 0;
}

} // namespace

void parseModeString(Configuration& c, const char* modeString) {
    if (modeString == nullptr || *modeString == '\0') {
        return;
    }
    c.hasColor = false;
    c.hasDepth = false;
    c.hasStencil = false;
    c.needsPassThroughProgram = false;
    c.sampleCount = 0;
    c.textureTarget = GL_TEXTURE_RECTANGLE_ARB;

    // Tokens are separated by runs of spaces only; a tab belongs to its token.
    const std::string text(modeString);
    std::string::size_type start = text.find_first_not_of(' ');
    while (start != std::string::npos) {
        const std::string::size_type end = text.find(' ', start);
        const std::string token = text.substr(start, end - start);
        const std::string::size_type equals = token.find('=');
        const std::string key = token.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : token.substr(equals + 1);

        if (key == "rgba" || key == "rgb") {
            parseColorToken(c, value.c_str(), key == "rgba");
        } else if (key == "depth") {
            parseDepthToken(c, value.c_str());
        } else if (key == "stencil") {
            c.hasStencil = true;
            c.stencilIsTexture = contains(value.c_str(), "t");
        } else if (key == "samples") {
            parseSamplesToken(c, value.c_str());
        } else if (key == "target") {
            parseTargetToken(c, value.c_str());
        }
        start = text.find_first_not_of(' ', end);
    }
}

std::string describe(const Configuration& c) {
    std::string tokens;
    const auto append = [&tokens](const std::string& token) {
        tokens += (tokens.empty() ? "" : " ") + token;
    };
    if (c.hasColor) {
        const bool withAlpha = c.colorFormatClass >= rgbaClassBase;
        const int precision = c.colorFormatClass - (withAlpha ? rgbaClassBase : 0);
        const char* const bits[] = {"8", "16", "32"};
        const std::string key = withAlpha ? "rgba=" : "rgb=";
        const std::string kind = c.colorIsTexture ? "t" : "";
        const std::string count =
            c.colorAttachmentCount > 1 ? std::to_string(c.colorAttachmentCount) + "x" : "";
        if (c.colorAttachmentCount == 16 && precision == 0) {
            // "16x" would also ask for half float; a second token puts the precision back and
            // keeps the count.
            append(key + "16x16" + kind);
            append(key + "8" + kind);
        } else {
            append(key + count + bits[precision] + kind);
        }
    }
    if (c.hasDepth) {
        const char* bits = c.depthInternalFormat == GL_DEPTH_COMPONENT16   ? "16"
                           : c.depthInternalFormat == GL_DEPTH_COMPONENT32 ? "32"
                                                                           : "24";
        append(std::string("depth=") + bits + (c.depthIsTexture ? "t" : ""));
    }
    if (c.hasStencil) {
        append(c.stencilIsTexture ? "stencil=t" : "stencil");
    }
    if (c.sampleCount >= 2) {
        append("samples=" + std::to_string(c.sampleCount));
    }
    // Rectangle textures are what a string without the key gets.
    for (const TargetName& target : targetNames) {
        if (c.textureTarget == target.target && c.textureTarget != GL_TEXTURE_RECTANGLE_ARB) {
            append(std::string("target=") + target.value);
        }
    }
    return tokens;
}

} // namespace frozen
