// libFuzzer target for the mode-string parse: the constructor and parseModeString, compared with
// a small model of the grammar written independently of the class, and the invariants a caller
// relies on.
//
// Input: the constructor's string, then optionally a NUL and a second string that
// parseModeString reads on top (so that what carries over from one configuration to the next
// is fuzzed too). An empty input constructs from a null pointer.
#include <quorlith/FramebufferObject.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The configuration members the parse writes or must leave alone, as the model keeps them.
struct Configuration {
    // The initial values are what a null or empty string leaves behind: applyModeString returns
    // before writing anything then, and matchesModel holds these values against a newly
    // constructed object. Classes 0 to 2 are the three precisions without alpha and 3 to 5 the
    // same with alpha, so 3 is plain 8-bit RGBA.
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
    // Carried from one string to the next, since applyModeString does not reset it: after
    // "rgba=4x8t", a second string "rgba=8" names no count and the layout keeps four attachments.
    int count = 1;
    bool needsPassThroughProgram = false;
    // Wider than the saturated 32-bit value it holds, and 0 when no multisampling was asked for.
    long long samples = 0;
    GLenum textureTarget = GL_TEXTURE_RECTANGLE_ARB;
    int layers = 1;
    int levels = 1; ///< 0 for "all"
    bool colorsListed = false;
    GLenum compare = GL_NONE;
};

// The "colors" entries: internal format, upload format and type, channels, and what kind of
// value a channel holds.
enum Kind { normalized, floating, integer };
// One accepted name with what the parse derives from it. Of the numeric fields, channels matters
// only as "four or not" and bits only as "16, 32 or other", and bits is consulted for floating
// kinds alone.
struct EntryFormat {
    const char* name;
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    int channels;
    int bits;
    Kind kind;
};
// Names are matched whole once the count prefix and the texture suffix are off. That stays
// unambiguous because no name begins with a digit or ends in "t"; a new row must keep to both, and
// must not repeat a name.
const EntryFormat entryFormats[] = {
    {"r8", GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 8, normalized},
    {"rg8", GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, 8, normalized},
    {"rgb8", GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3, 8, normalized},
    {"rgba8", GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 8, normalized},
    {"r16", GL_R16, GL_RED, GL_UNSIGNED_SHORT, 1, 16, normalized},
    {"rg16", GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 2, 16, normalized},
    {"rgba16", GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 4, 16, normalized},
    {"rgb10a2", GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, 10, normalized},
    {"srgba8", GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 8, normalized},
    {"r16f", GL_R16F, GL_RED, GL_HALF_FLOAT, 1, 16, floating},
    {"rg16f", GL_RG16F, GL_RG, GL_HALF_FLOAT, 2, 16, floating},
    {"rgb16f", GL_RGB16F, GL_RGB, GL_HALF_FLOAT, 3, 16, floating},
    {"rgba16f", GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 4, 16, floating},
    {"r32f", GL_R32F, GL_RED, GL_FLOAT, 1, 32, floating},
    {"rg32f", GL_RG32F, GL_RG, GL_FLOAT, 2, 32, floating},
    {"rgb32f", GL_RGB32F, GL_RGB, GL_FLOAT, 3, 32, floating},
    {"rgba32f", GL_RGBA32F, GL_RGBA, GL_FLOAT, 4, 32, floating},
    {"r11g11b10f", GL_R11F_G11F_B10F, GL_RGB, GL_FLOAT, 3, 11, floating},
    {"r8ui", GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, 1, 8, integer},
    {"r16ui", GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 1, 16, integer},
    {"r32ui", GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 1, 32, integer},
    {"rg8ui", GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE, 2, 8, integer},
    {"rg16ui", GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, 2, 16, integer},
    {"rg32ui", GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, 2, 32, integer},
    {"rgba8ui", GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, 8, integer},
    {"rgba16ui", GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, 4, 16, integer},
    {"rgba32ui", GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 4, 32, integer},
    {"r8i", GL_R8I, GL_RED_INTEGER, GL_BYTE, 1, 8, integer},
    {"r16i", GL_R16I, GL_RED_INTEGER, GL_SHORT, 1, 16, integer},
    {"r32i", GL_R32I, GL_RED_INTEGER, GL_INT, 1, 32, integer},
    {"rg8i", GL_RG8I, GL_RG_INTEGER, GL_BYTE, 2, 8, integer},
    {"rg16i", GL_RG16I, GL_RG_INTEGER, GL_SHORT, 2, 16, integer},
    {"rg32i", GL_RG32I, GL_RG_INTEGER, GL_INT, 2, 32, integer},
    {"rgba8i", GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, 4, 8, integer},
    {"rgba16i", GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT, 4, 16, integer},
    {"rgba32i", GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, 4, 32, integer},
};

