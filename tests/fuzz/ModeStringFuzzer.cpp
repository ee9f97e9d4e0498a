// libFuzzer target for the mode-string parse: the constructor and parseModeString, compared with
// a small model of the grammar written independently of the class, and the invariants a caller
// relies on.
//
// Input: the constructor's string, then optionally a NUL and a second string that
// parseModeString reads on top (so that what carries over from one configuration to the next
// is fuzzed too). An empty input constructs from a null pointer.
#include <quorlith/FramebufferObject.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The configuration members the parse writes or must leave alone, as the model keeps them.
struct Configuration {
    int formatClass = 3;
    bool hasColor = false;
    bool colorIsTexture = false;
    bool hasDepth = false;
    bool depthIsTexture = false;
    bool hasStencil = false;
    bool stencilIsTexture = false;
    GLenum colorFormat = GL_RGBA;
    GLenum colorInternalFormat = GL_RGBA;
    GLenum colorType = GL_UNSIGNED_BYTE;
    GLenum filter = GL_LINEAR;
    GLenum depthFormat = GL_DEPTH_COMPONENT;
    GLenum depthInternalFormat = GL_DEPTH_COMPONENT24;
    GLenum depthType = GL_UNSIGNED_BYTE;
    int count = 1;
    bool needsPassThroughProgram = false;
    long long samples = 0;
    GLenum textureTarget = GL_TEXTURE_RECTANGLE_ARB;
    int layers = 1;
    int levels = 1; ///< 0 for "all"
};

// A whole decimal number from 1, saturating at the largest 32-bit count; 0 when the value is
// not one (so the token is skipped).
long long wholeCount(const std::string& value) {
    if (value.empty()) {
        return 0;
    }
    long long count = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') {
            return 0;
        }
        count = std::min<long long>(count * 10 + (c - '0'), 0x7FFFFFFF);
    }
    return count;
}

bool has(const std::string& value, const char* text) {
    return value.find(text) != std::string::npos;
}

void applyColor(Configuration& model, const std::string& value, bool withAlpha) {
    const bool full = has(value, "32");
    const bool half = !full && has(value, "16");
    // Internal formats by precision (8, 16, 32 bits), without and with alpha.
    const GLenum internalFormats[2][3] = {{GL_RGB, GL_RGB16F_ARB, GL_RGB32F_ARB},
                                          {GL_RGBA, GL_RGBA16F_ARB, GL_RGBA32F_ARB}};
    const int precision = full ? 2 : half ? 1 : 0;
    model.formatClass = (withAlpha ? 3 : 0) + precision;
    model.hasColor = true;
    model.colorIsTexture = has(value, "t");
    model.colorFormat = withAlpha ? GL_RGBA : GL_RGB;
    model.colorInternalFormat = internalFormats[withAlpha][precision];
    model.colorType = full ? GL_FLOAT : half ? GL_HALF_FLOAT_ARB : GL_UNSIGNED_BYTE;
    model.filter = full ? GL_NEAREST : GL_LINEAR;
    model.needsPassThroughProgram = model.needsPassThroughProgram || precision != 0;
    // Two-digit counts are looked for first; "1x" and counts past 16 name nothing.
    for (int count : {10, 11, 12, 13, 14, 15, 16, 2, 3, 4, 5, 6, 7, 8, 9}) {
        if (has(value, (std::to_string(count) + "x").c_str())) {
            model.count = count;
            break;
        }
    }
}

void applyDepth(Configuration& model, const std::string& value) {
    model.hasDepth = true;
    model.depthIsTexture = has(value, "t");
    model.depthFormat = GL_DEPTH_COMPONENT;
    model.depthType = GL_UNSIGNED_BYTE;
    model.depthInternalFormat = has(value, "32")   ? GL_DEPTH_COMPONENT32
                                : has(value, "24") ? GL_DEPTH_COMPONENT24
                                : has(value, "16") ? GL_DEPTH_COMPONENT16
                                                   : GL_DEPTH_COMPONENT24;
}

