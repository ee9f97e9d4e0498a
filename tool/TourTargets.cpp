// The tour's layered targets (see TourTargets.h): each layout built in an object of its own,
// every face, layer or level drawn through setRenderLayer and setRenderLevel (and the chain
// through generateMipmaps), read back through the class and laid out in one picture.
#include "TourTargets.h"

#include "Pictures.h"

#include <quorlith/FramebufferObject.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

const LayeredTourLayout layeredTourLayouts[3] = {
    {"rgba=8t target=cube", LayeredArrangement::cross,
     "the six faces unfolded as a cross, +Y above -X +Z +X -Z and -Y below, each cleared to its "
     "own color: +X red, -X cyan, +Y green, -Y magenta, +Z blue, -Z yellow"},
    {"rgba=8t target=2darray layers=4", LayeredArrangement::strip,
     "the four layers left to right, each cleared to its own color (orange, green, violet, "
     "pink) with a black mark on its own quarter of the bottom edge"},
    {"rgba=8t target=2d levels=all", LayeredArrangement::chain,
     "the mip levels left to right from level 0, drawn half red and half blue, the others "
     "made by generateMipmaps: the last, of one pixel, their mean"},
};

namespace {

using quorlith::RgbImage;

// Pixels between the faces, layers and levels of a picture, and around them at least.
constexpr int pieceGap = 4;
// Where each face of the cross goes, in columns and rows of faces from the cross's top left,
// for +X, -X, +Y, -Y, +Z, -Z: the four faces around the y axis in a row, +Z second, with +Y
// above it and -Y below.
constexpr struct {
    int column, row;
} crossPlaces[6] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};
constexpr int crossColumns = 4;
constexpr int crossRows = 3;

// The layers the strip shows: every layer the build made that has a color.
int stripLayers(const FramebufferObject& object) {
    return std::min(object.layerCount, static_cast<int>(std::size(arrayLayerColors)));
}

// The largest power of two for which `fits` holds, and 1 when none does.
int largestPowerOfTwo(const std::function<bool(int)>& fits) {
    int size = 1;
    while (fits(size * 2)) {
        size *= 2;
    }
    return size;
}

// Width of a mip chain of level 0 `size` laid side by side with gaps: the sum of every level's
// width and the gaps between them.
int chainWidth(int size) {
    int width = -pieceGap;
    for (int level = size; level >= 1; level /= 2) {
        width += level + pieceGap;
    }
    return width;
}

// Level 0's size for a picture of `width` x `height`: the cross's faces (and the strip's
// layers, the same size), or the chain's level 0.
int sizeFor(LayeredArrangement arrangement, int width, int height) {
    const auto within = [&](int contentWidth, int contentHeight) {
        return contentWidth + 2 * pieceGap <= width && contentHeight + 2 * pieceGap <= height;
    };
    if (arrangement == LayeredArrangement::chain) {
        return largestPowerOfTwo([&](int size) { return within(chainWidth(size), size); });
    }
    return largestPowerOfTwo([&](int size) {
        return within(crossColumns * size + (crossColumns - 1) * pieceGap,
                      crossRows * size + (crossRows - 1) * pieceGap);
    });
}

// The clear color and the scissor, which the drawing here changes.
struct ClearState {
    GLfloat color[4] = {};
    GLboolean scissorTest = GL_FALSE;
    GLint scissorBox[4] = {};
};

ClearState saveClearState() {
    ClearState state;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, state.color);
    state.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, state.scissorBox);
    return state;
}

void restoreClearState(const ClearState& state) {
    glClearColor(state.color[0], state.color[1], state.color[2], state.color[3]);
    (state.scissorTest ? glEnable : glDisable)(GL_SCISSOR_TEST);
    glScissor(state.scissorBox[0], state.scissorBox[1], state.scissorBox[2], state.scissorBox[3]);
}

