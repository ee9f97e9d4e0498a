// FramebufferObject's configuration as a layout: a mode string read through quorlith::Layout
// into the members, on top of their current values, and the members read back as a layout.
// Makes no OpenGL call.
#include <quorlith/FramebufferObject.h>

#include <algorithm>
#include <iterator>

void FramebufferObject::parseModeString(const char* modeString) {
    applyLayout(quorlith::parseLayout(modeString));
}

// Only what the string set is written: a token kind the string lacks keeps its members, and a
// color token without a count keeps the count. Within one string the layout has folded its
// tokens already (a later token overwrites an earlier one, pass-through stays set).
void FramebufferObject::applyLayout(const quorlith::Layout& layout) {
    if ((layout.fields & quorlith::layoutStarted) != 0) {
        hasColor = layout.hasColor;
        hasDepth = layout.hasDepth;
        hasStencil = layout.hasStencil;
        needsPassThroughProgram = layout.needsPassThroughProgram;
        sampleCount = layout.sampleCount;
        textureTarget = layout.textureTarget;
        rectangleTargetNamed = (layout.fields & quorlith::layoutTarget) != 0 &&
                               layout.textureTarget == GL_TEXTURE_RECTANGLE_ARB;
        depthCompareFunction = layout.compareFunction;
        layerCount = layout.layerCount;
        levelCount = layout.levelCount;
    }
    if ((layout.fields & quorlith::layoutColor) != 0) {
        const quorlith::ColorFormat& first = layout.firstColor();
        colorFormatClass = layout.colorFormatClass;
        colorFormat = first.format;
        colorInternalFormat = first.internalFormat;
        colorType = first.type;
        colorIsTexture = first.isTexture;
        minFilter = layout.minFilter;
        magFilter = layout.magFilter;
        colorsListed = layout.colorsListed;
        std::copy(std::begin(layout.colors), std::end(layout.colors),
                  std::begin(colorAttachmentFormats));
    }
    if ((layout.fields & quorlith::layoutColorCount) != 0) {
        colorAttachmentCount = layout.colorAttachmentCount;
    }
    if ((layout.fields & quorlith::layoutDepth) != 0) {
        depthIsTexture = layout.depthIsTexture;
        depthInternalFormat = layout.depthInternalFormat;
        depthFormat = layout.depthFormat;
        depthType = layout.depthType;
    }
    if ((layout.fields & quorlith::layoutStencil) != 0) {
        stencilIsTexture = layout.stencilIsTexture;
    }
}

quorlith::Layout FramebufferObject::layout() const {
    quorlith::Layout layout;
    layout.fields = quorlith::layoutStarted | quorlith::layoutColor | quorlith::layoutColorCount |
                    quorlith::layoutDepth | quorlith::layoutStencil | quorlith::layoutSamples |
                    quorlith::layoutTarget;
    layout.hasColor = hasColor;
    layout.colorFormatClass = colorFormatClass;
    layout.colorAttachmentCount = colorAttachmentCount;
    std::copy(std::begin(colorAttachmentFormats), std::end(colorAttachmentFormats),
              std::begin(layout.colors));
    layout.colors[0] = {colorInternalFormat, colorFormat, colorType, colorIsTexture};
    layout.minFilter = minFilter;
    layout.magFilter = magFilter;
    layout.needsPassThroughProgram = needsPassThroughProgram;
    layout.colorsListed = colorsListed;
    layout.compareFunction = depthCompareFunction;
    layout.hasDepth = hasDepth;
    layout.depthIsTexture = depthIsTexture;
    layout.depthInternalFormat = depthInternalFormat;
    layout.depthFormat = depthFormat;
    layout.depthType = depthType;
    layout.hasStencil = hasStencil;
    layout.stencilIsTexture = stencilIsTexture;
    layout.sampleCount = sampleCount;
    layout.textureTarget = textureTarget;
    layout.layerCount = layerCount;
    layout.levelCount = levelCount;
    return layout;
}

std::string FramebufferObject::describe() const {
    return layout().describe();
}