void applyToken(Configuration& model, const std::string& token) {
    const std::size_t equals = token.find('=');
    const std::string key = token.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : token.substr(equals + 1);
    if (key == "rgba" || key == "rgb") {
        applyColor(model, value, key == "rgba");
    } else if (key == "depth") {
        applyDepth(model, value);
    } else if (key == "stencil") {
        model.hasStencil = true;
        model.stencilIsTexture = has(value, "t");
    } else if (key == "samples") {
        // The leading digits, saturating at the largest 32-bit count; fewer than 2 is none.
        long long count = 0;
        for (std::size_t i = 0; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
            count = std::min<long long>(count * 10 + (value[i] - '0'), 0x7FFFFFFF);
        }
        model.samples = count >= 2 ? count : 0;
    } else if (key == "target") {
        // Whole values; any other is skipped.
        const struct {
            const char* name;
            GLenum target;
        } targets[] = {{"rect", GL_TEXTURE_RECTANGLE_ARB},
                       {"2d", GL_TEXTURE_2D},
                       {"cube", GL_TEXTURE_CUBE_MAP},
                       {"2darray", GL_TEXTURE_2D_ARRAY},
                       {"3d", GL_TEXTURE_3D},
                       {"cubearray", GL_TEXTURE_CUBE_MAP_ARRAY}};
        for (const auto& target : targets) {
            if (value == target.name) {
                model.textureTarget = target.target;
            }
        }
    } else if (key == "layers") {
        const long long count = wholeCount(value);
        model.layers = count >= 1 ? static_cast<int>(count) : model.layers;
    } else if (key == "levels") {
        const long long count = value == "all" ? 0 : wholeCount(value);
        model.levels = value == "all" || count >= 1 ? static_cast<int>(count) : model.levels;
    }
}

// Tokens are the maximal runs of characters other than the space.
void applyModeString(Configuration& model, const char* modeString) {
    if (modeString == nullptr || *modeString == '\0') {
        return;
    }
    model.hasColor = model.hasDepth = model.hasStencil = false;
    model.needsPassThroughProgram = false;
    model.samples = 0;
    model.textureTarget = GL_TEXTURE_RECTANGLE_ARB;
    model.layers = 1;
    model.levels = 1;
    std::string token;
    for (const char* c = modeString;; ++c) {
        if (*c == ' ' || *c == '\0') {
            if (!token.empty()) {
                applyToken(model, token);
            }
            token.clear();
            if (*c == '\0') {
                return;
            }
        } else {
            token += *c;
        }
    }
}

[[noreturn]] void fail(const char* what, const std::string& first, const std::string& second) {
    std::fprintf(stderr,
                 "mode-string invariant broken: %s\n  constructor: \"%s\"\n  then: \"%s\"\n", what,
                 first.c_str(), second.c_str());
    std::abort();
}

// Every member the parse may write, and the ones it must never touch.
bool sameConfiguration(const FramebufferObject& a, const FramebufferObject& b) {
    return a.colorFormatClass == b.colorFormatClass && a.initialized == b.initialized &&
           a.textureTarget == b.textureTarget && a.hasColor == b.hasColor &&
           a.colorIsTexture == b.colorIsTexture && a.hasDepth == b.hasDepth &&
           a.depthIsTexture == b.depthIsTexture && a.hasStencil == b.hasStencil &&
           a.stencilIsTexture == b.stencilIsTexture && a.colorFormat == b.colorFormat &&
           a.colorInternalFormat == b.colorInternalFormat && a.depthFormat == b.depthFormat &&
           a.depthInternalFormat == b.depthInternalFormat && a.colorType == b.colorType &&
           a.depthType == b.depthType && a.wrapS == b.wrapS && a.wrapT == b.wrapT &&
           a.minFilter == b.minFilter && a.magFilter == b.magFilter &&
           a.attachmentWidth == b.attachmentWidth && a.attachmentHeight == b.attachmentHeight &&
           a.colorAttachmentCount == b.colorAttachmentCount &&
           a.needsPassThroughProgram == b.needsPassThroughProgram &&
           a.sampleCount == b.sampleCount && a.layerCount == b.layerCount &&
           a.levelCount == b.levelCount &&
           a.passThroughProgramCreated == b.passThroughProgramCreated;
}

