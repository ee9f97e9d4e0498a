// The mode-string grammar: tokens, keys, formats and targets, read into a quorlith::Layout, and
// the canonical string of a layout. Makes no OpenGL call.
#include <quorlith/Layout.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorlith {
namespace {

// What each color format class writes: attachment format, upload format and type, filters.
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

// Class offsets within the rgb (0..2) and rgba (3..5) halves of the table.
constexpr int halfFloatOffset = 1;
constexpr int fullFloatOffset = 2;
constexpr int rgbaClassBase = 3;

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

bool contains(const std::string& value, const char* text) {
    return value.find(text) != std::string::npos;
}

// The value is searched, not split: "16" and "32" are looked for anywhere, and the later test
// wins, so a value holding both gives full float.
std::uint32_t applyColor(Layout& layout, const std::string& value, bool withAlpha) {
    const int plainClass = withAlpha ? rgbaClassBase : 0;
    int formatClass = plainClass;
    if (contains(value, "16")) {
        formatClass = plainClass + halfFloatOffset;
    }
    if (contains(value, "32")) {
        formatClass = plainClass + fullFloatOffset;
    }
    const ColorFormatClass& formats = colorFormatClasses[formatClass];
    layout.hasColor = true;
    layout.colorFormatClass = formatClass;
    for (ColorFormat& color : layout.colors) {
        color = {formats.internalFormat, formats.format, formats.type, contains(value, "t")};
    }
    layout.minFilter = formats.filter;
    layout.magFilter = formats.filter;
    if (formatClass != plainClass) {
        layout.needsPassThroughProgram = true;
    }
    for (const CountPattern& pattern : countPatterns) {
        if (contains(value, pattern.text)) {
            layout.colorAttachmentCount = pattern.count;
            return layoutColor | layoutColorCount;
        }
    }
    return layoutColor;
}

// Three tests, each overwriting the one before: the last that succeeds decides.
void applyDepth(Layout& layout, const std::string& value) {
    layout.hasDepth = true;
    layout.depthFormat = GL_DEPTH_COMPONENT;
    layout.depthType = GL_UNSIGNED_BYTE;
    layout.depthIsTexture = contains(value, "t");
    layout.depthInternalFormat = GL_DEPTH_COMPONENT24;
    if (contains(value, "16")) {
        layout.depthInternalFormat = GL_DEPTH_COMPONENT16;
    }
    if (contains(value, "24")) {
        layout.depthInternalFormat = GL_DEPTH_COMPONENT24;
    }
    if (contains(value, "32")) {
        layout.depthInternalFormat = GL_DEPTH_COMPONENT32;
    }
}

// Leading decimal digits only; a count too large is clamped, not wrapped: initialize lowers it
// to what the GL offers anyway.
void applySamples(Layout& layout, const std::string& value) {
    std::int32_t count = 0;
    for (const char digit : value) {
        if (digit < '0' || digit > '9') {
            break;
        }
        const std::int32_t next = digit - '0';
        count =
            count > (maxParsedSampleCount - next) / 10 ? maxParsedSampleCount : count * 10 + next;
    }
    layout.sampleCount = count >= minSampleCount ? count : 0;
}

// Whole values only; another value is skipped like an unknown key, leaving the default.
bool applyTarget(Layout& layout, const std::string& value) {
    for (const TargetName& target : targetNames) {
        if (value == target.value) {
            layout.textureTarget = target.target;
            return true;
        }
    }
    return false;
}

// A whole decimal number from 1 ("layers=", "levels="): false for 0, a sign, another character
// or nothing, which skip the token. Too large a number is clamped: the build lowers it to the
// GL's limit anyway.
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

// Reads one token into the layout: what it did, and which fields it wrote.
TokenEffect applyToken(Layout& layout, const std::string& key, const std::string& value,
                       std::uint32_t& fields) {
    fields = 0;
    if (key == "rgba" || key == "rgb") {
        fields = applyColor(layout, value, key == "rgba");
        return TokenEffect::color;
    }
    if (key == "depth") {
        applyDepth(layout, value);
        fields = layoutDepth;
        return TokenEffect::depth;
    }
    if (key == "stencil") {
        layout.hasStencil = true;
        layout.stencilIsTexture = contains(value, "t");
        fields = layoutStencil;
        return TokenEffect::stencil;
    }
    if (key == "samples") {
        applySamples(layout, value);
        fields = layoutSamples;
        return TokenEffect::samples;
    }
    if (key == "target") {
        if (!applyTarget(layout, value)) {
            return TokenEffect::unknownValue;
        }
        fields = layoutTarget;
        return TokenEffect::target;
    }
    if (key == "layers") {
        if (!parseCount(value, layout.layerCount)) {
            return TokenEffect::unknownValue;
        }
        fields = layoutLayers;
        return TokenEffect::layers;
    }
    if (key == "levels") {
        if (value == "all") {
            layout.levelCount = allLevels;
        } else if (!parseCount(value, layout.levelCount)) {
            return TokenEffect::unknownValue;
        }
        fields = layoutLevels;
        return TokenEffect::levels;
    }
    return TokenEffect::unknownKey;
}

} // namespace