// A whole decimal number from 1, saturating at the largest 32-bit count; 0 when the value is
// not one (so the token is skipped).
long long wholeCount(const std::string& value) {
    // An empty value and "0" both give 0, which callers read as "no count here". Leading zeros are
    // accepted, so "007" is 7, while one stray character, as in "12a", voids the whole value.
    if (value.empty()) {
        return 0;
    }
    long long count = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') {
            return 0;
        }
        // Clamping at each digit keeps the product small enough for 64 bits however long the value
        // is. Once at the limit the count stays there, but the loop goes on, because a later
        // non-digit must still give 0.
        count = std::min<long long>(count * 10 + (c - '0'), 0x7FFFFFFF);
    }
    return count;
}

// A match anywhere in the value counts, which makes the "rgba", "rgb", "depth" and "stencil"
// values loose: order and surrounding characters do not matter. The listed formats use whole-name
// comparison instead.
bool has(const std::string& value, const char* text) {
    return value.find(text) != std::string::npos;
}

void applyColor(Configuration& model, const std::string& value, bool withAlpha) {
    const bool full = has(value, "32");
    // The digits of an attachment count are searched too. "16x8t" holds "16", so it gives sixteen
    // attachments and also half-float precision: class 4 with alpha. A value with both "32" and
    // "16" is taken as 32.
    const bool half = !full && has(value, "16");
    // Internal formats by precision (8, 16, 32 bits), without and with alpha.
    const GLenum internalFormats[2][3] = {{GL_RGB, GL_RGB16F_ARB, GL_RGB32F_ARB},
                                          {GL_RGBA, GL_RGBA16F_ARB, GL_RGBA32F_ARB}};
    const int precision = full ? 2 : half ? 1 : 0;
    model.formatClass = (withAlpha ? 3 : 0) + precision;
    model.hasColor = true;
    // The later color token wins: an "rgba" or "rgb" after a "colors" token turns the layout back
    // into a uniform one.
    model.colorsListed = false;
    model.colorIsTexture = has(value, "t");
    model.colorFormat = withAlpha ? GL_RGBA : GL_RGB;
    // The bool serves as the row index: false picks the formats without alpha, true those with it.
    model.colorInternalFormat = internalFormats[withAlpha][precision];
    model.colorType = full ? GL_FLOAT : half ? GL_HALF_FLOAT_ARB : GL_UNSIGNED_BYTE;
    model.filter = full ? GL_NEAREST : GL_LINEAR;
    // Only ever switched on here, so "rgba=16 rgb=8" still needs the program although its last
    // token is 8-bit. The reset comes with the next non-empty string.
    model.needsPassThroughProgram = model.needsPassThroughProgram || precision != 0;
    // Two-digit counts are looked for first; "1x" and counts past 16 name nothing.
    for (int count : {10, 11, 12, 13, 14, 15, 16, 2, 3, 4, 5, 6, 7, 8, 9}) {
        // The order of the counts matters because "12x" also contains "2x"; trying 12 first gives
        // 12. When nothing matches, the count from before stays.
        if (has(value, (std::to_string(count) + "x").c_str())) {
            model.count = count;
            break;
        }
    }
}

// No value is refused: "depth" alone, or one without a known size, still asks for a 24-bit depth.
// The stencil members are left as they are.
void applyDepth(Configuration& model, const std::string& value) {
    model.hasDepth = true;
    model.depthIsTexture = has(value, "t");
    model.depthFormat = GL_DEPTH_COMPONENT;
    // Format and type are written back on each call because an earlier "depthstencil" token may
    // have left a packed format or a float type in them.
    model.depthType = GL_UNSIGNED_BYTE;
    model.depthInternalFormat = has(value, "32")   ? GL_DEPTH_COMPONENT32
                                : has(value, "24") ? GL_DEPTH_COMPONENT24
                                : has(value, "16") ? GL_DEPTH_COMPONENT16
                                                   : GL_DEPTH_COMPONENT24;
}

