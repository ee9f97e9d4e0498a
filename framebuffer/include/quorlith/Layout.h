// quorlith::Layout: what a mode string describes, as a value. `parseLayout` reads a string
// without OpenGL into the attachments it asks for, the tokens as they were read (key, value,
// byte span, what each set or why it was skipped) and which parts of a configuration the string
// sets; `describe` gives the canonical string of what a build of it makes; two layouts compare
// equal when they ask for the same attachments. FramebufferObject reads its mode strings through
// this type, so every reader of a string (the class, the tool's explanation, the tests) sees the
// one grammar.
//
// The grammar in brief (docs/framebuffer.md has it whole): space-separated tokens; a token is a
// key, optionally "=" and a value. Keys "rgba"/"rgb" (color: "4x" a count, "16"/"32" half/full
// float, searched for anywhere in the value), "depth" ("16", "24", "32" bits), "stencil"
// (packed with depth), "samples" (leading digits), "target" ("rect", "2d", "cube", "2darray",
// "3d", "cubearray"), "layers" and "levels" (whole numbers from 1; "levels=all"). A "t" in a
// value asks for a texture, its absence for a renderbuffer. Other keys are skipped.
// Keys with whole values, read as a whole or skipped as a whole:
// - "colors=E[,E...]", E = [Nx]NAME[t]: one format per color attachment (at most sixteen; "Nx"
//   repeats an entry, 2 to 16 times). NAME: r8 rg8 rgb8 rgba8 r16 rg16 rgba16 rgb10a2 srgba8
//   r16f rg16f rgb16f rgba16f r32f rg32f rgb32f rgba32f r11g11b10f r8ui r16ui r32ui rg8ui
//   rg16ui rg32ui rgba8ui rgba16ui rgba32ui r8i r16i r32i rg8i rg16i rg32i rgba8i rgba16i
//   rgba32i. A color token like "rgba"/"rgb": the later of them sets the color layout. A layout
//   of "colors" draws into every color attachment.
// - "depthstencil=d16|d24|d32|d32f|d24s8|d32fs8", optionally with "t": depth and stencil
//   together, the "s8" forms with a stencil, the others without. A later "depth" token replaces
//   the depth and keeps the stencil choice; a later "stencil" token adds a stencil, packed with
//   24-bit depth as ever, except after d32f, where it makes d32fs8.
// - "compare=never|less|lequal|equal|gequal|greater|notequal|always": a depth texture compares
//   (GL_COMPARE_REF_TO_TEXTURE, linear filters: a shadow map). Every string starts without.
#pragma once

#include <quorlith/Export.h>
#include <quorlith/GlHeader.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorlith {

/// Most color attachments a layout holds (GL_COLOR_ATTACHMENT0..15).
constexpr int maxColorAttachments = 16;
/// Fewest samples that make a multisample framebuffer; a smaller count means none.
constexpr std::int32_t minSampleCount = 2;
/// The level count of "levels=all": the full mip chain of the size the layout is built at.
constexpr std::int32_t allLevels = 0;
/// Largest sample count the parse keeps: larger values are clamped to it, never wrapped.
constexpr std::int32_t maxParsedSampleCount = 0x7FFFFFFF;

/// The parts of a configuration a mode string can set; a layout records which it set, so that
/// reading it "on top of" a configuration writes exactly those.
enum LayoutField : std::uint32_t {
    /// The string has a token or a space: presence flags, pass-through, samples, target, layers
    /// and levels start over from none, none, false, 0, rectangle textures, 1 and 1.
    layoutStarted = 1u << 0,
    layoutColor = 1u << 1,      ///< every color format member and the color kind
    layoutColorCount = 1u << 2, ///< the number of color attachments
    layoutDepth = 1u << 3,      ///< every depth member
    layoutStencil = 1u << 4,    ///< the stencil kind
    layoutSamples = 1u << 5,    ///< samples per pixel
    layoutTarget = 1u << 6,     ///< the texture target
    layoutCompare = 1u << 7,    ///< the depth texture's compare function
    layoutLayers = 1u << 8,     ///< the layers of an array, 3D or cube-array target
    layoutLevels = 1u << 9,     ///< the mip levels of every texture attachment
};

