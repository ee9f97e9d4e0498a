// The tour's section of layered and mipmapped targets: a cube map's six faces unfolded as a
// cross, a 2D array's layers as a strip, and a mip chain's levels side by side, each drawn
// through the class (a layer or level selected, then cleared) and read back face by face,
// layer by layer, level by level into one picture.
//
// Everything here is drawn with clears and scissors alone, so it runs in a compatibility and in
// a core-profile context alike; it builds objects of its own and leaves the viewer's alone.
#pragma once

#include "Builds.h"
#include "LayeredColors.h"
#include "Png.h"

#include <optional>
#include <string>
#include <vector>

/// How a layered layout's images are laid out in its picture.
enum class LayeredArrangement {
    cross, ///< a cube's faces unfolded: +Y above -X +Z +X -Z, -Y below
    strip, ///< an array's layers left to right
    chain, ///< the mip levels left to right, level 0 first, tops aligned
};

/// One layout of the section: its string, how its picture is laid out, and what it shows.
struct LayeredTourLayout {
    const char* mode;
    LayeredArrangement arrangement;
    const char* shows; ///< the picture's caption in the report
};

/// The section's layouts, in the order the tour shows them; picture N is layered-N.png.
extern const LayeredTourLayout layeredTourLayouts[3];

/// What the tour made of one layout of the section, as its report shows it.
struct LayeredRecord {
    ModeRecord build;    ///< built from its string alone, in a new object
    int size = 0;        ///< width and height of level 0 (a cube's faces are square)
    int layers = 0;      ///< the layers setRenderLayer addresses: 6 faces, the array's layers
    int levels = 0;      ///< the mip levels the build made
    std::string picture; ///< its file, "layered-N.png"
    std::string shows;   ///< what the picture shows
};

/// A record and its picture, `width` x `height` like the window pictures it stands beside on
/// the contact sheet; no picture when the framebuffer was not complete or a read failed.
struct LayeredShot {
    LayeredRecord record;
    std::optional<quorlith::RgbImage> picture;
};

/// Builds every layout of layeredTourLayouts in a new object of its own, at a size whose
/// picture fits `width` x `height`, draws it, reads every face, layer or level back and
/// composes the picture. Needs a current context (compatibility or core); leaves its clear
/// color and scissor as they were.
std::vector<LayeredShot> drawLayeredTargets(int width, int height);