// Comma-separated [Nx]NAME[t] entries, sixteen attachments at most; anything else skips the
// token whole.
void applyColors(Configuration& model, const std::string& value) {
    // Entries gather here first and the model is written only after the last one has passed, so
    // each early return leaves the configuration exactly as it was.
    std::vector<std::pair<const EntryFormat*, bool>> entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = value.find(',', start);
        // A trailing comma, or an empty value, yields an empty entry. That matches no name and
        // refuses the token, which is why the list holds at least one entry once the loop ends.
        std::string entry =
            value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int repeat = 1;
        std::size_t digits = 0;
        // The cast is needed because fuzz input holds arbitrary bytes, and isdigit is undefined
        // for a negative char other than EOF.
        while (digits < entry.size() && std::isdigit(static_cast<unsigned char>(entry[digits]))) {
            ++digits;
        }
        if (digits > 0) {
            // The length test comes before the index, so an entry of digits alone is refused
            // without reading past its end. Two digits at most also keep atoi in range. For
            // "4xrgba8t", one digit is followed by "x", the repeat is 4 and "rgba8t" remains.
            if (digits > 2 || digits >= entry.size() || entry[digits] != 'x') {
                return;
            }
            repeat = std::atoi(entry.substr(0, digits).c_str());
            if (repeat < 2 || repeat > 16) {
                return;
            }
            entry.erase(0, digits + 1);
        }
        const bool texture = !entry.empty() && entry.back() == 't';
        if (texture) {
            entry.pop_back();
        }
        const EntryFormat* found = nullptr;
        for (const EntryFormat& format : entryFormats) {
            found = entry == format.name ? &format : found;
        }
        // The sum is tested before the insert, so the list never grows past sixteen: "16xr8,r8"
        // fails on its second entry with 16 + 1 = 17.
        if (found == nullptr || entries.size() + repeat > 16) {
            return;
        }
        entries.insert(entries.end(), static_cast<std::size_t>(repeat), {found, texture});
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    // The single-valued members describe the first entry only; the count and the pass-through flag
    // take in the whole list.
    const EntryFormat& first = *entries[0].first;
    // Normalized and integer kinds count as precision 0 whatever their width, as does the 11-bit
    // float. So "rg16f" gives class 0 + 1 = 1, "rgba32f" gives 3 + 2 = 5, and "rgba32ui" gives 3 +
    // 0 = 3.
    const int precision = first.kind != floating ? 0
                          : first.bits == 16     ? 1
                          : first.bits == 32     ? 2
                                                 : 0;
    model.formatClass = (first.channels == 4 ? 3 : 0) + precision;
    model.hasColor = true;
    model.colorsListed = true;
    model.colorIsTexture = entries[0].second;
    model.colorFormat = first.format;
    model.colorInternalFormat = first.internalFormat;
    model.colorType = first.type;
    // Integer textures cannot be filtered linearly in OpenGL: with a linear filter they are
    // incomplete. They therefore get nearest even at precision 0.
    model.filter = first.kind == integer || precision == 2 ? GL_NEAREST : GL_LINEAR;
    model.count = static_cast<int>(entries.size());
    for (const auto& [format, texture] : entries) {
        // One floating entry anywhere is enough, so "rgba8,rgba16f" sets the flag though its first
        // entry is normalized. A 16-bit normalized entry does not.
        model.needsPassThroughProgram = model.needsPassThroughProgram || format->kind == floating;
    }
}

void applyDepthStencil(Configuration& model, std::string value) {
    const bool texture = !value.empty() && value.back() == 't';
    if (texture) {
        value.pop_back();
    }
    struct Named {
        const char* name;
        GLenum internalFormat, format, type;
        bool stencil;
    };
    const Named names[] = {
        {"d16", GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, false},
        {"d24", GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, false},
        {"d32", GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, false},
        {"d32f", GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, false},
        {"d24s8", GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true},
        {"d32fs8", GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, true},
    };
    // A value that matches no row changes nothing, not even the presence of depth.
    for (const Named& named : names) {
        if (value == named.name) {
            model.hasDepth = true;
            model.depthIsTexture = texture;
            model.depthInternalFormat = named.internalFormat;
            model.depthFormat = named.format;
            model.depthType = named.type;
            // Written for depth-only rows as well, so token order counts: "stencil
            // depthstencil=d24" ends without a stencil, "depthstencil=d24 stencil" with one.
            model.hasStencil = named.stencil;
            model.stencilIsTexture = texture;
        }
    }
}