// The presence flags decide which members mean something, but the parse writes the others as
// well, so every one is compared.
bool matchesModel(const FramebufferObject& object, const Configuration& model) {
    return object.colorFormatClass == model.formatClass && object.hasColor == model.hasColor &&
           object.colorIsTexture == model.colorIsTexture && object.hasDepth == model.hasDepth &&
           object.depthIsTexture == model.depthIsTexture && object.hasStencil == model.hasStencil &&
           object.stencilIsTexture == model.stencilIsTexture &&
           object.colorFormat == model.colorFormat &&
           object.colorInternalFormat == model.colorInternalFormat &&
           object.colorType == model.colorType && object.minFilter == model.filter &&
           object.magFilter == model.filter && object.depthFormat == model.depthFormat &&
           object.depthInternalFormat == model.depthInternalFormat &&
           object.depthType == model.depthType && object.colorAttachmentCount == model.count &&
           object.needsPassThroughProgram == model.needsPassThroughProgram &&
           object.sampleCount == model.samples && !object.initialized &&
           object.textureTarget == model.textureTarget && object.layerCount == model.layers &&
           object.levelCount == model.levels && object.wrapS == GL_CLAMP_TO_EDGE &&
           object.wrapT == GL_CLAMP_TO_EDGE && object.attachmentWidth == 512 &&
           object.attachmentHeight == 512 && !object.passThroughProgramCreated;
}

// The layout a build of the members makes, which a canonical string must reproduce on a new
// object: a stencil exists only beside depth, inside the depth object (of its kind, 24 bits).
bool sameBuiltLayout(const FramebufferObject& a, const FramebufferObject& b) {
    const bool sameColor = a.hasColor == b.hasColor &&
                           (!a.hasColor || (a.colorFormatClass == b.colorFormatClass &&
                                            a.colorIsTexture == b.colorIsTexture &&
                                            a.colorAttachmentCount == b.colorAttachmentCount));
    const bool aStencil = a.hasDepth && a.hasStencil;
    const bool bStencil = b.hasDepth && b.hasStencil;
    const GLenum aDepth = aStencil ? GLenum{GL_DEPTH_COMPONENT24} : a.depthInternalFormat;
    const GLenum bDepth = bStencil ? GLenum{GL_DEPTH_COMPONENT24} : b.depthInternalFormat;
    const bool sameDepth =
        a.hasDepth == b.hasDepth &&
        (!a.hasDepth || (aDepth == bDepth && a.depthIsTexture == b.depthIsTexture));
    return sameColor && sameDepth && aStencil == bStencil && a.sampleCount == b.sampleCount &&
           a.textureTarget == b.textureTarget && a.layerCount == b.layerCount &&
           a.levelCount == b.levelCount;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string first = input.substr(0, split);
    const bool hasSecond = split != std::string::npos;
    const std::string second = hasSecond ? input.substr(split + 1) : "";

    // The parse must read, not write, the caller's strings: they live in writable buffers here.
    std::vector<char> firstBuffer(first.c_str(), first.c_str() + first.size() + 1);
    std::vector<char> secondBuffer(second.c_str(),
                                   second.c_str() + std::strlen(second.c_str()) + 1);
    const char* firstString = size == 0 ? nullptr : firstBuffer.data();

    FramebufferObject object(firstString);
    FramebufferObject twin(firstString);
    Configuration model;
    applyModeString(model, firstString);
    if (!sameConfiguration(object, twin)) {
        fail("two objects from one string differ", first, second);
    }
    if (hasSecond) {
        object.parseModeString(secondBuffer.data());
        twin.parseModeString(secondBuffer.data());
        applyModeString(model, secondBuffer.data());
        if (!sameConfiguration(object, twin)) {
            fail("one string parsed into two objects gives two configurations", first, second);
        }
    }
    if (firstString != nullptr && std::string(firstBuffer.data()) != first.c_str()) {
        fail("the constructor changed its string", first, second);
    }
    if (std::string(secondBuffer.data()) != second.c_str()) {
        fail("parseModeString changed its string", first, second);
    }
    if (object.colorFormatClass < 0 || object.colorFormatClass > 5) {
        fail("colorFormatClass outside 0..5", first, second);
    }
    if (object.colorAttachmentCount < 1 ||
        object.colorAttachmentCount > FramebufferObject::maxColorAttachments) {
        fail("colorAttachmentCount outside 1..16", first, second);
    }
    if (!matchesModel(object, model)) {
        fail("the members differ from the grammar's model", first, second);
    }
    // The canonical string says the same layout, and says it again when read back.
    const std::string canonical = object.describe();
    const FramebufferObject described(canonical.c_str());
    if (!sameBuiltLayout(described, object) || described.describe() != canonical) {
        fail(("describe() gives \"" + canonical + "\", another layout").c_str(), first, second);
    }
    return 0;
}
