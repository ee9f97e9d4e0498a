// The mode-string grammar: tokens, keys, formats and targets, read into a quorlith::Layout, and
// the canonical string of a layout. Makes no OpenGL call.
#include <quorlith/Layout.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace quorlith {

namespace {

// What a color format is, for the accessors and for the "colors" entries that name it.
enum class Kind { normalized, srgb, floating, signedInteger, unsignedInteger };
// One row ties a format's spelling to its GL enums and to the facts the ColorFormat accessors
// report. ColorFormat stores the enums alone, and the accessors come back here through factsOf.
struct FormatFacts {
    const char* name; ///< its "colors" entry, or null
    GLenum internalFormat;
    GLenum format; ///< upload format and type of its (empty) texture image
    GLenum type;
    int channels;
    // Bits per channel as one number, even where the channels differ: rgb10a2 counts as 10
    // although its alpha has 2 bits, and r11g11b10f as 11 although its blue has 10.
    int bits;
    Kind kind;
};
// Looked up from both sides: by name when a "colors" entry is parsed, by internalFormat when a
// stored format is questioned or described. Both names and internal formats must stay unique,
// since the first match is taken.
constexpr FormatFacts formatFacts[] = {
    {"r8", GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 8, Kind::normalized},
    {"rg8", GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, 8, Kind::normalized},
    {"rgb8", GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3, 8, Kind::normalized},
    {"rgba8", GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 8, Kind::normalized},
    {"r16", GL_R16, GL_RED, GL_UNSIGNED_SHORT, 1, 16, Kind::normalized},
    {"rg16", GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 2, 16, Kind::normalized},
    {"rgba16", GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 4, 16, Kind::normalized},
    {"rgb10a2", GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, 10, Kind::normalized},
    {"srgba8", GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 8, Kind::srgb},
    {"r16f", GL_R16F, GL_RED, GL_HALF_FLOAT, 1, 16, Kind::floating},
    {"rg16f", GL_RG16F, GL_RG, GL_HALF_FLOAT, 2, 16, Kind::floating},
    {"rgb16f", GL_RGB16F, GL_RGB, GL_HALF_FLOAT, 3, 16, Kind::floating},
    {"rgba16f", GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 4, 16, Kind::floating},
    {"r32f", GL_R32F, GL_RED, GL_FLOAT, 1, 32, Kind::floating},
    {"rg32f", GL_RG32F, GL_RG, GL_FLOAT, 2, 32, Kind::floating},
    {"rgb32f", GL_RGB32F, GL_RGB, GL_FLOAT, 3, 32, Kind::floating},
    {"rgba32f", GL_RGBA32F, GL_RGBA, GL_FLOAT, 4, 32, Kind::floating},
    {"r11g11b10f", GL_R11F_G11F_B10F, GL_RGB, GL_FLOAT, 3, 11, Kind::floating},
    {"r8ui", GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, 1, 8, Kind::unsignedInteger},
    {"r16ui", GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 1, 16, Kind::unsignedInteger},
    {"r32ui", GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 1, 32, Kind::unsignedInteger},
    {"rg8ui", GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE, 2, 8, Kind::unsignedInteger},
    {"rg16ui", GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, 2, 16, Kind::unsignedInteger},
    {"rg32ui", GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, 2, 32, Kind::unsignedInteger},
    {"rgba8ui", GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, 8, Kind::unsignedInteger},
    {"rgba16ui", GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, 4, 16, Kind::unsignedInteger},
    {"rgba32ui", GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 4, 32, Kind::unsignedInteger},
    {"r8i", GL_R8I, GL_RED_INTEGER, GL_BYTE, 1, 8, Kind::signedInteger},
    {"r16i", GL_R16I, GL_RED_INTEGER, GL_SHORT, 1, 16, Kind::signedInteger},
    {"r32i", GL_R32I, GL_RED_INTEGER, GL_INT, 1, 32, Kind::signedInteger},
    {"rg8i", GL_RG8I, GL_RG_INTEGER, GL_BYTE, 2, 8, Kind::signedInteger},
    {"rg16i", GL_RG16I, GL_RG_INTEGER, GL_SHORT, 2, 16, Kind::signedInteger},
    {"rg32i", GL_RG32I, GL_RG_INTEGER, GL_INT, 2, 32, Kind::signedInteger},
    {"rgba8i", GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, 4, 8, Kind::signedInteger},
    {"rgba16i", GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT, 4, 16, Kind::signedInteger},
    {"rgba32i", GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, 4, 32, Kind::signedInteger},
    // The formats of "rgb" and "rgba" and of the fallback lists that no entry names.
    {nullptr, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 3, 8, Kind::normalized},
    {nullptr, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4, 8, Kind::normalized},
    {nullptr, GL_FLOAT_RGB16_NV, GL_RGB, GL_HALF_FLOAT, 3, 16, Kind::floating},
    {nullptr, GL_FLOAT_RGBA16_NV, GL_RGBA, GL_HALF_FLOAT, 4, 16, Kind::floating},
    {nullptr, GL_FLOAT_RGB32_NV, GL_RGB, GL_FLOAT, 3, 32, Kind::floating},
    {nullptr, GL_FLOAT_RGBA32_NV, GL_RGBA, GL_FLOAT, 4, 32, Kind::floating},
};

// Null means that the table has no such format. That can happen for a ColorFormat whose members a
// caller filled in, so every accessor tests for it.
const FormatFacts* factsOf(GLenum internalFormat) {
    for (const FormatFacts& facts : formatFacts) {
        if (facts.internalFormat == internalFormat) {
            return &facts;
        }
    }
    return nullptr;
}

const FormatFacts* factsNamed(const std::string& name) {
    for (const FormatFacts& facts : formatFacts) {
        // The null test must come first: the rows at the end of the table have no name, and
        // comparing a std::string with a null pointer is undefined.
        if (facts.name != nullptr && name == facts.name) {
            return &facts;
        }
    }
    return nullptr;
}

} // namespace