void applyToken(Configuration& model, const std::string& token) {
    // Only the first "=" splits. Without one the whole token is the key and its value is empty, so
    // "depth" acts like "depth=". Keys are compared whole and case-sensitively, and an unknown key
    // has no effect.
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
        // This assignment happens for any value, so "samples=4 samples=1" ends at 0. A bad
        // "layers" or "levels" value, by contrast, keeps what an earlier token set.
        model.samples = count >= 2 ? count : 0;
    } else if (key == "colors") {
        applyColors(model, value);
    } else if (key == "depthstencil") {
        applyDepthStencil(model, value);
    } else if (key == "compare") {
        const std::pair<const char*, GLenum> functions[] = {
            {"never", GL_NEVER},       {"less", GL_LESS},     {"lequal", GL_LEQUAL},
            {"equal", GL_EQUAL},       {"gequal", GL_GEQUAL}, {"greater", GL_GREATER},
            {"notequal", GL_NOTEQUAL}, {"always", GL_ALWAYS}};
        for (const auto& [name, function] : functions) {
            model.compare = value == name ? function : model.compare;
        }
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
        // Zero means "all" in the model and failure from wholeCount, so the word itself is tested
        // again: "levels=all" stores 0, while "levels=0" leaves the member alone.
        model.levels = value == "all" || count >= 1 ? static_cast<int>(count) : model.levels;
    }
}