/// What one token did to the layout, or why it did nothing.
enum class TokenEffect {
    color,        ///< "rgba" or "rgb": the color attachments
    depth,        ///< "depth": the depth attachment
    stencil,      ///< "stencil": the stencil attachment
    samples,      ///< "samples": samples per pixel
    target,       ///< "target": the texture target
    colors,       ///< "colors": one format per color attachment
    depthStencil, ///< "depthstencil": depth and stencil formats together
    compare,      ///< "compare": the depth texture's compare function
    layers,       ///< "layers": array layers, 3D slices or cubes of a cube array
    levels,       ///< "levels": mip levels of every texture attachment
    unknownKey,   ///< skipped: no key the parse knows
    unknownValue, ///< skipped: a key the parse knows with a value it does not take
};

/// One token as the parse read it.
struct QUORLITH_EXPORT LayoutToken {
    std::string key;        ///< the text before the first "=" (all of it without one)
    std::string value;      ///< the text after the first "=", later "=" included
    std::size_t offset = 0; ///< byte offset of the token in the string
    std::size_t length = 0; ///< its length in bytes
    TokenEffect effect = TokenEffect::unknownKey;
    std::uint32_t fields = 0; ///< the LayoutField bits it wrote
    bool operator==(const LayoutToken& other) const;
    bool operator!=(const LayoutToken& other) const { return !(*this == other); }
};

/// The format of one color attachment.
struct QUORLITH_EXPORT ColorFormat {
    GLenum internalFormat = GL_RGBA; ///< as asked of the GL (a float texture's first choice)
    GLenum format = GL_RGBA;         ///< pixel format of its (empty) texture upload
    GLenum type = GL_UNSIGNED_BYTE;  ///< pixel type of that upload
    bool isTexture = false;          ///< a texture, else a renderbuffer

    /// Channels: 1 (R), 2 (RG), 3 (RGB) or 4 (RGBA).
    int channels() const;
    bool hasAlpha() const { return channels() == 4; }
    /// Bits per channel: 8 for unsized and 8-bit formats, 16 or 32 for those sizes (half or
    /// full float among them), 10 for rgb10a2 (its colors), 11 for r11g11b10f.
    int bitsPerChannel() const;
    /// Half or full float (r11g11b10f included).
    bool isFloat() const;
    /// Signed or unsigned integer, read and written as integers (never normalized).
    bool isInteger() const;
    /// Unsigned integer.
    bool isUnsignedInteger() const;
    /// sRGB-encoded 8-bit color.
    bool isSrgb() const;
    /// Its name in a "colors" entry ("rgba16f"), or null for a format no entry names (the
    /// unsized GL_RGB and GL_RGBA of "rgb"/"rgba").
    const char* name() const;
    bool operator==(const ColorFormat& other) const;
    bool operator!=(const ColorFormat& other) const { return !(*this == other); }
};

/// What a mode string sets, with its defaults those of a new FramebufferObject. The members
/// carry the names of the FramebufferObject members they go to.
struct QUORLITH_EXPORT Layout {
    // Color: one format per attachment, the first `colorAttachmentCount` used.
    bool hasColor = false;
    std::int32_t colorFormatClass = 3; ///< 0..5: rgb 8/16/32 bit, then rgba 8/16/32 bit
    std::int32_t colorAttachmentCount = 1;
    ColorFormat colors[maxColorAttachments];
    GLenum minFilter = GL_LINEAR; ///< sampling filters of every texture attachment
    GLenum magFilter = GL_LINEAR;
    /// Some color token of the string asked for float color (it stays set for the string).
    bool needsPassThroughProgram = false;
    /// The color layout came from a "colors" token: each attachment is made from its own entry,
    /// and every color attachment is a draw buffer.
    bool colorsListed = false;

    // Depth, and the stencil that shares its object.
    bool hasDepth = false;
    bool depthIsTexture = false;
    GLenum depthInternalFormat = GL_DEPTH_COMPONENT24;
    GLenum depthFormat = GL_DEPTH_COMPONENT; ///< pixel format of its texture upload
    GLenum depthType = GL_UNSIGNED_BYTE;     ///< pixel type of that upload
    bool hasStencil = false;
    bool stencilIsTexture = false; ///< what the stencil token said; see whatABuildMakes()