// Clears the region (x, y, width, height) of what is being rendered into, from the bottom left,
// to `color`.
void clearRegion(const std::uint8_t (&color)[3], int x, int y, int width, int height) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    glClearColor(color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// Draws every image the arrangement shows: each face, each layer with its mark, or level 0.
void draw(FramebufferObject& object, LayeredArrangement arrangement) {
    const int size = static_cast<int>(object.width());
    const auto renderLayer = [&object](int layer, const std::function<void()>& drawing) {
        object.setRenderLayer(layer);
        object.beginRendering(false);
        drawing();
        object.endRendering(false);
    };
    switch (arrangement) {
    case LayeredArrangement::cross:
        for (int face = 0; face < 6; ++face) {
            renderLayer(face, [&] { clearRegion(cubeFaceColors[face], 0, 0, size, size); });
        }
        break;
    case LayeredArrangement::strip:
        for (int layer = 0; layer < stripLayers(object); ++layer) {
            renderLayer(layer, [&] {
                clearRegion(arrayLayerColors[layer], 0, 0, size, size);
                const int quarter = size / 4;
                static constexpr std::uint8_t black[3] = {0, 0, 0};
                clearRegion(black, layer * quarter, 0, quarter, quarter);
            });
        }
        break;
    case LayeredArrangement::chain:
        object.setRenderLevel(0);
        renderLayer(0, [&] {
            clearRegion(mipLeftColor, 0, 0, size / 2, size);
            clearRegion(mipRightColor, size / 2, 0, size - size / 2, size);
        });
        object.generateMipmaps();
        break;
    }
}

// The selected layer and level of color attachment 0 as a picture; none if it cannot be read.
// Read as RGBA, the one pair every kind of context reads an RGBA8 attachment as (OpenGL ES
// refuses RGB).
std::optional<RgbImage> readSelection(const FramebufferObject& object) {
    const int width = object.levelWidth(object.renderLevel());
    const int height = object.levelHeight(object.renderLevel());
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
    if (!object.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, rows.data())) {
        return std::nullopt;
    }
    return imageFromGlRows(width, height, rows, 4);
}

// Every face, layer or level read back and laid out, centred in a picture of `width` x
// `height`; none if one could not be read.
std::optional<RgbImage> compose(FramebufferObject& object, LayeredArrangement arrangement,
                                int width, int height) {
    const int size = static_cast<int>(object.width());
    struct Piece {
        int layer, level, left, top;
    };
    std::vector<Piece> pieces;
    int contentWidth = 0;
    int contentHeight = size;
    switch (arrangement) {
    case LayeredArrangement::cross:
        for (int face = 0; face < 6; ++face) {
            pieces.push_back({face, 0, crossPlaces[face].column * (size + pieceGap),
                              crossPlaces[face].row * (size + pieceGap)});
        }
        contentWidth = crossColumns * size + (crossColumns - 1) * pieceGap;
        contentHeight = crossRows * size + (crossRows - 1) * pieceGap;
        break;
    case LayeredArrangement::strip:
        for (int layer = 0; layer < stripLayers(object); ++layer) {
            pieces.push_back({layer, 0, layer * (size + pieceGap), 0});
        }
        contentWidth = stripLayers(object) * size + (stripLayers(object) - 1) * pieceGap;
        break;
    case LayeredArrangement::chain:
        contentWidth = -pieceGap;
        for (int level = 0; level < object.levelCount; ++level) {
            pieces.push_back({0, level, contentWidth + pieceGap, 0});
            contentWidth += pieceGap + object.levelWidth(level);
        }
        break;
    }
    RgbImage picture = backgroundPicture(width, height);
    const int left = std::max(0, (width - contentWidth) / 2);
    const int top = std::max(0, (height - contentHeight) / 2);
    for (const Piece& piece : pieces) {
        object.setRenderLayer(piece.layer);
        object.setRenderLevel(piece.level);
        const std::optional<RgbImage> image = readSelection(object);
        if (!image) {
            return std::nullopt;
        }
        paste(picture, *image, left + piece.left, top + piece.top);
    }
    return picture;
}

} // namespace

std::vector<LayeredShot> drawLayeredTargets(int width, int height) {
    // Backup: the clear color and scissor the drawing sets.
    const ClearState saved = saveClearState();

    std::vector<LayeredShot> shots;
    for (int index = 0; index < static_cast<int>(std::size(layeredTourLayouts)); ++index) {
        const LayeredTourLayout& layout = layeredTourLayouts[index];
        LayeredShot shot;
        LayeredRecord& record = shot.record;
        record.build.index = index;
        record.build.mode = layout.mode;
        record.build.fresh = true;
        record.size = sizeFor(layout.arrangement, width, height);
        record.picture = "layered-" + std::to_string(index) + ".png";
        record.shows = layout.shows;
        const auto object = std::make_unique<FramebufferObject>(layout.mode);
        recordBuild(record.build, [&] { object->initialize(record.size, record.size); });
        recordWhatWasMade(*object, record.build);
        record.layers = object->textureTarget == GL_TEXTURE_CUBE_MAP ? 6 : object->layerCount;
        record.levels = object->levelCount;
        if (object->initialized && object->isComplete()) {
            draw(*object, layout.arrangement);
            shot.picture = compose(*object, layout.arrangement, width, height);
        }
        shots.push_back(std::move(shot));
    }

    // Restore.
    restoreClearState(saved);
    return shots;
}