// Tokens are the maximal runs of characters other than the space.
void applyModeString(Configuration& model, const char* modeString) {
    // An empty string changes nothing at all, whereas a single space passes this test, clears the
    // members below and applies no token.
    if (modeString == nullptr || *modeString == '\0') {
        return;
    }
    // What is not reset here carries over. After "rgba=4x8t", the string "depth=24" clears
    // hasColor, but the texture flag, formats, filter and count of four remain, and matchesModel
    // expects the object to keep them too.
    model.hasColor = model.hasDepth = model.hasStencil = false;
    model.needsPassThroughProgram = false;
    model.samples = 0;
    model.textureTarget = GL_TEXTURE_RECTANGLE_ARB;
    model.layers = 1;
    model.levels = 1;
    model.compare = GL_NONE;
    std::string token;
    for (const char* c = modeString;; ++c) {
        // The terminating NUL ends a token as a space does, so the last one is applied before the
        // return. A tab or newline is an ordinary character and becomes part of its token.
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

// Aborting is how libFuzzer learns of a failure and keeps the input. Printing with %s stops at an
// embedded NUL, which is also where the parse of the second string ends.
[[noreturn]] void fail(const char* what, const std::string& first, const std::string& second) {
    std::fprintf(stderr,
                 "mode-string invariant broken: %s\n  constructor: \"%s\"\n  then: \"%s\"\n", what,
                 first.c_str(), second.c_str());
    std::abort();
}

// Every member the parse may write, and the ones it must never touch.
bool sameConfiguration(const FramebufferObject& a, const FramebufferObject& b) {
    // Both objects went through the same calls, so a difference means the result depended on
    // something besides the string, such as a member never given a value.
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
           a.levelCount == b.levelCount && a.colorsListed == b.colorsListed &&
           a.depthCompareFunction == b.depthCompareFunction &&
           a.passThroughProgramCreated == b.passThroughProgramCreated;
}

// The presence flags decide which members mean something, but the parse writes the others as
// well, so every one is compared.
bool matchesModel(const FramebufferObject& object, const Configuration& model) {
    // The wrap modes, the 512 by 512 size and the two creation flags are compared with constants,
    // because no key in the model writes them and the fuzzer never builds the object.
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
           object.attachmentHeight == 512 && !object.passThroughProgramCreated &&
           object.colorsListed == model.colorsListed &&
           object.depthCompareFunction == model.compare;
}

// The layout a build of the members makes, which a canonical string must reproduce on a new
// object: a stencil exists only beside depth, inside the depth object (of its kind, 24 bits).
// A listed layout's entries too; a float depth packs a stencil as float depth, any other as
// 24 bits; a compare function counts only with a depth texture.
GLenum builtDepthFormat(const FramebufferObject& fbo) {
    const bool floatDepth = fbo.depthInternalFormat == GL_DEPTH_COMPONENT32F ||
                            fbo.depthInternalFormat == GL_DEPTH32F_STENCIL8;
    // With a stencil the requested depth size stops mattering unless it is float: "depth=16
    // stencil" and "depth=24 stencil" both come out as the same 24-bit value, which here only
    // serves for comparison.
    if (!fbo.hasStencil) {
        return fbo.depthInternalFormat == GL_DEPTH24_STENCIL8 ? GLenum{GL_DEPTH_COMPONENT24}
                                                              : fbo.depthInternalFormat;
    }
    return floatDepth ? GLenum{GL_DEPTH32F_STENCIL8} : GLenum{GL_DEPTH_COMPONENT24};
}

bool sameBuiltLayout(const FramebufferObject& a, const FramebufferObject& b) {
    // When neither object has color, the remaining color members are leftovers from an earlier
    // string and are ignored.
    bool sameColor =
        a.hasColor == b.hasColor &&
        (!a.hasColor ||
         (a.colorFormatClass == b.colorFormatClass && a.colorIsTexture == b.colorIsTexture &&
          a.colorAttachmentCount == b.colorAttachmentCount && a.colorsListed == b.colorsListed));
    // Starts at 1 because entry 0 is compared through colorInternalFormat below. The counts are
    // already known to be equal here, so one bound serves both arrays.
    for (int i = 1; sameColor && a.hasColor && a.colorsListed && i < a.colorAttachmentCount; ++i) {
        sameColor = a.colorAttachmentFormats[i] == b.colorAttachmentFormats[i];
    }
    if (sameColor && a.hasColor && a.colorsListed) {
        sameColor = a.colorInternalFormat == b.colorInternalFormat;
    }
    const auto compareOf = [](const FramebufferObject& fbo) {
        return fbo.hasDepth && fbo.depthIsTexture ? fbo.depthCompareFunction : GLenum{GL_NONE};
    };
    if (compareOf(a) != compareOf(b)) {
        return false;
    }
    // A stencil asked for without depth counts as none, so "stencil" alone compares equal to a
    // layout that never mentioned it.
    const bool aStencil = a.hasDepth && a.hasStencil;
    const bool bStencil = b.hasDepth && b.hasStencil;
    const GLenum aDepth = builtDepthFormat(a);
    const GLenum bDepth = builtDepthFormat(b);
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
    // The bytes "rgba=8", NUL, "depth=24" become two parses. With no NUL, the whole input is the
    // first string and parseModeString is not called.
    const std::size_t split = input.find('\0');
    const std::string first = input.substr(0, split);
    const bool hasSecond = split != std::string::npos;
    // A NUL as the last byte gives an empty second string that is still parsed, which exercises
    // the case where nothing may change.
    const std::string second = hasSecond ? input.substr(split + 1) : "";

    // The parse must read, not write, the caller's strings: they live in writable buffers here.
    std::vector<char> firstBuffer(first.c_str(), first.c_str() + first.size() + 1);
    // The second part may hold further NULs, so it is cut at the first one, as a C string reader
    // would see it; the extra 1 copies the terminator.
    std::vector<char> secondBuffer(second.c_str(),
                                   second.c_str() + std::strlen(second.c_str()) + 1);
    // Only an input of no bytes gives the null pointer. One that starts with a NUL constructs from
    // an empty string instead.
    const char* firstString = size == 0 ? nullptr : firstBuffer.data();

    FramebufferObject object(firstString);
    FramebufferObject twin(firstString);
    Configuration model;
    // The model must receive the same strings in the same order as the objects, since its state
    // carries over between them just as theirs does.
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
    // The model stays within both ranges, so matchesModel would catch these cases as well; testing
    // them first gives the more precise message.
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
    // A new object has no history, so the canonical string must spell out what was carried over:
    // after "rgba=4x8t" and then "rgba=8", it has to name the four attachments.
    const FramebufferObject described(canonical.c_str());
    // Layouts are compared rather than all members, because the first object may still hold
    // leftovers in members its presence flags switch off.
    if (!sameBuiltLayout(described, object) || described.describe() != canonical) {
        fail(("describe() gives \"" + canonical + "\", another layout").c_str(), first, second);
    }
    return 0;
}