namespace {

// What each color format class writes: attachment format, upload format and type, filters.
struct ColorFormatClass {
    GLenum format;
    GLenum internalFormat;
    GLenum type;
    GLenum filter;
};

// The index is the class kept in Layout::colorFormatClass: 0 to 2 are rgb and 3 to 5 rgba, each in
// the order plain, half float, full float. The ARB enums have the values of the core ones, so
// "rgb=16" stores a format that formatFacts knows as rgb16f.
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
// Serves as an offset and as a divisor: class 5 is 3 + fullFloatOffset, and colorBits gets the
// precision back as 5 % 3 = 2. Both halves of the table must therefore keep the same length and
// order.
constexpr int rgbaClassBase = 3;

// Attachment counts as they are searched for in a color value. The two-digit counts come first so
// that "12x" is not read as "2x"; there is no pattern for 1.
struct CountPattern {
    // Searched for as a substring by applyColor, which takes the first pattern that hits.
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
// Read in both directions: applyTarget turns a value into an enum and describeRequest turns the
// enum back. A target added here can be parsed and described without further changes.
constexpr TargetName targetNames[] = {
    {"rect", GL_TEXTURE_RECTANGLE_ARB},
    {"2d", GL_TEXTURE_2D},
    {"cube", GL_TEXTURE_CUBE_MAP},
    {"2darray", GL_TEXTURE_2D_ARRAY},
    {"3d", GL_TEXTURE_3D},
    {"cubearray", GL_TEXTURE_CUBE_MAP_ARRAY},
};

// Case-sensitive and blind to position, so a single letter counts wherever it stands: any "t" in a
// color, depth or stencil value asks for a texture.
bool contains(const std::string& value, const char* text) {
    return value.find(text) != std::string::npos;
}

// The value is searched, not split: "16" and "32" are looked for anywhere, and the later test
// wins, so a value holding both gives full float.
std::uint32_t applyColor(Layout& layout, const std::string& value, bool withAlpha) {
    // For "rgba=4x32t" the plain class is 3, the "32" makes it 5, the "t" makes the attachments
    // textures, and the pattern "4x" sets four of them.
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
    // A later "rgb" or "rgba" token replaces an earlier "colors" list. describeRequest reads this
    // flag to choose which of the two spellings to write.
    layout.colorsListed = false;
    layout.colorFormatClass = formatClass;
    // Every slot is filled, not just those in use, because the count may come from another token:
    // in "rgb=4x8 rgba=16" the second token keeps the count of 4 and must change the format of all
    // four.
    for (ColorFormat& color : layout.colors) {
        color = {formats.internalFormat, formats.format, formats.type, contains(value, "t")};
    }
    layout.minFilter = formats.filter;
    layout.magFilter = formats.filter;
    // Set here and not cleared for a plain class, so a float token earlier in the string keeps its
    // effect when a later one asks for 8 bits.
    if (formatClass != plainClass) {
        layout.needsPassThroughProgram = true;
    }
    // Without a pattern in the value the count keeps what it had, and the returned bits leave out
    // layoutColorCount. A caller can thus tell a count that was asked for from one that was not.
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
    // 24 bits is what a value naming no size gets. The tests below run in the order 16, 24, 32, so
    // the largest size named in the value decides.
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
    // Stays 0 if the value is empty or does not start with a digit, which means no multisampling.
    // In "8x" the loop stops at the "x" and keeps 8.
    std::int32_t count = 0;
    for (const char digit : value) {
        if (digit < '0' || digit > '9') {
            break;
        }
        const std::int32_t next = digit - '0';
        // The limit is tested before multiplying, so the sum cannot overflow. Once clamped, the
        // count is above the bound for every further digit and stays at the maximum.
        count =
            count > (maxParsedSampleCount - next) / 10 ? maxParsedSampleCount : count * 10 + next;
    }
    // A number below minSampleCount is stored as 0, so that an unused count has one representation
    // and describeRequest writes no "samples" token for it.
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

// A "colors" value: entries separated by commas, each [Nx]NAME[t]. One unknown entry (an empty
// one among them) or more than sixteen attachments skip the whole token, which then changes
// nothing.
bool applyColors(Layout& layout, const std::string& value) {
    // Entries are gathered in this local array and the layout is written after the last one has
    // been accepted. That is what makes a refused token change nothing, even if its first entries
    // were good.
    ColorFormat entries[maxColorAttachments];
    int count = 0;
    std::string::size_type start = 0;
    while (true) {
        // find gives npos after the last comma. Taking the smaller of it and the size makes the
        // last entry end at the end of the value, which the loop tests below to stop.
        const std::string::size_type comma = std::min(value.find(',', start), value.size());
        std::string entry = value.substr(start, comma - start);
        int repeat = 1;
        std::string::size_type digits = 0;
        while (digits < entry.size() && entry[digits] >= '0' && entry[digits] <= '9') {
            ++digits;
        }
        if (digits > 0) {
            // Leading digits must be a count followed by "x", since no format name starts with a
            // digit. The size test keeps entry[digits] inside the string, and the limit of two
            // digits keeps stoi within range.
            if (digits > 2 || digits == entry.size() || entry[digits] != 'x') {
                return false;
            }
            repeat = std::stoi(entry.substr(0, digits));
            // A written count starts at 2: "1xrgba8" is refused, as one attachment is written
            // without a count.
            if (repeat < 2 || repeat > maxColorAttachments) {
                return false;
            }
            // May leave an empty entry, as for "2x" alone. No format has an empty name, so the
            // lookup below then refuses the token.
            entry = entry.substr(digits + 1);
        }
        // No name in formatFacts ends in "t", so a final "t" can be cut off without ambiguity:
        // "rgba16ft" is the format rgba16f as a texture. A new name ending in "t" would break
        // this.
        const bool texture = !entry.empty() && entry.back() == 't';
        const FormatFacts* facts = factsNamed(texture ? entry.substr(0, entry.size() - 1) : entry);
        // The sum is tested before the loop below writes, which keeps `entries` from being
        // overrun: "15xr8,2xr8" stops at 15 + 2 instead of writing a seventeenth element.
        if (facts == nullptr || count + repeat > maxColorAttachments) {
            return false;
        }
        for (int i = 0; i < repeat; ++i) {
            entries[count++] = {facts->internalFormat, facts->format, facts->type, texture};
        }
        if (comma == value.size()) {
            break;
        }
        // After a trailing comma `start` equals the size of the value. The next round then reads
        // an empty entry and refuses the whole token.
        start = comma + 1;
    }
    // The layout has one class and one pair of filters, and the first entry stands for the list.
    // At least one entry exists here, because an empty value was refused above.
    const ColorFormat& first = entries[0];
    // A float format with neither 16 nor 32 bits counts as plain: r11g11b10f gives precision 0, so
    // colorBits reports 8 for a list starting with it and its filter is linear.
    const int precision = first.isFloat() && first.bitsPerChannel() == 16   ? halfFloatOffset
                          : first.isFloat() && first.bitsPerChannel() == 32 ? fullFloatOffset
                                                                            : 0;
    layout.hasColor = true;
    layout.colorsListed = true;
    // "2xrgba16ft,r32f" gives a count of 3 and class 3 + 1 = 4 from its first entry. The r32f
    // still keeps its own format in `colors`.
    layout.colorFormatClass = (first.hasAlpha() ? rgbaClassBase : 0) + precision;
    layout.colorAttachmentCount = count;
    std::copy(std::begin(entries), std::end(entries), std::begin(layout.colors));
    // Full float and integer images are sampled without filtering, as the float classes are.
    const GLenum filter =
        first.isInteger() || precision == fullFloatOffset ? GLenum{GL_NEAREST} : GLenum{GL_LINEAR};
    layout.minFilter = filter;
    layout.magFilter = filter;
    // Unlike class and filter, this looks at every entry in use: one float attachment anywhere in
    // the list is enough. An earlier token's request is kept.
    for (int i = 0; i < count; ++i) {
        layout.needsPassThroughProgram = layout.needsPassThroughProgram || entries[i].isFloat();
    }
    return true;
}

// Explicit depth formats: the "s8" forms with a stencil, the others without.
struct DepthStencilName {
    // A value of the "depthstencil" key without its final "t". Values are compared whole, so
    // "d32f" and "d32fs8" cannot be taken for each other.
    const char* name;
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    bool stencil;
};
constexpr DepthStencilName depthStencilNames[] = {
    {"d16", GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, false},
    {"d24", GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, false},
    {"d32", GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, false},
    {"d32f", GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, false},
    {"d24s8", GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true},
    {"d32fs8", GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, true},
};

// Writes depth and stencil together, replacing what earlier "depth" and "stencil" tokens set. An
// unknown name returns false before any field is touched.
bool applyDepthStencil(Layout& layout, const std::string& value) {
    // None of the names ends in "t", so the suffix is unambiguous here as it is in applyColors:
    // "d24s8t" is d24s8 held in textures.
    const bool texture = !value.empty() && value.back() == 't';
    const std::string name = texture ? value.substr(0, value.size() - 1) : value;
    for (const DepthStencilName& entry : depthStencilNames) {
        if (name == entry.name) {
            layout.hasDepth = true;
            layout.depthIsTexture = texture;
            layout.depthInternalFormat = entry.internalFormat;
            layout.depthFormat = entry.format;
            layout.depthType = entry.type;
            // Written for the names without a stencil too, so "stencil depthstencil=d24" ends with
            // no stencil. Tokens take effect in order and the later one decides.
            layout.hasStencil = entry.stencil;
            layout.stencilIsTexture = texture;
            return true;
        }
    }
    return false;
}

struct CompareName {
    const char* name;
    GLenum function;
};
// Shared by applyCompare and describeRequest, which reads it from enum to name. GL_NONE has no
// row, so a layout without a compare function writes no token.
constexpr CompareName compareNames[] = {
    {"never", GL_NEVER},       {"less", GL_LESS},     {"lequal", GL_LEQUAL},
    {"equal", GL_EQUAL},       {"gequal", GL_GEQUAL}, {"greater", GL_GREATER},
    {"notequal", GL_NOTEQUAL}, {"always", GL_ALWAYS},
};

bool applyCompare(Layout& layout, const std::string& value) {
    for (const CompareName& entry : compareNames) {
        if (value == entry.name) {
            layout.compareFunction = entry.function;
            return true;
        }
    }
    return false;
}

// A whole decimal number from 1 ("layers=", "levels="): false for 0, a sign, another character
// or nothing, which skip the token. Too large a number is clamped: the build lowers it to the
// GL's limit anyway.
bool parseCount(const std::string& value, std::int32_t& count) {
    // The whole value must consist of digits, unlike in applySamples, where text after the number
    // is ignored. "4x" is refused here and leaves the layout as it was.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    std::int32_t parsed = 0;
    for (const char digit : value) {
        const std::int32_t next = digit - '0';
        // Tested before multiplying, so the 32-bit value cannot overflow. With 214748364 parsed, a
        // next digit of 7 still fits and gives 2147483647, while an 8 lowers the bound to
        // 214748363 and clamps.
        parsed = parsed > (0x7FFFFFFF - next) / 10 ? 0x7FFFFFFF : parsed * 10 + next;
    }
    if (parsed < 1) {
        return false;
    }
    // Written on success alone: the caller passes a field of the layout directly, and a refused
    // value must leave that field as it was.
    count = parsed;
    return true;
}

// Reads one token into the layout: what it did, and which fields it wrote.
TokenEffect applyToken(Layout& layout, const std::string& key, const std::string& value,
                       std::uint32_t& fields) {
    // Cleared first, so the early returns for unknown keys and values report that nothing was
    // written. parseLayout and Layout::apply merge these bits into the layout without looking at
    // the effect.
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
    // The bare key is enough, and any value without a "t" also asks for a stencil that is not a
    // texture. Whether one can be made with the chosen depth is settled in whatABuildMakes, since
    // a depth token may still follow.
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
    if (key == "colors") {
        if (!applyColors(layout, value)) {
            return TokenEffect::unknownValue;
        }
        // A list fixes the count even when it has one entry, so the count bit is always reported,
        // unlike for "rgb" and "rgba".
        fields = layoutColor | layoutColorCount;
        return TokenEffect::colors;
    }
    if (key == "depthstencil") {
        if (!applyDepthStencil(layout, value)) {
            return TokenEffect::unknownValue;
        }
        fields = layoutDepth | layoutStencil;
        return TokenEffect::depthStencil;
    }
    if (key == "compare") {
        if (!applyCompare(layout, value)) {
            return TokenEffect::unknownValue;
        }
        fields = layoutCompare;
        return TokenEffect::compare;
    }
    if (key == "layers") {
        if (!parseCount(value, layout.layerCount)) {
            return TokenEffect::unknownValue;
        }
        fields = layoutLayers;
        return TokenEffect::layers;
    }
    if (key == "levels") {
        // Must be tested before parseCount, which would refuse the word. allLevels is stored in
        // the same field as a real count, so readers of levelCount have to tell the two apart.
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

// Must name the same keys that applyToken compares against. Nothing checks this at compile time,
// so a new key needs a change in both places.
const char* const layoutKeys[] = {"rgba",    "rgb",    "depth",  "stencil",
                                  "samples", "target", "colors", "depthstencil",
                                  "compare", "layers", "levels"};
const std::size_t layoutKeyCount = std::size(layoutKeys);

// The position counts as well: the same key and value found at another offset make a different
// token.
bool LayoutToken::operator==(const LayoutToken& other) const {
    return key == other.key && value == other.value && offset == other.offset &&
           length == other.length && effect == other.effect && fields == other.fields;
}

// A format the table does not know (one a caller wrote into the members) is taken by its upload
// format: RGB or RGBA, 8 bits, normalized.
int ColorFormat::channels() const {
    const FormatFacts* facts = factsOf(internalFormat);
    // For a format outside the table GL_RGB gives 3, and any other upload format gives 4.
    return facts != nullptr ? facts->channels : format == GL_RGB ? 3 : 4;
}

int ColorFormat::bitsPerChannel() const {
    const FormatFacts* facts = factsOf(internalFormat);
    return facts != nullptr ? facts->bits : 8;
}

// A format outside the table is neither float nor integer nor sRGB. Each of the kind tests returns
// false for it rather than guessing from the upload format.
bool ColorFormat::isFloat() const {
    const FormatFacts* facts = factsOf(internalFormat);
    return facts != nullptr && facts->kind == Kind::floating;
}

bool ColorFormat::isInteger() const {
    const FormatFacts* facts = factsOf(internalFormat);
    return facts != nullptr &&
           (facts->kind == Kind::signedInteger || facts->kind == Kind::unsignedInteger);
}

bool ColorFormat::isUnsignedInteger() const {
    const FormatFacts* facts = factsOf(internalFormat);
    return facts != nullptr && facts->kind == Kind::unsignedInteger;
}

bool ColorFormat::isSrgb() const {
    const FormatFacts* facts = factsOf(internalFormat);
    return facts != nullptr && facts->kind == Kind::srgb;
}

// Null has two causes: the table lacks the format, or its row has no "colors" spelling, as for the
// GL_RGBA that "rgba=8" stores. Callers must test before building a string from it.
const char* ColorFormat::name() const {
    const FormatFacts* facts = factsOf(internalFormat);
    return facts != nullptr ? facts->name : nullptr;
}

bool ColorFormat::operator==(const ColorFormat& other) const {
    return internalFormat == other.internalFormat && format == other.format && type == other.type &&
           isTexture == other.isTexture;
}

// Read from the class, which for a "colors" list describes the first entry. Class 4 gives 4 % 3 =
// 1 and so 16 bits; ColorFormat::bitsPerChannel answers for a single attachment.
int Layout::colorBits() const {
    const int precision = colorFormatClass % rgbaClassBase;
    return precision == fullFloatOffset ? 32 : precision == halfFloatOffset ? 16 : 8;
}

// What matches neither 16 nor 32 bits falls through to 24. That covers the packed
// GL_DEPTH24_STENCIL8 as well as GL_DEPTH_COMPONENT24.
int Layout::depthBits() const {
    return depthInternalFormat == GL_DEPTH_COMPONENT16                     ? 16
           : depthInternalFormat == GL_DEPTH_COMPONENT32 || depthIsFloat() ? 32
                                                                           : 24;
}

bool Layout::depthIsFloat() const {
    return depthInternalFormat == GL_DEPTH_COMPONENT32F ||
           depthInternalFormat == GL_DEPTH32F_STENCIL8;
}

namespace {

// True if any attachment in use passes the test. The second bound keeps the index inside `colors`
// should the count be larger than the array; with no attachments the answer is false.
template <typename Test> bool someColor(const Layout& layout, Test test) {
    for (int index = 0; index < layout.colorCount() && index < maxColorAttachments; ++index) {
        if (test(layout.colors[index])) {
            return true;
        }
    }
    return false;
}

} // namespace

bool Layout::hasIntegerColor() const {
    return someColor(*this, [](const ColorFormat& color) { return color.isInteger(); });
}

bool Layout::hasSrgbColor() const {
    return someColor(*this, [](const ColorFormat& color) { return color.isSrgb(); });
}

bool Layout::hasFloatColor() const {
    return someColor(*this, [](const ColorFormat& color) { return color.isFloat(); });
}

// Runs the token's key and value through the parser again, ignoring its recorded effect and
// fields. The token is not added to `tokens`, and one that is refused leaves the layout unchanged.
void Layout::apply(const LayoutToken& token) {
    std::uint32_t written = 0;
    applyToken(*this, token.key, token.value, written);
    fields |= written;
}

Layout parseLayout(const char* text) {
    Layout layout;
    // Null and an empty string both give the default layout without layoutStarted. A string of
    // spaces does get that bit, though it holds no token.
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
        // The search does not stop at the token's end and may find a later token's sign. In
        // "stencil rgba=8" the first token ends at 7 and the sign is at 12, so the test below
        // treats "stencil" as a key without a value.
        const std::string::size_type equals = string.find('=', start);
        if (equals < end) {
            // The first "=" splits the token and any further one stays in the value. For
            // "depth=24t" the sign is at 5 and the end at 9, so the value is the three characters
            // from 6.
            token.key = string.substr(start, equals - start);
            token.value = string.substr(equals + 1, end - equals - 1);
        } else {
            token.key = string.substr(start, end - start);
        }
        // Tokens are applied from left to right to one layout, which is why a later token
        // overrides an earlier one that writes the same fields.
        token.effect = applyToken(layout, token.key, token.value, token.fields);
        layout.fields |= token.fields;
        // Refused tokens are kept too, with their effect and position, so a caller can point at
        // them in the string. The move comes last because it empties the token's strings.
        layout.tokens.push_back(std::move(token));
        start = string.find_first_not_of(' ', end);
    }
    return layout;
}

// Goes through the C string, so text after an embedded null character is not read.
Layout parseLayout(const std::string& text) {
    return parseLayout(text.c_str());
}

// Works on a copy and returns what the request comes to once the rules between depth, stencil and
// compare are applied. The request itself stays as parsed.
Layout Layout::whatABuildMakes() const {
    Layout built = *this;
    if (!hasDepth) {
        // A stencil is dropped when there is no depth to pack it with.
        built.hasStencil = false;
    } else if (hasStencil) {
        // One object holds both: a stencil packs with 24-bit depth, or with float depth.
        built.stencilIsTexture = depthIsTexture;
        // Float depth keeps its precision and takes the packed float format. Any other depth goes
        // to 24 bits, so "depth=16 stencil" and "depth=32 stencil" both come out as "depth=24
        // stencil".
        if (depthIsFloat()) {
            built.depthInternalFormat = GL_DEPTH32F_STENCIL8;
            built.depthFormat = GL_DEPTH_STENCIL;
            built.depthType = GL_FLOAT_32_UNSIGNED_INT_24_8_REV;
        } else {
            built.depthInternalFormat = GL_DEPTH_COMPONENT24;
        }
    }
    // Comparing happens when a depth texture is sampled, so without one the function is cleared.
    // describe then leaves the "compare" token out.
    if (!built.hasDepth || !built.depthIsTexture) {
        built.compareFunction = GL_NONE;
    }
    return built;
}

std::string Layout::describe() const {
    return whatABuildMakes().describeRequest();
}

// Writes the layout as asked for, in a fixed token order whatever the order of the original
// string. describe gives the same form after the build rules have been applied.
std::string Layout::describeRequest() const {
    std::string tokens;
    const auto append = [&tokens](const std::string& token) {
        tokens += (tokens.empty() ? "" : " ") + token;
    };
    if (hasColor && colorsListed) {
        // Runs of equal entries as "Nx".
        std::string entries;
        // The loop has no increment of its own: the body moves `index` past the whole run. A run
        // is at least 1, so the loop ends.
        for (int index = 0; index < colorCount();) {
            int run = 1;
            // Equality includes isTexture, so a texture and a non-texture of one format are not
            // merged. Two rgba8 followed by an r32f texture come out as "2xrgba8,r32ft".
            while (index + run < colorCount() && colors[index + run] == colors[index]) {
                ++run;
            }
            const char* name = colors[index].name();
            entries += std::string(entries.empty() ? "" : ",") +
                       (run > 1 ? std::to_string(run) + "x" : "") +
                       (name != nullptr ? name : "rgba8") + (colors[index].isTexture ? "t" : "");
            index += run;
        }
        append("colors=" + entries);
    } else if (hasColor) {
        const std::string key = colorHasAlpha() ? "rgba=" : "rgb=";
        const std::string kind = colors[0].isTexture ? "t" : "";
        const int count = colorAttachmentCount;
        // For sixteen rgba textures this writes "rgba=16x16t rgba=8t". The first token sets the
        // count and class 4; the second holds no count pattern, so it keeps the 16 and returns the
        // class to 3.
        if (count == maxColorAttachments && colorBits() == 8) {
            // "16x" would also ask for half float; a second token puts the precision back and
            // keeps the count.
            append(key + "16x16" + kind);
            append(key + "8" + kind);
        } else {
            // A count of 1 is left out because the grammar has no pattern for it. Four half-float
            // rgb attachments that are not textures give "rgb=4x16".
            append(key + (count > 1 ? std::to_string(count) + "x" : "") +
                   std::to_string(colorBits()) + kind);
        }
    }
    // A float depth has no "depth" value: it is said as "depthstencil" with the new keys.
    const bool floatDepth = hasDepth && depthIsFloat();
    if (hasDepth && !floatDepth) {
        append("depth=" + std::to_string(depthBits()) + (depthIsTexture ? "t" : ""));
    }
    // With float depth the stencil is part of the "d32fs8" name written further down. A token of
    // its own would say it twice.
    if (hasStencil && !floatDepth) {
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
    // Written after any "depth" and "stencil" tokens could have been, and in their place: both are
    // skipped above when the depth is float.
    if (floatDepth) {
        append(std::string("depthstencil=") + (hasStencil ? "d32fs8" : "d32f") +
               (depthIsTexture ? "t" : ""));
    }
    for (const CompareName& entry : compareNames) {
        if (compareFunction == entry.function) {
            append(std::string("compare=") + entry.name);
        }
    }
    if (layerCount != 1) {
        append("layers=" + std::to_string(layerCount));
    }
    if (levelCount != 1) {
        // allLevels is a marker, not a number, and has to be written as the word that applyToken
        // turns back into it.
        append(levelCount == allLevels ? std::string("levels=all")
                                       : "levels=" + std::to_string(levelCount));
    }
    return tokens;
}

// Compares what the layouts ask for, not how they were written: tokens and `fields` are left out.
// "rgb=8 depth=24" and "depth=24 rgb=8" are therefore equal.
bool Layout::operator==(const Layout& other) const {
    if (hasColor != other.hasColor || hasDepth != other.hasDepth ||
        hasStencil != other.hasStencil || sampleCount != other.sampleCount ||
        textureTarget != other.textureTarget || compareFunction != other.compareFunction ||
        layerCount != other.layerCount || levelCount != other.levelCount ||
        needsPassThroughProgram != other.needsPassThroughProgram) {
        return false;
    }
    // Both sides agree on hasColor by now, so one test serves for both. Without color, leftover
    // formats and filters are ignored, as they ask for nothing.
    if (hasColor) {
        if (colorFormatClass != other.colorFormatClass || colorsListed != other.colorsListed ||
            colorAttachmentCount != other.colorAttachmentCount || minFilter != other.minFilter ||
            magFilter != other.magFilter) {
            return false;
        }
        // Slots past the count are not compared, since they may hold formats of an earlier token.
        // The second bound protects the array if the count is larger than it.
        for (int index = 0; index < colorAttachmentCount && index < maxColorAttachments; ++index) {
            if (colors[index] != other.colors[index]) {
                return false;
            }
        }
    }
    // As with color, depth details matter only if there is a depth. The upload format and type
    // count too, so "depth=24" and "depthstencil=d24s8" differ in more than the stencil.
    if (hasDepth && (depthIsTexture != other.depthIsTexture ||
                     depthInternalFormat != other.depthInternalFormat ||
                     depthFormat != other.depthFormat || depthType != other.depthType)) {
        return false;
    }
    // hasStencil is equal on both sides here. Without a stencil its texture flag carries no
    // meaning and cannot make two layouts differ.
    return !hasStencil || stencilIsTexture == other.stencilIsTexture;
}

} // namespace quorlith
