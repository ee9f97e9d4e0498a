// FramebufferObject's texture targets beyond one rectangle or 2D image: cube maps, 2D arrays, 3D
// textures and cube-map arrays, mip levels of every texture attachment, the layer and level
// rendering goes to, and building the mip chain. The build and the resize specify every image
// through specifyTexture and attach through attachTexture, so a one-level rectangle or 2D layout
// makes exactly the calls it always made.
#include <quorlith/FramebufferObject.h>

#include "ContextPath.h"
#include "Internal.h"

#include <algorithm>

using namespace quorlith::detail;
using quorlith::Message;

namespace {

bool isCube(GLenum target) {
    return target == GL_TEXTURE_CUBE_MAP;
}

// Targets whose images are specified as one 3D block and attached a layer at a time.
bool isLayered(GLenum target) {
    return target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_3D ||
           target == GL_TEXTURE_CUBE_MAP_ARRAY;
}

// Level 0 is the size itself (even 0, for an object built at no size at all).
int levelSize(int size, int level) {
    return level == 0 ? size : std::max(1, size >> level);
}

} // namespace

int FramebufferObject::levelWidth(int level) const {
    return levelSize(attachmentWidth, level);
}

int FramebufferObject::levelHeight(int level) const {
    return levelSize(attachmentHeight, level);
}

// ---------------------------------------------------------------------------------------------
// What a build makes

int FramebufferObject::fullChainLevels(GLenum target, int width, int height, int layers) {
    if (target == GL_TEXTURE_RECTANGLE_ARB) {
        return 1;
    }
    int largest = std::max(width, height);
    if (target == GL_TEXTURE_3D) {
        largest = std::max(largest, layers);
    }
    int levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// Lowers layers and levels to what the target and the GL allow, one line each; false (after
// its line) for a cube layout of a size that is not square, which is not built at all.
bool FramebufferObject::settleTargetsLayersAndLevels(int width, int height) {
    built.levelsAsked = levelCount;
    if ((isCube(textureTarget) || textureTarget == GL_TEXTURE_CUBE_MAP_ARRAY) && width != height) {
        printMessage(Message::cubeNeedsSquareSize, width, height);
        return false;
    }
    // Without an entry point to attach one layer (OpenGL 3.0, EXT_texture_array) a layered
    // target cannot be rendered into at all, and the call would go to a null pointer (or,
    // through epoxy, abort).
    if (isLayered(textureTarget) && !contextFeatures.layerAttachments) {
        printMessage(Message::missingTextureArray);
        return false;
    }
    // OpenGL before 4.0 and OpenGL ES before 3.2 know the target only by extension; without it
    // every call on one is an error.
    if (textureTarget == GL_TEXTURE_CUBE_MAP_ARRAY && !contextFeatures.cubeMapArrays) {
        printMessage(gl().noCubeMapArrays);
        return false;
    }
    if (layerCount != 1 && !isLayered(textureTarget)) {
        printMessage(Message::layersWithoutLayers, layerCount);
        layerCount = 1;
    }
    if (isLayered(textureTarget)) {
        GLint limit = 0;
        glGetIntegerv(textureTarget == GL_TEXTURE_3D ? GL_MAX_3D_TEXTURE_SIZE
                                                     : GL_MAX_ARRAY_TEXTURE_LAYERS,
                      &limit);
        // A cube array's layers are its cubes' faces.
        const int perLayer = textureTarget == GL_TEXTURE_CUBE_MAP_ARRAY ? 6 : 1;
        if (layerCount > limit / perLayer) {
            printMessage(Message::layerLimit, limit / perLayer);
            layerCount = std::max(1, limit / perLayer);
        }
    }
    const bool anyTexture = (hasColor && colorIsTexture) || (hasDepth && depthIsTexture);
    if (textureTarget == GL_TEXTURE_RECTANGLE_ARB) {
        if (levelCount != 1 && anyTexture) {
            printMessage(Message::rectangleLevels);
        }
        levelCount = 1;
    } else if (!anyTexture) {
        // Renderbuffers have one level; without a texture there is no chain to make.
        levelCount = 1;
    } else {
        const int full = fullChainLevels(textureTarget, width, height, layerCount);
        if (levelCount == allLevels) {
            levelCount = full;
        } else if (levelCount > full) {
            printMessage(Message::levelLimit, width, height, full);
            levelCount = full;
        }
    }
    return true;
}

// GL has no 3D depth textures: the depth of a 3D layout is a 2D array of one layer per slice.
GLenum FramebufferObject::depthTextureTarget(GLenum target) const {
    return target == GL_TEXTURE_3D ? GL_TEXTURE_2D_ARRAY : target;
}

int FramebufferObject::layersAt(int level) const {
    switch (built.textureTarget()) {
    case GL_TEXTURE_CUBE_MAP:
        return 6;
    case GL_TEXTURE_2D_ARRAY:
        return built.layerCount();
    case GL_TEXTURE_CUBE_MAP_ARRAY:
        return 6 * built.layerCount();
    case GL_TEXTURE_3D:
        return levelSize(built.layerCount(), level);
    default:
        return 1;
    }
}

// Every image of every level of texture `name`, which the caller has bound to `target`: six faces
// for a cube, one 3D block per level for the layered targets (a 3D texture's depth halves with each
// level, an array's layers do not). Levels past the first also get the texture's base and max
// level, so that the chain is complete; a one-level texture keeps GL's defaults.
void FramebufferObject::specifyTexture(GLenum target, const ImageFormat& image, int width,
                                       int height, int layers, int levels) {
    const auto internalFormat = static_cast<GLint>(image.internalFormat);
    for (int level = 0; level < levels; ++level) {
        const int w = levelSize(width, level);
        const int h = levelSize(height, level);
        if (isCube(target)) {
            for (GLenum face = 0; face < 6; ++face) {
                glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, internalFormat, w, h, 0,
                             image.format, image.type, nullptr);
            }
        } else if (isLayered(target)) {
            const int depth = target == GL_TEXTURE_3D               ? levelSize(layers, level)
                              : target == GL_TEXTURE_CUBE_MAP_ARRAY ? 6 * layers
                                                                    : layers;
            glTexImage3D(target, level, internalFormat, w, h, depth, 0, image.format, image.type,
                         nullptr);
        } else {
            glTexImage2D(target, level, internalFormat, w, h, 0, image.format, image.type, nullptr);
        }
    }
    if (levels > 1) {
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
    }
}