    std::int32_t sampleCount = 0; ///< 0 for none, else 2 or more
    GLenum textureTarget = GL_TEXTURE_RECTANGLE_ARB;
    /// The depth texture's compare function ("compare"), GL_NONE for none.
    GLenum compareFunction = GL_NONE;
    /// Array layers ("target=2darray"), 3D slices ("target=3d") or cubes ("target=cubearray");
    /// 1 for the other targets. Started at 1 with the target.
    std::int32_t layerCount = 1;
    /// Mip levels of every texture attachment, or allLevels ("levels=all") for the full chain.
    /// Started at 1 with the target.
    std::int32_t levelCount = 1;

    /// The LayoutField bits the string set (0 for a null or empty string, which changes nothing).
    std::uint32_t fields = 0;
    /// The tokens, in the string's order, skipped ones included.
    std::vector<LayoutToken> tokens;

    /// Color attachment 0's format: what the class's colorFormat, colorInternalFormat,
    /// colorType and colorIsTexture hold.
    const ColorFormat& firstColor() const { return colors[0]; }
    bool colorHasAlpha() const { return colorFormatClass >= 3; }
    /// 8, 16 (half float) or 32 (float): the precision of the color format class.
    int colorBits() const;
    /// Whether the color format class is half or full float.
    bool colorIsFloat() const { return colorBits() != 8; }
    /// 16, 24 or 32: the depth precision (24 for a packed depth-stencil format, 32 for float).
    int depthBits() const;
    /// Whether the depth is 32-bit float (d32f, d32fs8).
    bool depthIsFloat() const;
    /// How many color attachments the layout has (0 without color).
    int colorCount() const { return hasColor ? colorAttachmentCount : 0; }
    /// Whether some color attachment is an integer, an sRGB or a float one.
    bool hasIntegerColor() const;
    bool hasSrgbColor() const;
    bool hasFloatColor() const;

    /// Folds one more token into the layout, as the parse does with each token in turn (its
    /// key and value are read again; offset, length and effect are not looked at).
    void apply(const LayoutToken& token);

    /// The layout a build of this one makes, as far as it is known without a GL: a stencil
    /// without depth is not made; with depth, the stencil shares the depth object, so it is of
    /// the depth object's kind and the depth is 24 bits (packed depth-stencil), or the float
    /// d32fs8 after a float depth; a compare function needs a depth texture.
    Layout whatABuildMakes() const;

    /// The canonical mode string of whatABuildMakes(): color, depth, stencil, samples and target
    /// tokens in that order (target only for 2D textures, samples only from 2), then
    /// "depthstencil" (for the formats "depth" cannot say: d32f, d24s8, d32fs8, in place of the
    /// depth and stencil tokens) and "compare"; each value in the one form the parse reads back
    /// as the same layout ("rgba=16x16t" for what "rgba=16x8t" makes). Sixteen 8-bit
    /// attachments take two tokens ("16" in a color value always asks for half float):
    /// "rgb[a]=16x16t rgb[a]=8t". A "colors" layout keeps its "colors" form, runs of equal
    /// entries as "Nx" (it draws into every attachment, which no "rgba" layout does).
    std::string describe() const;
    /// The same canonical form of the layout as asked, before the build adjusts the stencil
    /// ("depth=16t stencil=t" stays so; "stencil" alone stays "stencil"): for a caller that
    /// names requests, such as a plan of layouts to try.
    std::string describeRequest() const;

    /// Whether both ask for the same attachments: presence, kinds, formats, count, samples,
    /// target, compare function, pass-through and whether the colors are listed. What an absent
    /// attachment would have been, the tokens and the fields set are not compared.
    bool operator==(const Layout& other) const;
    bool operator!=(const Layout& other) const { return !(*this == other); }
};

/// Reads a mode string (null or empty: nothing set) into a layout, starting from the defaults.
/// Makes no OpenGL call, prints nothing, takes time linear in the string's length.
QUORLITH_EXPORT Layout parseLayout(const char* text);
QUORLITH_EXPORT Layout parseLayout(const std::string& text);

/// The keys the parse knows, in the order describe() writes them.
QUORLITH_EXPORT extern const char* const layoutKeys[];
QUORLITH_EXPORT extern const std::size_t layoutKeyCount;

} // namespace quorlith