const char* const layoutKeys[] = {"rgba",    "rgb",    "depth",  "stencil",
                                  "samples", "target", "layers", "levels"};
const std::size_t layoutKeyCount = std::size(layoutKeys);

bool LayoutToken::operator==(const LayoutToken& other) const {
    return key == other.key && value == other.value && offset == other.offset &&
           length == other.length && effect == other.effect && fields == other.fields;
}

namespace {

// What the accessors of a color format need to know of it.
struct FormatFacts {
    GLenum internalFormat;
    int channels;
    int bits;
    bool isFloat;
};
constexpr FormatFacts formatFacts[] = {
    {GL_RGB, 3, 8, false},
    {GL_RGBA, 4, 8, false},
    {GL_RGB8, 3, 8, false},
    {GL_RGBA8, 4, 8, false},
    {GL_RGB16F_ARB, 3, 16, true},
    {GL_RGBA16F_ARB, 4, 16, true},
    {GL_RGB32F_ARB, 3, 32, true},
    {GL_RGBA32F_ARB, 4, 32, true},
    {GL_FLOAT_RGB16_NV, 3, 16, true},
    {GL_FLOAT_RGBA16_NV, 4, 16, true},
    {GL_FLOAT_RGB32_NV, 3, 32, true},
    {GL_FLOAT_RGBA32_NV, 4, 32, true},
};

const FormatFacts* factsOf(GLenum internalFormat) {
    for (const FormatFacts& facts : formatFacts) {
        if (facts.internalFormat == internalFormat) {
            return &facts;
        }
    }
    return nullptr;
}

} // namespace

// A format the table does not know (one a caller wrote into the members) is taken by its upload
// format: RGB or RGBA, 8 bits.
int ColorFormat::channels() const {
    const FormatFacts* facts = factsOf(internalFormat);
    return facts != nullptr ? facts->channels : format == GL_RGB ? 3 : 4;
}

int ColorFormat::bitsPerChannel() const {
    const FormatFacts* facts = factsOf(internalFormat);
    return facts != nullptr ? facts->bits : 8;
}

bool ColorFormat::isFloat() const {
    const FormatFacts* facts = factsOf(internalFormat);
    return facts != nullptr && facts->isFloat;
}

bool ColorFormat::operator==(const ColorFormat& other) const {
    return internalFormat == other.internalFormat && format == other.format && type == other.type &&
           isTexture == other.isTexture;
}

int Layout::colorBits() const {
    const int precision = colorFormatClass % rgbaClassBase;
    return precision == fullFloatOffset ? 32 : precision == halfFloatOffset ? 16 : 8;
}

int Layout::depthBits() const {
    return depthInternalFormat == GL_DEPTH_COMPONENT16   ? 16
           : depthInternalFormat == GL_DEPTH_COMPONENT32 ? 32
                                                         : 24;
}

void Layout::apply(const LayoutToken& token) {
    std::uint32_t written = 0;
    applyToken(*this, token.key, token.value, written);
    fields |= written;
}