void FramebufferObject::attachTexture(GLenum framebufferTarget, GLenum attachmentPoint,
                                      GLenum target, GLuint name, int layer, int level) const {
    if (layer == allLayers) {
        gl().framebufferTextureLayered(framebufferTarget, attachmentPoint, name, level);
    } else if (isCube(target)) {
        gl().framebufferTexture2D(framebufferTarget, attachmentPoint,
                                  GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(layer), name,
                                  level);
    } else if (isLayered(target)) {
        gl().framebufferTextureLayer(framebufferTarget, attachmentPoint, name, level, layer);
    } else {
        gl().framebufferTexture2D(framebufferTarget, attachmentPoint, target, name, level);
    }
}

// ---------------------------------------------------------------------------------------------
// The layer and level rendered into and read

void FramebufferObject::setRenderLayer(int layer) {
    if (layer == allLayers) {
        const bool depthRenderbuffer = built.depthStencil != 0 && !built.depthIsTexture();
        // Attaching every layer at once is OpenGL 3.2's (or EXT_geometry_shader4's), and OpenGL
        // ES 3.2's: the build learnt whether its context has it.
        const bool layered = contextFeatures.layeredAttachments;
        const char* refusal = !initialized || layersAt(selectedLevel) == 1
                                  ? "the layout has one layer"
                              : depthRenderbuffer ? "a depth renderbuffer has one layer"
                              : isMultisampled()  ? "layered multisampling is not offered"
                              : !layered          ? gl().noLayeredAttachments
                                                  : nullptr;
        if (refusal != nullptr) {
            printMessage(Message::allLayersRefused, refusal);
            return;
        }
    } else if (layer < 0 || layer >= (initialized ? layersAt(selectedLevel) : 1)) {
        printMessage(Message::layerRefused, layer, initialized ? layersAt(selectedLevel) : 1);
        return;
    }
    selectedLayer = layer;
}

void FramebufferObject::setRenderLevel(int level) {
    const int levels = initialized ? built.levelCount() : 1;
    // A 3D texture has fewer slices at each level: the selected one must exist at the new one.
    const bool layerExists = selectedLayer == allLayers || !initialized ||
                             (level >= 0 && selectedLayer < layersAt(level));
    if (level < 0 || level >= levels || !layerExists) {
        printMessage(Message::levelRefused, level, levels);
        return;
    }
    selectedLevel = level;
}

// Attaches the selected layer and level of every texture attachment when they are not the
// attached ones, with the object's framebuffer bound to `framebufferTarget`. What was drawn
// into the multisample framebuffer belongs to the attached layer: it is resolved there first.
void FramebufferObject::attachSelection(GLenum framebufferTarget) const {
    if (selectedLayer == attachedLayer && selectedLevel == attachedLevel) {
        return;
    }
    if (unresolvedColorAttachments != 0 || depthStencilUnresolved) {
        resolveMarked(unresolvedColorAttachments, depthStencilUnresolved);
        gl().bindFramebuffer(framebufferTarget, built.framebuffer);
    }
    for (int index = 0; index < built.colorCount(); ++index) {
        if (!built.colorIsTexture(index)) {
            continue;
        }
        attachTexture(framebufferTarget, colorAttachmentEnum(index), built.textureTarget(),
                      built.colors[index], selectedLayer, selectedLevel);
    }
    if (built.depthStencil != 0 && built.depthIsTexture()) {
        const GLenum depthTarget = depthTextureTarget(built.textureTarget());
        attachTexture(framebufferTarget, GL_DEPTH_ATTACHMENT_EXT, depthTarget, built.depthStencil,
                      selectedLayer, selectedLevel);
        if (built.stencil()) {
            attachTexture(framebufferTarget, GL_STENCIL_ATTACHMENT_EXT, depthTarget,
                          built.depthStencil, selectedLayer, selectedLevel);
        }
    }
    attachedLayer = selectedLayer;
    attachedLevel = selectedLevel;
}

// ---------------------------------------------------------------------------------------------
// Mip chains

void FramebufferObject::generateMipmaps() {
    if (!initialized || !inOwnContext("generateMipmaps")) {
        return;
    }
    resolveMarked(unresolvedColorAttachments, depthStencilUnresolved);
    if (!built.hasColorOfKind(true) || built.levelCount() == 1) {
        return;
    }
    // Backup: the texture binding of the target (in a compatibility context, the texture state).
    SavedState savedTextureState;
    gl().saveTextureState(built.textureTarget(), savedTextureState);
    for (int index = 0; index < built.colorCount(); ++index) {
        if (!built.colorIsTexture(index)) {
            continue;
        }
        glBindTexture(built.textureTarget(), built.colors[index]);
        glTexParameteri(built.textureTarget(), GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(built.textureTarget(), GL_TEXTURE_MAX_LEVEL, built.levelCount() - 1);
        gl().generateMipmap(built.textureTarget());
    }
    // Restore.
    gl().restoreTextureState(built.textureTarget(), savedTextureState);
}
