// FramebufferObject's build and teardown: the framebuffer object and its attachments with the
// float-format fallback, the draw-buffer limit, the depth-stencil packing, the status checks and
// their lines, and the deletion of everything it made.
#include <quorlith/FramebufferObject.h>

#include "ContextPath.h"
#include "Internal.h"
#include "Loader.h"

#include <algorithm>
#include <iterator>

using namespace quorlith::detail;
using quorlith::Message;

GLenum FramebufferObject::lastFramebufferStatus = 0;

namespace {

// The configuration "initialize" rebuilds an object with when it is already initialized.
constexpr char reinitializeModeString[] = "rgb=16t depth=24t";

struct StatusName {
    GLenum status;
    const char* name;
};
constexpr StatusName statusNames[] = {
    {GL_FRAMEBUFFER_BINDING_EXT, "GL_FRAMEBUFFER_BINDING_EXT"},
    {GL_FRAMEBUFFER_COMPLETE_EXT, "GL_FRAMEBUFFER_COMPLETE_EXT"},
    {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT"},
    {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT,
     "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT"},
    {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT"},
    {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT"},
    {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT"},
    {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT"},
    {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "GL_FRAMEBUFFER_UNSUPPORTED_EXT"},
    // What the default framebuffer reports where there is none (a surfaceless context): OpenGL
    // 3.0 and ES 3.0 named it, EXT_framebuffer_object did not.
    {GL_FRAMEBUFFER_UNDEFINED, "GL_FRAMEBUFFER_UNDEFINED"},
};

// Whether the latest status check was made by a path whose status line names
// GL_FRAMEBUFFER_UNDEFINED (the status line of a compatibility context keeps its old words).
bool lastStatusNamesUndefined = false;

} // namespace

FramebufferObject::FramebufferObject(const char* modeString) {
    restoreConstructorValues();
    parseModeString(modeString);
}

// Every member, public and private, as a new object has it before its string is read: the
// constructor and reset share this one list.
void FramebufferObject::restoreConstructorValues() {
    const quorlith::Layout defaults;
    colorFormatClass = defaults.colorFormatClass;
    initialized = false;
    textureTarget = defaults.textureTarget;
    hasColor = false;
    colorIsTexture = false;
    hasDepth = false;
    depthIsTexture = false;
    hasStencil = false;
    stencilIsTexture = false;
    colorFormat = defaults.firstColor().format;
    colorInternalFormat = defaults.firstColor().internalFormat;
    depthFormat = defaults.depthFormat;
    depthInternalFormat = defaults.depthInternalFormat;
    colorType = defaults.firstColor().type;
    depthType = defaults.depthType;
    wrapS = GL_CLAMP_TO_EDGE;
    wrapT = GL_CLAMP_TO_EDGE;
    minFilter = defaults.minFilter;
    magFilter = defaults.magFilter;
    attachmentWidth = 512;
    attachmentHeight = 512;
    // The names get real values from initialize; zero means "no object" to GL, so an attachment
    // bound before then is an empty texture rather than a stray name.
    framebufferId = 0;
    std::fill(std::begin(colorAttachmentIds), std::end(colorAttachmentIds), 0u);
    colorAttachmentCount = defaults.colorAttachmentCount;
    maxDrawBuffers = 0;
    depthStencilId = 0;
    std::fill(std::begin(savedViewport), std::end(savedViewport), 0);
    passThroughProgramId = 0;
    passThroughProgramCreated = false;
    needsPassThroughProgram = false;

    sampleCount = 0;
    maxSamples = 0;
    multisampleFramebufferId = 0;
    std::fill(std::begin(multisampleColorIds), std::end(multisampleColorIds), 0u);
    multisampleDepthStencilId = 0;
    std::copy(std::begin(defaults.colors), std::end(defaults.colors),
              std::begin(colorAttachmentFormats));
    colorsListed = false;
    depthCompareFunction = GL_NONE;
    allDrawBuffers = false;
    callersFramebufferSrgb = false;
    layerCount = defaults.layerCount;
    levelCount = defaults.levelCount;

    framebufferStatus = 0;
    unresolvedColorAttachments = 0;
    depthStencilUnresolved = false;
    contextPath = nullptr;
    ownContext = {};
    foreignContextReported = false;
    built = {};
    buildMessages.clear();
    callersRenderbuffer = 0;
    callersRenderbufferSaved = false;
    renderingInProgress = false;
    nestedBeginReported = false;
    selectedLayer = 0;
    selectedLevel = 0;
    attachedLayer = 0;
    attachedLevel = 0;
}

FramebufferObject::~FramebufferObject() {
    // GLUT ends the process from its window-close handling after it has destroyed the window's
    // context, and a global object is destroyed after that: its GL objects died with the context,
    // and GL calls would have no context to go to. In another context the same names belong to
    // that context's objects.
    if (!mayDeleteOwnedObjects("~FramebufferObject")) {
        return;
    }
    deleteOwnedObjects("the destructor");
}

void FramebufferObject::deleteOwnedObjects(const char* endedBy) {
    if (initialized) {
        endPendingReads(endedBy);
        deleteAttachments();
        deleteFramebuffer();
        deleteMultisampleObjects();
    }
    if (passThroughProgramCreated) {
        gl().deletePassThroughProgram(&passThroughProgramId);
        passThroughProgramId = 0;
    }
}

// The destructor's rule for what may be deleted, then the constructor's values: an object in its
// own context leaves nothing behind, and one outside it abandons names that are not its to use.
void FramebufferObject::reset(const char* modeString) {
    if (mayDeleteOwnedObjects("reset")) {
        deleteOwnedObjects("reset");
    } else {
        // The reads' buffers could not be deleted: their handles find the record gone.
        asyncReads.reset();
    }
    restoreConstructorValues();
    parseModeString(modeString);
}

const ContextPath& FramebufferObject::gl() const {
    return contextPath != nullptr ? *contextPath : compatibilityPath;
}

bool FramebufferObject::usesCoreProfile() const {
    return &gl() == &corePath;
}

bool FramebufferObject::usesOpenGLES() const {
    return &gl() == &esPath;
}

quorlith::ContextKind FramebufferObject::currentContextKind() {
    return contextKindOfCurrentContext();
}

// ---------------------------------------------------------------------------------------------
// Creation

bool FramebufferObject::initialize(int width, int height) {
    const BuildMessageRecord record(buildMessages);
    if (!inOwnContext("initialize")) {
        return false;
    }
    if (initialized) {
        rebuild(width, height, reinitializeModeString);
        return true;
    }
    return build(width, height, ownsGlObjects());
}

bool FramebufferObject::build(int width, int height, bool sameContext) {
    attachmentWidth = width;
    attachmentHeight = height;
    // The status belongs to the build about to happen: a layout with nothing to check must not
    // report the previous layout's result.
    framebufferStatus = 0;
    // A context keeps its kind for its life: in the context of the previous build the path
    // and the context's identity are known, and asking again would only cost the questions.
    if (!sameContext || contextPath == nullptr) {
        contextPath = &contextPathForCurrentContext();
        ownContext = currentContext();
    }

    // Without the framebuffer entry points (EXT_framebuffer_object's, or the core ones) they are
    // null: calling one would crash, so stop here and stay uninitialized.
    if (!gl().checkExtensions(textureTarget)) {
        return false;
    }
    gl().learnFeatures(textureTarget, contextFeatures);
    // Without rectangle textures (OpenGL ES) a string that names no target means 2D textures;
    // one that asks for rectangle ones asks for what the context lacks.
    if (!gl().hasRectangleTextures && textureTarget == GL_TEXTURE_RECTANGLE_ARB) {
        if (rectangleTargetNamed) {
            printMessage(Message::esRectangleTarget);
            return false;
        }
        textureTarget = GL_TEXTURE_2D;
    }
    if (!settleTargetsLayersAndLevels(width, height)) {
        return false;
    }
    selectedLayer = 0;
    selectedLevel = 0;
    attachedLayer = 0;
    attachedLevel = 0;
    createPassThroughProgram();
    limitColorAttachmentCount();

    // Backup: the texture bindings and enables that creating texture attachments changes.
    SavedState savedTextureState;
    gl().saveTextureState(textureTarget, savedTextureState);
    // A 3D layout's depth texture is a 2D array, bound to a target of its own.
    const GLenum depthTarget = depthTextureTarget(textureTarget);
    SavedState savedDepthTextureState;
    if (depthTarget != textureTarget) {
        gl().saveTextureState(depthTarget, savedDepthTextureState);
    }

    gl().genFramebuffers(1, &framebufferId);
    gl().bindFramebuffer(GL_FRAMEBUFFER_EXT, framebufferId);
    allDrawBuffers = false;
    deselectColorBuffersWithoutColor();
    if (hasColor && colorsListed) {
        createListedColorAttachments();
    } else if (hasColor) {
        chooseColorFormat();
        if (colorIsTexture) {
            createColorTextures();
        } else {
            createColorRenderbuffers();
        }
    }
    if (hasDepth) {
        createDepthAttachment();
    }
    if (hasStencil) {
        createStencilAttachment();
    }
    if (depthCompareFunction != GL_NONE && !(hasDepth && depthIsTexture)) {
        printMessage(Message::compareWithoutDepthTexture);
    }
    recordLayoutObjects();

    // Restore: drawing goes back to the window, texture state as the caller had it.
    gl().bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    if (depthTarget != textureTarget) {
        gl().restoreTextureState(depthTarget, savedDepthTextureState);
    }
    gl().restoreTextureState(textureTarget, savedTextureState);

    if (sampleCount != 0) {
        createMultisampleFramebuffer();
    }
    restoreCallersRenderbuffer();
    initialized = true;
    return true;
}

void FramebufferObject::createPassThroughProgram() {
    if (passThroughProgramCreated) {
        return;
    }
    passThroughProgramCreated = gl().createPassThroughProgram(&passThroughProgramId);
}

void FramebufferObject::limitColorAttachmentCount() {
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &maxDrawBuffers);
    if (colorAttachmentCount > maxDrawBuffers) {
        printMessage(Message::drawBufferLimit, maxDrawBuffers);
        // A GL without the query, or one that fails it, answers 0 (or leaves the constructor's
        // 0): attachment 0 is still made, and the count must say so or it is never deleted.
        colorAttachmentCount = std::max(maxDrawBuffers, 1);
    }
}

void FramebufferObject::chooseColorFormat() {
    ColorFormatChoice choice{colorFormat, colorInternalFormat, colorType};
    gl().chooseColorFormat(contextFeatures, choice);
    colorFormat = choice.format;
    colorInternalFormat = choice.internalFormat;
    colorType = choice.type;
}

void FramebufferObject::createColorTextures() {
    // Only attachment 0 walks the fallback list; the others take the format it settled on. A
    // path without lists has settled on its one format already.
    const FallbackList chosen = {1, {colorInternalFormat}};
    const FallbackList& formats =
        gl().fallbackLists != nullptr ? gl().fallbackLists[colorFormatClass] : chosen;
    gl().enableTexturing(textureTarget);
    glGenTextures(1, &colorAttachmentIds[0]);
    bool complete = false;
    for (int attempt = 0; attempt < formats.count && !complete; ++attempt) {
        colorInternalFormat = formats.formats[attempt];
        attachColorTexture(0);
        complete = checkFramebufferStatus();
    }
    for (int index = 1; index < colorAttachmentCount; ++index) {
        glGenTextures(1, &colorAttachmentIds[index]);
        attachColorTexture(index);
        complete = checkFramebufferStatus();
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            printMessage(Message::glErrorAfterBuild, errorText(error));
        }
    }
    if (!complete) {
        printFramebufferStatus();
    }
}

void FramebufferObject::attachColorTexture(int index) {
    glBindTexture(textureTarget, colorAttachmentIds[index]);
    applyTextureParameters(textureTarget);
    specifyTexture(textureTarget, {colorInternalFormat, colorFormat, colorType}, attachmentWidth,
                   attachmentHeight, layerCount, levelCount);
    attachTexture(GL_FRAMEBUFFER_EXT, colorAttachmentEnum(index), textureTarget,
                  colorAttachmentIds[index], 0, 0);
}

void FramebufferObject::createColorRenderbuffers() {
    for (int index = 0; index < colorAttachmentCount; ++index) {
        gl().genRenderbuffers(1, &colorAttachmentIds[index]);
        bindOwnRenderbuffer(colorAttachmentIds[index]);
        gl().renderbufferStorage(GL_RENDERBUFFER_EXT, colorInternalFormat, attachmentWidth,
                                 attachmentHeight);
        gl().framebufferRenderbuffer(GL_FRAMEBUFFER_EXT, colorAttachmentEnum(index),
                                     GL_RENDERBUFFER_EXT, colorAttachmentIds[index]);
    }
    if (!checkFramebufferStatus()) {
        printFramebufferStatus();
    }
}

// Each attachment from its own entry, of its own kind: a float texture walks its own fallback
// list, every other entry has its one format. One status line for the stage, as for the others.
void FramebufferObject::createListedColorAttachments() {
    quorlith::ColorFormat formats[maxColorAttachments];
    formats[0] = layout().firstColor();
    std::copy(colorAttachmentFormats + 1, colorAttachmentFormats + colorAttachmentCount,
              formats + 1);
    gl().chooseListedColorFormats(contextFeatures, colorAttachmentCount, formats);
    bool complete = false;
    for (int index = 0; index < colorAttachmentCount; ++index) {
        quorlith::ColorFormat format = formats[index];
        if (format.isTexture) {
            gl().enableTexturing(textureTarget);
            glGenTextures(1, &colorAttachmentIds[index]);
            const FallbackList formats = gl().fallbackListFor(format.internalFormat);
            complete = false;
            for (int attempt = 0; attempt < formats.count && !complete; ++attempt) {
                format.internalFormat = formats.formats[attempt];
                specifyColorAttachment(index, format);
                complete = checkFramebufferStatus();
            }
        } else {
            gl().genRenderbuffers(1, &colorAttachmentIds[index]);
            specifyColorAttachment(index, format);
            complete = checkFramebufferStatus();
        }
        colorAttachmentFormats[index] = format;
        if (index == 0) {
            colorInternalFormat = format.internalFormat;
            colorFormat = format.format;
            colorType = format.type;
        }
    }
    setAllDrawBuffers(colorAttachmentCount);
    allDrawBuffers = true;
    if (!complete) {
        printFramebufferStatus();
    }
}

void FramebufferObject::specifyColorAttachment(int index, const quorlith::ColorFormat& format) {
    if (format.isTexture) {
        glBindTexture(textureTarget, colorAttachmentIds[index]);
        applyTextureParameters(textureTarget);
        if (format.isInteger()) {
            // Only unfiltered integer textures are complete for sampling.
            glTexParameteri(textureTarget, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(textureTarget, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        specifyTexture(textureTarget, {format.internalFormat, format.format, format.type},
                       attachmentWidth, attachmentHeight, layerCount, levelCount);
        attachTexture(GL_FRAMEBUFFER_EXT, colorAttachmentEnum(index), textureTarget,
                      colorAttachmentIds[index], 0, 0);
    } else {
        bindOwnRenderbuffer(colorAttachmentIds[index]);
        gl().renderbufferStorage(GL_RENDERBUFFER_EXT, format.internalFormat, attachmentWidth,
                                 attachmentHeight);
        gl().framebufferRenderbuffer(GL_FRAMEBUFFER_EXT, colorAttachmentEnum(index),
                                     GL_RENDERBUFFER_EXT, colorAttachmentIds[index]);
    }
}

// A framebuffer without color draws and reads no color buffer: left at attachment 0, which does
// not exist, it is incomplete on a GL before 4.1 without ARB_ES2_compatibility. Framebuffer state
// of the bound framebuffer, the object's own: the caller's buffers are not touched.
void FramebufferObject::deselectColorBuffersWithoutColor() {
    if (!hasColor) {
        gl().selectNoDrawBuffer();
        glReadBuffer(GL_NONE);
    }
}

void FramebufferObject::setAllDrawBuffers(std::int32_t count) const {
    GLenum buffers[maxColorAttachments] = {};
    for (int index = 0; index < count; ++index) {
        buffers[index] = colorAttachmentEnum(index);
    }
    glDrawBuffers(count, buffers);
}

void FramebufferObject::createDepthAttachment() {
    // A stencil attachment can only come packed with 24-bit depth (EXT_packed_depth_stencil), or
    // with float depth (ARB_depth_buffer_float). The packed formats "depthstencil" names stay.
    const bool packedAlready =
        depthInternalFormat == GL_DEPTH24_STENCIL8 || depthInternalFormat == GL_DEPTH32F_STENCIL8;
    if (hasStencil && depthInternalFormat == GL_DEPTH_COMPONENT32F) {
        depthInternalFormat = GL_DEPTH32F_STENCIL8;
        depthFormat = GL_DEPTH_STENCIL;
        depthType = GL_FLOAT_32_UNSIGNED_INT_24_8_REV;
    } else if (hasStencil && !packedAlready) {
        if (depthInternalFormat != GL_DEPTH_COMPONENT24) {
            printMessage(Message::depthResetForStencil);
        }
        // The members say what is asked of the GL: the packed format of this kind of context.
        depthInternalFormat = gl().depthStencil.internalFormat;
        depthFormat = gl().depthStencil.format;
        depthType = gl().depthStencil.type;
    } else {
        gl().chooseDepthFormat(depthInternalFormat, depthType);
    }
    if (depthIsTexture) {
        glGenTextures(1, &depthStencilId);
    } else {
        gl().genRenderbuffers(1, &depthStencilId);
    }
    attachDepthStencilObject(GL_DEPTH_ATTACHMENT_EXT);
    if (!checkFramebufferStatus()) {
        printFramebufferStatus();
    }
}

void FramebufferObject::createStencilAttachment() {
    if (hasDepth) {
        // The stencil point gets the depth object itself, through the depth object's own kind:
        // a texture name is never used as a renderbuffer or the other way round.
        attachDepthStencilObject(GL_STENCIL_ATTACHMENT_EXT);
    } else {
        // There is no depth object to share, and depthStencilId names nothing this call made.
        printMessage(Message::stencilWithoutDepth);
    }
    if (!checkFramebufferStatus()) {
        printFramebufferStatus();
    }
}

void FramebufferObject::attachDepthStencilObject(GLenum attachmentPoint) {
    // The image is specified again for the stencil point: it is the same object as the depth
    // attachment, so this only repeats the depth step's storage.
    if (depthIsTexture) {
        const GLenum depthTarget = depthTextureTarget(textureTarget);
        glBindTexture(depthTarget, depthStencilId);
        applyTextureParameters(depthTarget);
        if (depthCompareFunction != GL_NONE) {
            // A shadow map: the texture compares with the reference depth, filtered linearly.
            glTexParameteri(depthTarget, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(depthTarget, GL_TEXTURE_COMPARE_FUNC,
                            static_cast<GLint>(depthCompareFunction));
            glTexParameteri(depthTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(depthTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        } else if (!gl().filtersDepthTextures) {
            glTexParameteri(depthTarget, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(depthTarget, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        specifyTexture(depthTarget, {depthInternalFormat, depthFormat, depthType}, attachmentWidth,
                       attachmentHeight, layerCount, levelCount);
        attachTexture(GL_FRAMEBUFFER_EXT, attachmentPoint, depthTarget, depthStencilId, 0, 0);
    } else {
        bindOwnRenderbuffer(depthStencilId);
        gl().renderbufferStorage(GL_RENDERBUFFER_EXT, depthInternalFormat, attachmentWidth,
                                 attachmentHeight);
        gl().framebufferRenderbuffer(GL_FRAMEBUFFER_EXT, attachmentPoint, GL_RENDERBUFFER_EXT,
                                     depthStencilId);
    }
}

// A caller's next glRenderbufferStorage must reach the caller's renderbuffer, not the object's:
// the binding is saved at the build's first renderbuffer bind and bound again when the build
// ends. A build of textures only binds no renderbuffer and so asks and restores nothing.
void FramebufferObject::bindOwnRenderbuffer(GLuint name) {
    if (!callersRenderbufferSaved) {
        glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &callersRenderbuffer);
        callersRenderbufferSaved = true;
    }
    gl().bindRenderbuffer(GL_RENDERBUFFER_EXT, name);
}

void FramebufferObject::restoreCallersRenderbuffer() {
    if (callersRenderbufferSaved) {
        gl().bindRenderbuffer(GL_RENDERBUFFER_EXT, static_cast<GLuint>(callersRenderbuffer));
        callersRenderbufferSaved = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Teardown and rebuild

bool FramebufferObject::reinitialize(int width, int height, const char* modeString) {
    const BuildMessageRecord record(buildMessages);
    if (!inOwnContext("reinitialize")) {
        return false;
    }
    if (!initialized) {
        return build(width, height, ownsGlObjects());
    }
    rebuild(width, height, modeString);
    return true;
}

void FramebufferObject::rebuild(int width, int height, const char* modeString) {
    // The record of the build being torn down decides what is deleted, not the configuration,
    // which a parse may have changed since; the new mode string is read only afterwards. The
    // pass-through program survives, and so do reads started before: they are ended, their
    // handles told so when finished.
    endPendingReads("reinitialize");
    deleteFramebuffer();
    deleteAttachments();
    deleteMultisampleObjects();
    initialized = false;
    parseModeString(modeString);
    build(width, height, true);
}

void FramebufferObject::recordLayoutObjects() {
    built.layout = layout();
    if (!colorsListed) {
        // Every color attachment was made with the members' format and kind.
        std::fill(std::begin(built.layout.colors), std::end(built.layout.colors),
                  built.layout.firstColor());
    }
    built.framebuffer = framebufferId;
    std::copy_n(colorAttachmentIds, built.colorCount(), built.colors);
    built.depthStencil = hasDepth ? depthStencilId : 0;
}

// Each deletion zeroes the names it deleted, in the record and in the members: a later bind or
// read of an attachment that is gone then names no object at all, rather than a name the driver
// may since have given to another object.
void FramebufferObject::deleteAttachments() {
    for (int index = 0; index < built.colorCount(); ++index) {
        if (built.colorIsTexture(index)) {
            glDeleteTextures(1, &built.colors[index]);
        } else {
            gl().deleteRenderbuffers(1, &built.colors[index]);
        }
    }
    if (built.depthStencil != 0) {
        if (built.layout.depthIsTexture) {
            glDeleteTextures(1, &built.depthStencil);
        } else {
            gl().deleteRenderbuffers(1, &built.depthStencil);
        }
    }
    built.layout = {};
    std::fill(std::begin(built.colors), std::end(built.colors), 0u);
    built.depthStencil = 0;
    std::fill(std::begin(colorAttachmentIds), std::end(colorAttachmentIds), 0u);
    depthStencilId = 0;
}

void FramebufferObject::deleteFramebuffer() {
    gl().deleteFramebuffers(1, &built.framebuffer);
    built.framebuffer = 0;
    framebufferId = 0;
}

// ---------------------------------------------------------------------------------------------
// Status

bool FramebufferObject::checkFramebufferStatus() {
    lastFramebufferStatus = gl().checkFramebufferStatus(GL_FRAMEBUFFER_EXT);
    framebufferStatus = lastFramebufferStatus;
    lastStatusNamesUndefined = gl().namesUndefinedStatus;
    return lastFramebufferStatus == GL_FRAMEBUFFER_COMPLETE_EXT;
}

void FramebufferObject::printFramebufferStatus() {
    const char* name = lastFramebufferStatus != GL_FRAMEBUFFER_UNDEFINED || lastStatusNamesUndefined
                           ? statusName(lastFramebufferStatus)
                           : nullptr;
    printMessage(Message::framebufferStatus, name != nullptr ? name : "unidentified error!");
}

const char* FramebufferObject::statusName(GLenum status) {
    for (const StatusName& entry : statusNames) {
        if (entry.status == status) {
            return entry.name;
        }
    }
    return nullptr;
}
