// The probe's plan: which layouts `quorlith --probe` builds, as a function of the GL's limits
// alone (no GL call), so that its coverage can be tested as a table.
//
// Not the whole cross product: every value of every dimension, and every pair of dimensions
// that can interact, each in a matrix of its own.
//   color format x count           the twelve color formats (rgb, rgba; 8-bit, half, float;
//                                  texture, renderbuffer) at 1, 2, 4, 8 attachments, the GL's
//                                  draw-buffer limit and one more (the lowering), no depth
//   color format x samples         the twelve formats, one attachment, no samples, 2, 4, the
//                                  GL's maximum and one more
//   depth x stencil                no depth, 16, 24 and 32 bits, texture or renderbuffer, with
//                                  and without a stencil of the same kind, beside one 8-bit
//                                  color texture and alone
//   samples x depth-stencil        every depth and depth-stencil attachment of both kinds with
//                                  each sample count, beside one 8-bit color texture
//   target                         every texture attachment (the six color formats, the three
//                                  depth sizes, the packed depth-stencil) and a multisampled one
//                                  as rectangle and as 2D textures, where the mode string has a
//                                  target key
//   layered target x attachments x levels
//                                  cube maps, 2D arrays, 3D textures and cube-map arrays with an
//                                  8-bit color texture alone, beside a depth texture, a packed
//                                  depth-stencil texture or a depth renderbuffer, at one level
//                                  and at three, where the mode string has those targets; every
//                                  layer of every level is drawn and read back on its own
//   colors= format x kind          every format a "colors" entry names, one attachment, as
//                                  texture and as renderbuffer, without samples and with 4
//   compare= x depth               every compare function with a 24-bit depth texture, a
//                                  32-bit float depth texture and a depth renderbuffer (where
//                                  it has no effect), beside one 8-bit color texture
//   depthstencil= x kind           every depthstencil value as texture and as renderbuffer,
//                                  beside one 8-bit color texture and alone
//   colors= mixed x samples        layouts whose attachments differ in format and kind (a
//                                  G-buffer, a picking target, sRGB beside RGBA8, integer and
//                                  packed formats as renderbuffers with a stencil), without
//                                  samples and with 4: each attachment must keep its own format
// Depth and stencil always have matched kinds: a mixed pair is not a settled layout. A layout
// that several matrices share is built once.
#pragma once

#include <string>
#include <vector>

/// The matrices of the plan, in the order the probe prints them.
enum class ProbeGroup {
    colorCount,
    colorSamples,
    depthStencilWithColor,
    depthStencilAlone,
    samplesDepthStencil,
    target,
    layeredTarget,
    colorsFormat,
    compare,
    depthStencilFormat,
    colorsMixed,
};
constexpr int probeGroupCount = 11;

/// The title of a matrix, as the probe prints it ("color format x count").
const char* probeGroupTitle(ProbeGroup group);

/// What the plan depends on: the GL's limits, and whether the mode string has a target key.
struct ProbeLimits {
    int maxDrawBuffers = 0; ///< GL_MAX_DRAW_BUFFERS; 0 when the GL has no such limit
    int maxSamples = 0;     ///< GL_MAX_SAMPLES; 0 when the GL has no multisampling
    bool hasTargetKey = false;
    bool hasLayeredTargets = false; ///< the mode string reads target=cube and its kin
    /// False in OpenGL ES, where a string without `target` means 2D textures and target=rect is
    /// refused: the texture target matrix's rectangle column then names target=rect, which a
    /// desktop string leaves out as the default.
    bool hasRectangleTextures = true;
};

/// One cell of a matrix that a layout fills, with the places of its row and column in the
/// matrix (0 first) as the plan orders them.
struct ProbeCell {
    ProbeGroup group;
    std::string row;
    std::string column;
    int rowIndex = 0;
    int columnIndex = 0;
};

/// One layout of the plan: its canonical mode string and the cells it fills.
struct PlannedLayout {
    std::string mode;
    std::vector<ProbeCell> cells;
};

/// The color attachment counts tried: 1, 2, 4, 8, the limit and one more, in order, once each,
/// none above the sixteen attachments the class can hold.
std::vector<int> probeColorCounts(const ProbeLimits& limits);
/// The sample counts tried besides none: 2, 4, the maximum and one more, in order, once each.
std::vector<int> probeSampleCounts(const ProbeLimits& limits);
/// The twelve color formats as canonical one-attachment tokens ("rgb=8t", ..., "rgba=32").
std::vector<std::string> probeColorFormats();

/// The formats a "colors" entry names ("r8", ..., "rgba32i"), in the grammar's order.
std::vector<std::string> probeColorsNames();
/// The values of the "compare" key ("never", ..., "always").
std::vector<std::string> probeCompareFunctions();
/// The values of the "depthstencil" key without "t" ("d16", ..., "d32fs8").
std::vector<std::string> probeDepthStencilFormats();
/// The layouts of mixed "colors" formats, without samples.
std::vector<std::string> probeMixedColorsLayouts();
/// The sample count the "colors" matrices try besides none.
constexpr int probeColorsSamples = 4;

/// Whether the mode string reads a `target` key: a parse of "target=2d" asks for 2D textures.
/// Makes no GL call.
bool modeStringHasTargetKey();
/// Whether the mode string reads the layered targets: a parse of "target=cube" asks for cube
/// maps. Makes no GL call.
bool modeStringHasLayeredTargets();

/// Every layout the probe builds, in the order it builds them.
std::vector<PlannedLayout> probePlan(const ProbeLimits& limits);
