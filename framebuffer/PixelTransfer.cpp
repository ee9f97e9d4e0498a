// The tables of PixelTransfer.h: the kind of every internal format the class builds, and which
// pixel formats and types the GL reads each kind as (glReadPixels' rules in OpenGL 3.0 and
// later: integer formats only for integer color buffers and never for the others, float types
// never with an integer format, packed types only with a format of as many components).
#include "PixelTransfer.h"

#include <iterator>

namespace quorlith::detail {
namespace {

// Answers three questions from constant tables, with no GL call: what kind an internal format is,
// how many bytes a pixel of a given format and type takes, and whether a kind accepts a clear
// value. The usual path runs from colorKindOf, which turns an internal format into a kind, to
// readablePixelBytes, which looks up the format and the type, lets readable judge the three
// classes together and then works out the size. A failed lookup has two meanings: an unlisted
// internal format becomes the permissive kind unknown, while an unlisted pixel format or type
// makes the size 0, a refusal. Nothing here is mutable, so calls may come in any order.
struct FormatKind {
    GLenum internalFormat;
    AttachmentKind kind;
};

// Every internal format a color attachment can be built with: the unsized ones and the float
// fallbacks of the mode string's color classes, and the sized formats of the format vocabulary.
constexpr FormatKind colorKinds[] = {
    {GL_RGB, AttachmentKind::normalized},
    {GL_RGBA, AttachmentKind::normalized},
    {GL_R8, AttachmentKind::normalized},
    {GL_RG8, AttachmentKind::normalized},
    {GL_RGB8, AttachmentKind::normalized},
    {GL_RGBA8, AttachmentKind::normalized},
    {GL_R16, AttachmentKind::normalized},
    {GL_RG16, AttachmentKind::normalized},
    {GL_RGB16, AttachmentKind::normalized},
    {GL_RGBA16, AttachmentKind::normalized},
    {GL_RGB10_A2, AttachmentKind::normalized},
    {GL_SRGB8, AttachmentKind::srgb},
    {GL_SRGB8_ALPHA8, AttachmentKind::srgb},
    {GL_R16F, AttachmentKind::floating},
    {GL_RG16F, AttachmentKind::floating},
    {GL_RGB16F, AttachmentKind::floating},
    {GL_RGBA16F, AttachmentKind::floating},
    {GL_R32F, AttachmentKind::floating},
    {GL_RG32F, AttachmentKind::floating},
    {GL_RGB32F, AttachmentKind::floating},
    {GL_RGBA32F, AttachmentKind::floating},
    {GL_R11F_G11F_B10F, AttachmentKind::floating},
    {GL_FLOAT_RGB16_NV, AttachmentKind::floating},
    {GL_FLOAT_RGB32_NV, AttachmentKind::floating},
    {GL_FLOAT_RGBA16_NV, AttachmentKind::floating},
    {GL_FLOAT_RGBA32_NV, AttachmentKind::floating},
    {GL_R8UI, AttachmentKind::unsignedInteger},
    {GL_R16UI, AttachmentKind::unsignedInteger},
    {GL_R32UI, AttachmentKind::unsignedInteger},
    {GL_RG8UI, AttachmentKind::unsignedInteger},
    {GL_RG16UI, AttachmentKind::unsignedInteger},
    {GL_RG32UI, AttachmentKind::unsignedInteger},
    {GL_RGB8UI, AttachmentKind::unsignedInteger},
    {GL_RGB16UI, AttachmentKind::unsignedInteger},
    {GL_RGB32UI, AttachmentKind::unsignedInteger},
    {GL_RGBA8UI, AttachmentKind::unsignedInteger},
    {GL_RGBA16UI, AttachmentKind::unsignedInteger},
    {GL_RGBA32UI, AttachmentKind::unsignedInteger},
    {GL_RGB10_A2UI, AttachmentKind::unsignedInteger},
    {GL_R8I, AttachmentKind::signedInteger},
    {GL_R16I, AttachmentKind::signedInteger},
    {GL_R32I, AttachmentKind::signedInteger},
    {GL_RG8I, AttachmentKind::signedInteger},
    {GL_RG16I, AttachmentKind::signedInteger},
    {GL_RG32I, AttachmentKind::signedInteger},
    {GL_RGB8I, AttachmentKind::signedInteger},
    {GL_RGB16I, AttachmentKind::signedInteger},
    {GL_RGB32I, AttachmentKind::signedInteger},
    {GL_RGBA8I, AttachmentKind::signedInteger},
    {GL_RGBA16I, AttachmentKind::signedInteger},
    {GL_RGBA32I, AttachmentKind::signedInteger},
    // A depth format in a color slot is no color; listed so that the table names every format
    // an attachment of the class can have.
    {GL_DEPTH_COMPONENT, AttachmentKind::depth},
    {GL_DEPTH_COMPONENT16, AttachmentKind::depth},
    {GL_DEPTH_COMPONENT24, AttachmentKind::depth},
    {GL_DEPTH_COMPONENT32, AttachmentKind::depth},
    {GL_DEPTH_COMPONENT32F, AttachmentKind::depth},
    {GL_DEPTH_STENCIL, AttachmentKind::depth},
    {GL_DEPTH24_STENCIL8, AttachmentKind::depth},
    {GL_DEPTH32F_STENCIL8, AttachmentKind::depth},
};

// Sorts pixel formats by the rule that readable applies to them, not by their component count,
// which PixelFormat keeps apart.
enum class FormatClass { color, integer, depth };

struct PixelFormat {
    GLenum format;
    FormatClass formatClass;
    int components;
};

// A format without a row here is refused for every kind, unknown included, because
// readablePixelBytes returns 0 when the lookup fails. GL_DEPTH_STENCIL has no row, so depth reads
// only as GL_DEPTH_COMPONENT.
constexpr PixelFormat pixelFormats[] = {
    {GL_RED, FormatClass::color, 1},
    {GL_GREEN, FormatClass::color, 1},
    {GL_BLUE, FormatClass::color, 1},
    {GL_ALPHA, FormatClass::color, 1},
    {GL_LUMINANCE, FormatClass::color, 1},
    {GL_LUMINANCE_ALPHA, FormatClass::color, 2},
    {GL_RG, FormatClass::color, 2},
    {GL_RGB, FormatClass::color, 3},
    {GL_BGR, FormatClass::color, 3},
    {GL_RGBA, FormatClass::color, 4},
    {GL_BGRA, FormatClass::color, 4},
    {GL_RED_INTEGER, FormatClass::integer, 1},
    {GL_GREEN_INTEGER, FormatClass::integer, 1},
    {GL_BLUE_INTEGER, FormatClass::integer, 1},
    {GL_RG_INTEGER, FormatClass::integer, 2},
    {GL_RGB_INTEGER, FormatClass::integer, 3},
    {GL_BGR_INTEGER, FormatClass::integer, 3},
    {GL_RGBA_INTEGER, FormatClass::integer, 4},
    {GL_BGRA_INTEGER, FormatClass::integer, 4},
    {GL_DEPTH_COMPONENT, FormatClass::depth, 1},
};

// Packed types are split in two because a packed integer type may go with an integer format, while
// a packed float type may not; neither may go with depth.
enum class TypeClass { integer, floating, packedInteger, packedFloat };

struct PixelType {
    GLenum type;
    TypeClass typeClass;
    std::size_t bytes;    ///< of one component, or of the whole pixel for a packed type
    int packedComponents; ///< components a packed type holds; 0 for the others
};

// The last two columns must agree: with 0 components the bytes are multiplied by those of the
// format, otherwise they are already the whole pixel. GL_UNSIGNED_INT_8_8_8_8 therefore has 4
// bytes for its 4 components together, not 4 for each.
constexpr PixelType pixelTypes[] = {
    {GL_UNSIGNED_BYTE, TypeClass::integer, 1, 0},
    {GL_BYTE, TypeClass::integer, 1, 0},
    {GL_UNSIGNED_SHORT, TypeClass::integer, 2, 0},
    {GL_SHORT, TypeClass::integer, 2, 0},
    {GL_UNSIGNED_INT, TypeClass::integer, 4, 0},
    {GL_INT, TypeClass::integer, 4, 0},
    {GL_HALF_FLOAT, TypeClass::floating, 2, 0},
    {GL_FLOAT, TypeClass::floating, 4, 0},
    {GL_UNSIGNED_BYTE_3_3_2, TypeClass::packedInteger, 1, 3},
    {GL_UNSIGNED_BYTE_2_3_3_REV, TypeClass::packedInteger, 1, 3},
    {GL_UNSIGNED_SHORT_5_6_5, TypeClass::packedInteger, 2, 3},
    {GL_UNSIGNED_SHORT_5_6_5_REV, TypeClass::packedInteger, 2, 3},
    {GL_UNSIGNED_SHORT_4_4_4_4, TypeClass::packedInteger, 2, 4},
    {GL_UNSIGNED_SHORT_4_4_4_4_REV, TypeClass::packedInteger, 2, 4},
    {GL_UNSIGNED_SHORT_5_5_5_1, TypeClass::packedInteger, 2, 4},
    {GL_UNSIGNED_SHORT_1_5_5_5_REV, TypeClass::packedInteger, 2, 4},
    {GL_UNSIGNED_INT_8_8_8_8, TypeClass::packedInteger, 4, 4},
    {GL_UNSIGNED_INT_8_8_8_8_REV, TypeClass::packedInteger, 4, 4},
    {GL_UNSIGNED_INT_10_10_10_2, TypeClass::packedInteger, 4, 4},
    {GL_UNSIGNED_INT_2_10_10_10_REV, TypeClass::packedInteger, 4, 4},
    {GL_UNSIGNED_INT_10F_11F_11F_REV, TypeClass::packedFloat, 4, 3},
    {GL_UNSIGNED_INT_5_9_9_9_REV, TypeClass::packedFloat, 4, 3},
};

// Scans the table in order and compares the member that `key` points to, so one function serves
// all three tables. The first match wins, which means a second row with the same key would never
// be reached. The result points into the table itself, or is null when no row matches, and callers
// must test it before use.
template <typename Entry, std::size_t count, typename Key>
const Entry* find(const Entry (&table)[count], Key Entry::*key, GLenum value) {
    for (const Entry& entry : table) {
        if (entry.*key == value) {
            return &entry;
        }
    }
    return nullptr;
}

bool isInteger(AttachmentKind kind) {
    return kind == AttachmentKind::signedInteger || kind == AttachmentKind::unsignedInteger;
}

// Whether the GL reads an attachment of `kind` as pixels of this format class and type class.
bool readable(AttachmentKind kind, FormatClass formatClass, TypeClass typeClass) {
    // Depth is settled first, in both directions: a depth attachment takes only the depth format
    // with an unpacked type, and the next test refuses the depth format for every other kind,
    // unknown included.
    if (kind == AttachmentKind::depth) {
        return formatClass == FormatClass::depth &&
               (typeClass == TypeClass::integer || typeClass == TypeClass::floating);
    }
    if (formatClass == FormatClass::depth) {
        return false;
    }
    const bool integerFormat = formatClass == FormatClass::integer;
    // Tested before the kind, so that an integer format with a float type is refused even for an
    // unknown kind.
    if (integerFormat &&
        (typeClass == TypeClass::floating || typeClass == TypeClass::packedFloat)) {
        return false;
    }
    // For a known color kind, format and attachment must both be integer or both not. Signedness
    // plays no part: a signed integer attachment passes with GL_UNSIGNED_INT as well as with
    // GL_INT. An unknown kind passes here, which leaves the decision to the GL.
    return kind == AttachmentKind::unknown || integerFormat == isInteger(kind);
}

} // namespace

// A listed depth format yields the kind depth even when asked for a color slot, and that kind then
// reads only as depth and is not clearable.
AttachmentKind colorKindOf(GLenum internalFormat) {
    const FormatKind* entry = find(colorKinds, &FormatKind::internalFormat, internalFormat);
    return entry != nullptr ? entry->kind : AttachmentKind::unknown;
}

// The strings are literals, so the pointer stays valid and must not be freed.
const char* kindName(AttachmentKind kind) {
    switch (kind) {
    case AttachmentKind::normalized:
        return "normalized";
    case AttachmentKind::floating:
        return "float";
    case AttachmentKind::signedInteger:
        return "signed integer";
    case AttachmentKind::unsignedInteger:
        return "unsigned integer";
    case AttachmentKind::srgb:
        return "sRGB";
    case AttachmentKind::depth:
        return "depth";
    case AttachmentKind::unknown:
        // Leaves the switch for the shared return below, which also catches a value that matches
        // no case.
        break;
    }
    return "unknown";
}

std::size_t readablePixelBytes(AttachmentKind kind, GLenum format, GLenum type) {
    const PixelFormat* pixelFormat = find(pixelFormats, &PixelFormat::format, format);
    const PixelType* pixelType = find(pixelTypes, &PixelType::type, type);
    // The null tests must stay ahead of readable, since its arguments dereference both pointers.
    if (pixelFormat == nullptr || pixelType == nullptr ||
        !readable(kind, pixelFormat->formatClass, pixelType->typeClass)) {
        return 0;
    }
    // GL_RGBA with GL_FLOAT gives 4 * 4 = 16 bytes, the largest size these tables can produce.
    if (pixelType->packedComponents == 0) {
        return pixelType->bytes * static_cast<std::size_t>(pixelFormat->components);
    }
    // A packed type fixes its own component count: GL_RGB with GL_UNSIGNED_SHORT_5_6_5 matches 3
    // to 3 and gives 2 bytes, while GL_RGBA with the same type gives 0.
    return pixelType->packedComponents == pixelFormat->components ? pixelType->bytes : 0;
}

// Unlike reading, clearing does depend on signedness, so each integer kind accepts only its own
// value type.
bool clearable(AttachmentKind kind, ClearValue value) {
    switch (kind) {
    case AttachmentKind::signedInteger:
        return value == ClearValue::signedInteger;
    case AttachmentKind::unsignedInteger:
        return value == ClearValue::unsignedInteger;
    case AttachmentKind::depth:
        return false;
    // Nothing is known to rule the value out, so it is let through, as readable does for this
    // kind.
    case AttachmentKind::unknown:
        return true;
    // Covers normalized, floating and sRGB, which are all cleared with float values. A kind added
    // to the enum without its own case would land here too.
    default:
        return value == ClearValue::floating;
    }
}

} // namespace quorlith::detail