Layout parseLayout(const char* text) {
    Layout layout;
    if (text == nullptr || *text == '\0') {
        return layout;
    }
    layout.fields = layoutStarted;
    // Tokens are separated by runs of spaces only; a tab belongs to its token.
    const std::string string(text);
    std::string::size_type start = string.find_first_not_of(' ');
    while (start != std::string::npos) {
        const std::string::size_type end = std::min(string.find(' ', start), string.size());
        LayoutToken token;
        token.offset = start;
        token.length = end - start;
        const std::string::size_type equals = string.find('=', start);
        if (equals < end) {
            token.key = string.substr(start, equals - start);
            token.value = string.substr(equals + 1, end - equals - 1);
        } else {
            token.key = string.substr(start, end - start);
        }
        token.effect = applyToken(layout, token.key, token.value, token.fields);
        layout.fields |= token.fields;
        layout.tokens.push_back(std::move(token));
        start = string.find_first_not_of(' ', end);
    }
    return layout;
}

Layout parseLayout(const std::string& text) {
    return parseLayout(text.c_str());
}

Layout Layout::whatABuildMakes() const {
    Layout built = *this;
    if (!hasDepth) {
        built.hasStencil = false;
    } else if (hasStencil) {
        // One object holds both: a stencil packs only with 24-bit depth.
        built.stencilIsTexture = depthIsTexture;
        built.depthInternalFormat = GL_DEPTH_COMPONENT24;
    }
    return built;
}

std::string Layout::describe() const {
    return whatABuildMakes().describeRequest();
}

std::string Layout::describeRequest() const {
    std::string tokens;
    const auto append = [&tokens](const std::string& token) {
        tokens += (tokens.empty() ? "" : " ") + token;
    };
    if (hasColor) {
        const std::string key = colorHasAlpha() ? "rgba=" : "rgb=";
        const std::string kind = colors[0].isTexture ? "t" : "";
        const int count = colorAttachmentCount;
        if (count == maxColorAttachments && colorBits() == 8) {
            // "16x" would also ask for half float; a second token puts the precision back and
            // keeps the count.
            append(key + "16x16" + kind);
            append(key + "8" + kind);
        } else {
            append(key + (count > 1 ? std::to_string(count) + "x" : "") +
                   std::to_string(colorBits()) + kind);
        }
    }
    if (hasDepth) {
        append("depth=" + std::to_string(depthBits()) + (depthIsTexture ? "t" : ""));
    }
    if (hasStencil) {
        append(stencilIsTexture ? "stencil=t" : "stencil");
    }
    if (sampleCount >= minSampleCount) {
        append("samples=" + std::to_string(sampleCount));
    }
    // Rectangle textures are what a string without the key gets.
    for (const TargetName& target : targetNames) {
        if (textureTarget == target.target && target.target != GL_TEXTURE_RECTANGLE_ARB) {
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

bool Layout::operator==(const Layout& other) const {
    if (hasColor != other.hasColor || hasDepth != other.hasDepth ||
        hasStencil != other.hasStencil || sampleCount != other.sampleCount ||
        textureTarget != other.textureTarget || layerCount != other.layerCount ||
        levelCount != other.levelCount ||
        needsPassThroughProgram != other.needsPassThroughProgram) {
        return false;
    }
    if (hasColor) {
        if (colorFormatClass != other.colorFormatClass ||
            colorAttachmentCount != other.colorAttachmentCount || minFilter != other.minFilter ||
            magFilter != other.magFilter) {
            return false;
        }
        for (int index = 0; index < colorAttachmentCount && index < maxColorAttachments; ++index) {
            if (colors[index] != other.colors[index]) {
                return false;
            }
        }
    }
    if (hasDepth && (depthIsTexture != other.depthIsTexture ||
                     depthInternalFormat != other.depthInternalFormat ||
                     depthFormat != other.depthFormat || depthType != other.depthType)) {
        return false;
    }
    return !hasStencil || stencilIsTexture == other.stencilIsTexture;
}

} // namespace quorlith
