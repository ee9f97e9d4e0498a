// FramebufferObject's mode-string parse: a string of key=value tokens read into the
// configuration members. Makes no OpenGL call.
#include <quorlith/FramebufferObject.h>

#include "Internal.h"

#include <cstring>
#include <string>

using namespace quorlith::detail;

namespace {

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
    {"cube", GL_TEXTURE_CUBE_MAP},
    {"2darray", GL_TEXTURE_2D_ARRAY},
    {"3d", GL_TEXTURE_3D},
    {"cubearray", GL_TEXTURE_CUBE_MAP_ARRAY},
};

// A whole decimal number from 1 ("layers=", "levels="): false for 0, a sign, another character
// or nothing. Too large a number is clamped: the build lowers it to the GL's limit anyway.
bool parseCount(const std::string& value, std::int32_t& count) {
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    std::int32_t parsed = 0;
    for (const char digit : value) {
        const std::int32_t next = digit - '0';
        parsed = parsed > (0x7FFFFFFF - next) / 10 ? 0x7FFFFFFF : parsed * 10 + next;
    }
    if (parsed < 1) {
        return false;
    }
    count = parsed;
    return true;
}

} // namespace

void FramebufferObject::parseModeString(const char* modeString) {
    if (modeString == nullptr || *modeString == '\0') {
        return;
    }
    hasColor = false;
    hasDepth = false;
    hasStencil = false;
    needsPassThroughProgram = false;
    sampleCount = 0;
    textureTarget = GL_TEXTURE_RECTANGLE_ARB;
    layerCount = 1;
    levelCount = 1;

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
            parseColorToken(value.c_str(), key == "rgba");
        } else if (key == "depth") {
            parseDepthToken(value.c_str());
        } else if (key == "stencil") {
            hasStencil = true;
            stencilIsTexture = contains(value.c_str(), "t");
        } else if (key == "samples") {
            parseSamplesToken(value.c_str());
        } else if (key == "target") {
            parseTargetToken(value.c_str());
        } else if (key == "layers") {
            parseCount(value, layerCount);
        } else if (key == "levels") {
            if (value == "all") {
                levelCount = allLevels;
            } else {
                parseCount(value, levelCount);
            }
        }
        start = text.find_first_not_of(' ', end);
    }
}

void FramebufferObject::parseColorToken(const char* value, bool withAlpha) {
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
    colorFormatClass = formatClass;
    colorFormat = formats.format;
    colorInternalFormat = formats.internalFormat;
    colorType = formats.type;
    minFilter = formats.filter;
    magFilter = formats.filter;
    hasColor = true;
    colorIsTexture = contains(value, "t");
    if (formatClass != plainClass) {
        needsPassThroughProgram = true;
    }
    for (const CountPattern& pattern : countPatterns) {
        if (contains(value, pattern.text)) {
            colorAttachmentCount = pattern.count;
            break;
        }
    }
}

void FramebufferObject::parseDepthToken(const char* value) {
    hasDepth = true;
    depthFormat = GL_DEPTH_COMPONENT;
    depthType = GL_UNSIGNED_BYTE;
    depthIsTexture = contains(value, "t");
    depthInternalFormat = GL_DEPTH_COMPONENT24;
    if (contains(value, "16")) {
        depthInternalFormat = GL_DEPTH_COMPONENT16;
    }
    if (contains(value, "24")) {
        depthInternalFormat = GL_DEPTH_COMPONENT24;
    }
    if (contains(value, "32")) {
        depthInternalFormat = GL_DEPTH_COMPONENT32;
    }
}

void FramebufferObject::parseTargetToken(const char* value) {
    // Whole values only; another value is skipped like an unknown key, leaving the default.
    for (const TargetName& target : targetNames) {
        if (std::strcmp(value, target.value) == 0) {
            textureTarget = target.target;
        }
    }
}

void FramebufferObject::parseSamplesToken(const char* value) {
    // Leading decimal digits only. A count too large for the member is clamped, not wrapped:
    // initialize lowers it to what the GL offers anyway.
    std::int32_t count = 0;
    for (const char* digit = value; *digit >= '0' && *digit <= '9'; ++digit) {
        const std::int32_t next = *digit - '0';
        count =
            count > (maxParsedSampleCount - next) / 10 ? maxParsedSampleCount : count * 10 + next;
    }
    sampleCount = count >= minSampleCount ? count : 0;
}

std::string FramebufferObject::describe() const {
    std::string tokens;
    const auto append = [&tokens](const std::string& token) {
        tokens += (tokens.empty() ? "" : " ") + token;
    };
    if (hasColor) {
        const bool withAlpha = colorFormatClass >= rgbaClassBase;
        const int precision = colorFormatClass - (withAlpha ? rgbaClassBase : 0);
        const char* const bits[] = {"8", "16", "32"};
        const std::string key = withAlpha ? "rgba=" : "rgb=";
        const std::string kind = colorIsTexture ? "t" : "";
        const std::string count =
            colorAttachmentCount > 1 ? std::to_string(colorAttachmentCount) + "x" : "";
        if (colorAttachmentCount == 16 && precision == 0) {
            // "16x" would also ask for half float; a second token puts the precision back and
            // keeps the count.
            append(key + "16x16" + kind);
            append(key + "8" + kind);
        } else {
            append(key + count + bits[precision] + kind);
        }
    }
    if (hasDepth) {
        const char* bits = depthInternalFormat == GL_DEPTH_COMPONENT16   ? "16"
                           : depthInternalFormat == GL_DEPTH_COMPONENT32 ? "32"
                                                                         : "24";
        append(std::string("depth=") + bits + (depthIsTexture ? "t" : ""));
    }
    if (hasStencil) {
        append(stencilIsTexture ? "stencil=t" : "stencil");
    }
    if (sampleCount >= minSampleCount) {
        append("samples=" + std::to_string(sampleCount));
    }
    // Rectangle textures are what a string without the key gets.
    for (const TargetName& target : targetNames) {
        if (textureTarget == target.target && textureTarget != GL_TEXTURE_RECTANGLE_ARB) {
            append(std::string("target=") + target.value);
        }
    }
    if (layerCount != 1) {
        append("layers=" + std::to_string(layerCount));
    }
    if (levelCount != 1) {
        append(levelCount == allLevels ? std::string("levels=all")
                                       : "levels=" + std::to_string(levelCount));
    }
    return tokens;
}
