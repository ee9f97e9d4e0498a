// What an attachment's pixels can be read back as. An attachment's kind (normalized, float,
// signed or unsigned integer, sRGB, depth) follows from the internal format it was built with,
// and the GL accepts only some pixel formats and types for each kind: an integer attachment reads
// only as an *_INTEGER format, a normalized or float one never as one, depth only as
// GL_DEPTH_COMPONENT of a plain type. A read the GL would refuse leaves an error pending for the
// caller, so the class asks these tables first, before any GL call. They also give the size of
// a pixel as a tightly packed read writes it, which sizes the buffers of asynchronous reads.
#pragma once

#include <quorlith/FramebufferObject.h> // the loader's GL header

#include <cstddef>

namespace quorlith::detail {

enum class AttachmentKind {
    unknown, ///< an internal format the table does not know: the GL decides
    normalized,
    floating,
    signedInteger,
    unsignedInteger,
    srgb,
    depth,
};

/// The kind of a color attachment built with `internalFormat`.
AttachmentKind colorKindOf(GLenum internalFormat);

/// How the console names a kind ("unsigned integer", ...).
const char* kindName(AttachmentKind kind);

/// Bytes one pixel of `format` and `type` takes in a tightly packed read of an attachment of
/// `kind`; 0 when the GL does not read such an attachment as that format and type (or one of
/// them is no pixel format or type at all).
std::size_t readablePixelBytes(AttachmentKind kind, GLenum format, GLenum type);

/// What a value passed to glClearBuffer must be for an attachment of `kind`.
enum class ClearValue { floating, signedInteger, unsignedInteger };
/// Whether glClearBuffer with `value` is defined on an attachment of `kind`.
bool clearable(AttachmentKind kind, ClearValue value);

} // namespace quorlith::detail
