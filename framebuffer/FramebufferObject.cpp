// FramebufferObject: the mode-string parse, creation and teardown of the OpenGL objects with the
// float-format fallback, and the render-target and texture-binding operations.
//
// Every problem becomes one line on standard output, flushed at once, so that a pipe or a log
// keeps it even if the process dies later. Nothing here throws.
#include <quorlith/FramebufferObject.h>

#include <EGL/egl.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

GLenum FramebufferObject::lastFramebufferStatus = 0;

namespace {

// What each color format class writes into the configuration, and the internal formats a texture
// attachment of that class tries until the framebuffer is complete. The float lists end with the
// ATI name of their first format, which has the same value: the first format is tried twice.
struct ColorFormatClass {
    GLenum format;
    GLenum internalFormat;
    GLenum type;
    GLenum filter;
    int fallbackCount;
    GLenum fallbackFormats[3];
};

constexpr ColorFormatClass colorFormatClasses[6] = {
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, GL_LINEAR, 1, {GL_RGB8}},
    {GL_RGB, GL_RGB16F_ARB, GL_HALF_FLOAT_ARB, GL_LINEAR, 3,
     {GL_RGB16F_ARB, GL_FLOAT_RGB16_NV, GL_RGB_FLOAT16_ATI}},
    {GL_RGB, GL_RGB32F_ARB, GL_FLOAT, GL_NEAREST, 3,
     {GL_RGB32F_ARB, GL_FLOAT_RGB32_NV, GL_RGB_FLOAT32_ATI}},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR, 1, {GL_RGBA8}},
    {GL_RGBA, GL_RGBA16F_ARB, GL_HALF_FLOAT_ARB, GL_LINEAR, 3,
     {GL_RGBA16F_ARB, GL_FLOAT_RGBA16_NV, GL_RGBA_FLOAT16_ATI}},
    {GL_RGBA, GL_RGBA32F_ARB, GL_FLOAT, GL_NEAREST, 3,
     {GL_RGBA32F_ARB, GL_FLOAT_RGBA32_NV, GL_RGBA_FLOAT32_ATI}},
};

// Class offsets within the rgb (0..2) and rgba (3..5) halves of the table.
constexpr int halfFloatOffset = 1;
constexpr int fullFloatOffset = 2;
constexpr int rgbaClassBase = 3;

// Attachment counts as they are searched for in a color value. The two-digit counts come first so
// that "12x" is not read as "2x"; there is no pattern for 1.
struct CountPattern {
    const char* text;
    int count;
};
constexpr CountPattern countPatterns[] = {
    {"10x", 10}, {"11x", 11}, {"12x", 12}, {"13x", 13}, {"14x", 14}, {"15x", 15},
    {"16x", 16}, {"2x", 2},   {"3x", 3},   {"4x", 4},   {"5x", 5},   {"6x", 6},
    {"7x", 7},   {"8x", 8},   {"9x", 9},
};

// Copies the primary color to the output. Enabled while rendering float color, where the
// fixed-function path may clamp or convert differently than an explicit program does.
constexpr char passThroughProgramText[] =
    "!!ARBfp1.0\nMOV result.color, fragment.color.primary;\nEND\n";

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
};

void printLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

void printLine(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

bool contains(const char* value, const char* text) { return std::strstr(value, text) != nullptr; }

// A context is made current through GLX by windowed programs and through EGL by headless ones
// (its surfaceless platform); GLX is asked first, so a GLX program never loads EGL's state.
bool contextIsCurrent() {
    return glXGetCurrentContext() != nullptr || eglGetCurrentContext() != EGL_NO_CONTEXT;
}

} // namespace

FramebufferObject::FramebufferObject(const char* modeString)
    : colorFormatClass(rgbaClassBase), initialized(false), textureTarget(GL_TEXTURE_RECTANGLE_ARB),
      hasColor(false), colorIsTexture(false), hasDepth(false), depthIsTexture(false),
      hasStencil(false), stencilIsTexture(false), colorFormat(GL_RGBA),
      colorInternalFormat(GL_RGBA), depthFormat(GL_DEPTH_COMPONENT),
      depthInternalFormat(GL_DEPTH_COMPONENT24), colorType(GL_UNSIGNED_BYTE),
      depthType(GL_UNSIGNED_BYTE), wrapS(GL_CLAMP_TO_EDGE), wrapT(GL_CLAMP_TO_EDGE),
      minFilter(GL_LINEAR), magFilter(GL_LINEAR), attachmentWidth(512), attachmentHeight(512),
      // The names below get real values from initialize; zero means "no object" to GL, so an
      // attachment bound before then is an empty texture rather than a stray name.
      framebufferId(0), colorAttachmentIds{}, colorAttachmentCount(1), maxDrawBuffers(0),
      depthStencilId(0), savedViewport{}, passThroughProgramId(0),
      passThroughProgramCreated(false), needsPassThroughProgram(false) {
    parseModeString(modeString);
}

FramebufferObject::~FramebufferObject() {
    // GLUT ends the process from its window-close handling after it has destroyed the window's
    // context, and a global object is destroyed after that: its GL objects died with the context,
    // and GL calls would have no context to go to.
    const bool ownsGlObjects = initialized || passThroughProgramCreated;
    if (!ownsGlObjects || !contextIsCurrent()) {
        return;
    }
    if (initialized) {
        deleteAttachments();
        glDeleteFramebuffersEXT(1, &framebufferId);
        deleteMultisampleObjects();
    }
    if (passThroughProgramCreated) {
        glDeleteProgramsARB(1, &passThroughProgramId);
    }
}

// ---------------------------------------------------------------------------------------------
// Mode string

void FramebufferObject::parseModeString(const char* modeString) {
    if (modeString == nullptr || *modeString == '\0') {
        return;
    }
    hasColor = false;
    hasDepth = false;
    hasStencil = false;
    needsPassThroughProgram = false;
    sampleCount = 0;

    // Tokens are separated by runs of spaces only; a tab belongs to its token.
    const std::string text(modeString);
    std::string::size_type start = text.find_first_not_of(' ');
    while (start != std::string::npos) {
        const std::string::size_type end = text.find(' ', start);
        const std::string token = text.substr(start, end - start);
        const std::string::size_type equals = token.find('=');
        const std::string key = token.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : token.substr(equals + 1);

        if (key == "rgba" || key == "rgb") {
            parseColorToken(value.c_str(), key == "rgba");
        } else if (key == "depth") {
            parseDepthToken(value.c_str());
        } else if (key == "stencil") {
            hasStencil = true;
            stencilIsTexture = contains(value.c_str(), "t");
        } else if (key == "samples") {
            parseSamplesToken(value.c_str());
        }
        start = text.find_first_not_of(' ', end);
    }
}

void FramebufferObject::parseColorToken(const char* value, bool withAlpha) {
    // The value is searched, not split: "16" and "32" are looked for anywhere, and the later
    // test wins, so a value holding both gives full float.
    const int plainClass = withAlpha ? rgbaClassBase : 0;
    int formatClass = plainClass;
    if (contains(value, "16")) {
        formatClass = plainClass + halfFloatOffset;
    }
    if (contains(value, "32")) {
        formatClass = plainClass + fullFloatOffset;
    }
    const ColorFormatClass& formats = colorFormatClasses[formatClass];
    colorFormatClass = formatClass;
    colorFormat = formats.format;
    colorInternalFormat = formats.internalFormat;
    colorType = formats.type;
    minFilter = formats.filter;
    magFilter = formats.filter;
    hasColor = true;
    colorIsTexture = contains(value, "t");
    if (formatClass != plainClass) {
        needsPassThroughProgram = true;
    }
    for (const CountPattern& pattern : countPatterns) {
        if (contains(value, pattern.text)) {
            colorAttachmentCount = pattern.count;
            break;
        }
    }
}

void FramebufferObject::parseDepthToken(const char* value) {
    hasDepth = true;
    depthFormat = GL_DEPTH_COMPONENT;
    depthType = GL_UNSIGNED_BYTE;
    depthIsTexture = contains(value, "t");
    depthInternalFormat = GL_DEPTH_COMPONENT24;
    if (contains(value, "16")) {
        depthInternalFormat = GL_DEPTH_COMPONENT16;
    }
    if (contains(value, "24")) {
        depthInternalFormat = GL_DEPTH_COMPONENT24;
    }
    if (contains(value, "32")) {
        depthInternalFormat = GL_DEPTH_COMPONENT32;
    }
}

// ---------------------------------------------------------------------------------------------
// Creation and teardown

bool FramebufferObject::initialize(int width, int height) {
    if (initialized) {
        return reinitialize(width, height, reinitializeModeString);
    }
    attachmentWidth = width;
    attachmentHeight = height;
    // The status belongs to the build about to happen: a layout with nothing to check must not
    // report the previous layout's result.
    framebufferStatus = 0;

    // Without EXT_framebuffer_object its entry points are null: calling one would crash, so stop
    // here and stay uninitialized.
    if (!checkExtensions()) {
        return false;
    }
    createPassThroughProgram();
    limitColorAttachmentCount();

    // Backup: the texture bindings and enables that creating texture attachments changes.
    glPushAttrib(GL_TEXTURE_BIT);

    glGenFramebuffersEXT(1, &framebufferId);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebufferId);
    if (hasColor) {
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

    // Restore: drawing goes back to the window, texture state as the caller had it.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glPopAttrib();

    if (sampleCount != 0) {
        createMultisampleFramebuffer();
    }
    initialized = true;
    return true;
}

bool FramebufferObject::checkExtensions() const {
    // Only a missing EXT_framebuffer_object stops the build; the others are reported.
    if (!GLEW_EXT_framebuffer_object) {
        printLine("ERROR: FramebufferObject - GL_EXT_framebuffer_object not supported!\n");
    }
    if (!GLEW_EXT_packed_depth_stencil) {
        printLine("ERROR: FramebufferObject - GL_EXT_packed_depth_stencil not supported!\n");
    }
    if (!GLEW_EXT_multi_draw_arrays) {
        printLine("ERROR: FramebufferObject - GLEW_EXT_multi_draw_arrays not supported!\n");
    }
    // Without these every build fails or floods GL errors for no reason the console would show:
    // texture attachments use rectangle textures, float color the pass-through program.
    if (!GLEW_ARB_texture_rectangle) {
        printLine("ERROR: FramebufferObject - GL_ARB_texture_rectangle not supported!\n");
    }
    if (!GLEW_ARB_fragment_program) {
        printLine("ERROR: FramebufferObject - GL_ARB_fragment_program not supported!\n");
    }
    return GLEW_EXT_framebuffer_object != GL_FALSE;
}

void FramebufferObject::createPassThroughProgram() {
    if (passThroughProgramCreated) {
        return;
    }
    glGenProgramsARB(1, &passThroughProgramId);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, passThroughProgramId);
    glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                       static_cast<GLsizei>(sizeof passThroughProgramText - 1),
                       passThroughProgramText);
    passThroughProgramCreated = true;
}

void FramebufferObject::limitColorAttachmentCount() {
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &maxDrawBuffers);
    if (colorAttachmentCount > maxDrawBuffers) {
        printLine("WARNING: FramebufferObject::initialize - this machine only supports up to %d "
                  "draw buffers. Reset number of color attachments!\n",
                  maxDrawBuffers);
        // A GL without the query, or one that fails it, answers 0 (or leaves the constructor's
        // 0): attachment 0 is still made, and the count must say so or it is never deleted.
        colorAttachmentCount = std::max(maxDrawBuffers, 1);
    }
}

void FramebufferObject::createColorTextures() {
    // Only attachment 0 walks the fallback list; the others take the format it settled on.
    const ColorFormatClass& formats = colorFormatClasses[colorFormatClass];
    glEnable(textureTarget);
    glGenTextures(1, &colorAttachmentIds[0]);
    bool complete = false;
    for (int attempt = 0; attempt < formats.fallbackCount && !complete; ++attempt) {
        colorInternalFormat = formats.fallbackFormats[attempt];
        attachColorTexture(0);
        complete = checkFramebufferStatus();
    }
    for (int index = 1; index < colorAttachmentCount; ++index) {
        glGenTextures(1, &colorAttachmentIds[index]);
        attachColorTexture(index);
        complete = checkFramebufferStatus();
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            printLine("OpenGL ERROR after FBO initialization: %s\n",
                      reinterpret_cast<const char*>(gluErrorString(error)));
        }
    }
    if (!complete) {
        printFramebufferStatus();
    }
}

void FramebufferObject::attachColorTexture(int index) {
    glBindTexture(textureTarget, colorAttachmentIds[index]);
    applyTextureParameters();
    glTexImage2D(textureTarget, 0, static_cast<GLint>(colorInternalFormat), attachmentWidth,
                 attachmentHeight, 0, colorFormat, colorType, nullptr);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, colorAttachmentEnum(index), textureTarget,
                              colorAttachmentIds[index], 0);
}

void FramebufferObject::createColorRenderbuffers() {
    for (int index = 0; index < colorAttachmentCount; ++index) {
        glGenRenderbuffersEXT(1, &colorAttachmentIds[index]);
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, colorAttachmentIds[index]);
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, colorInternalFormat, attachmentWidth,
                                 attachmentHeight);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, colorAttachmentEnum(index),
                                     GL_RENDERBUFFER_EXT, colorAttachmentIds[index]);
    }
    if (!checkFramebufferStatus()) {
        printFramebufferStatus();
    }
}

void FramebufferObject::createDepthAttachment() {
    // A stencil attachment can only come packed with 24-bit depth (EXT_packed_depth_stencil).
    if (hasStencil) {
        if (depthInternalFormat != GL_DEPTH_COMPONENT24) {
            printLine("WARNING: reset internal depth attachment format to 24 Bit "
                      "[GL_DEPTH_STENCIL_EXT], otherwise stencil attachment won't work!\n");
        }
        depthInternalFormat = GL_DEPTH_STENCIL_EXT;
    }
    if (depthIsTexture) {
        glGenTextures(1, &depthStencilId);
    } else {
        glGenRenderbuffersEXT(1, &depthStencilId);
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
        printLine("ERROR: FBO stencil attachment is currently only supported in combination with "
                  "a depth attachment: 24 Bit depth attachment + 8 Bit stencil attachment. See "
                  "EXT_packed_depth_stencil specifications for details!\n");
    }
    if (!checkFramebufferStatus()) {
        printFramebufferStatus();
    }
}

void FramebufferObject::attachDepthStencilObject(GLenum attachmentPoint) {
    // The image is specified again for the stencil point: it is the same object as the depth
    // attachment, so this only repeats the depth step's storage.
    if (depthIsTexture) {
        glBindTexture(textureTarget, depthStencilId);
        applyTextureParameters();
        glTexImage2D(textureTarget, 0, static_cast<GLint>(depthInternalFormat), attachmentWidth,
                     attachmentHeight, 0, depthFormat, depthType, nullptr);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachmentPoint, textureTarget,
                                  depthStencilId, 0);
    } else {
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthStencilId);
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, depthInternalFormat, attachmentWidth,
                                 attachmentHeight);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachmentPoint, GL_RENDERBUFFER_EXT,
                                     depthStencilId);
    }
}

bool FramebufferObject::reinitialize(int width, int height, const char* modeString) {
    if (!initialized) {
        return initialize(width, height);
    }
    // The flags and count of the configuration being torn down decide what is deleted, so the
    // new mode string is read only afterwards. The pass-through program survives.
    glDeleteFramebuffersEXT(1, &framebufferId);
    deleteAttachments();
    deleteMultisampleObjects();
    initialized = false;
    parseModeString(modeString);
    initialize(width, height);
    return true;
}

void FramebufferObject::deleteAttachments() {
    if (hasColor) {
        for (int index = 0; index < colorAttachmentCount; ++index) {
            if (colorIsTexture) {
                glDeleteTextures(1, &colorAttachmentIds[index]);
            } else {
                glDeleteRenderbuffersEXT(1, &colorAttachmentIds[index]);
            }
        }
    }
    if (hasDepth) {
        if (depthIsTexture) {
            glDeleteTextures(1, &depthStencilId);
        } else {
            glDeleteRenderbuffersEXT(1, &depthStencilId);
        }
    }
}

bool FramebufferObject::checkFramebufferStatus() {
    lastFramebufferStatus = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    framebufferStatus = lastFramebufferStatus;
    return lastFramebufferStatus == GL_FRAMEBUFFER_COMPLETE_EXT;
}

void FramebufferObject::printFramebufferStatus() {
    const char* name = statusName(lastFramebufferStatus);
    printLine("FramebufferObject ERROR: %s\n", name != nullptr ? name : "unidentified error!");
}

const char* FramebufferObject::statusName(GLenum status) {
    for (const StatusName& entry : statusNames) {
        if (entry.status == status) {
            return entry.name;
        }
    }
    return nullptr;
}

void FramebufferObject::applyTextureParameters() {
    glTexParameteri(textureTarget, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    glTexParameteri(textureTarget, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
    glTexParameteri(textureTarget, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glTexParameteri(textureTarget, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_REPLACE));
}

GLenum FramebufferObject::colorAttachmentEnum(int index) {
    if (index >= 1 && index < maxColorAttachments) {
        return GL_COLOR_ATTACHMENT0_EXT + static_cast<GLenum>(index);
    }
    return GL_COLOR_ATTACHMENT0_EXT;
}

// ---------------------------------------------------------------------------------------------
// Rendering into the object and sampling from it

void FramebufferObject::beginRendering(bool usePassThroughProgram) {
    // Backup: the caller's viewport, restored by endRendering.
    glGetIntegerv(GL_VIEWPORT, savedViewport);

    // Set up: draw at the attachments' size into the object.
    glViewport(0, 0, attachmentWidth, attachmentHeight);
    if (initialized) {
        // Draw buffers the caller selects now belong to the bound framebuffer, and the resolve
        // never changes those of the multisample one: they stay as the caller set them.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT,
                             isMultisampled() ? multisampleFramebufferId : framebufferId);
    }
    if (needsPassThroughProgram && usePassThroughProgram) {
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, passThroughProgramId);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
    }
}

void FramebufferObject::endRendering(bool usePassThroughProgram) {
    // Restore: exactly what beginRendering changed. The window's framebuffer is bound, not
    // whatever was bound before; the program stays bound, only disabled.
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    if (initialized) {
        if (isMultisampled()) {
            resolveMultisampleFramebuffer();
        }
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    if (needsPassThroughProgram && usePassThroughProgram) {
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    }
}

void FramebufferObject::bindColorTexture(int index) {
    // Names past colorAttachmentCount belong to no attachment of this configuration (and past 15
    // lie outside the array): such an index binds the empty texture 0.
    const bool isAttachment = index >= 0 && index < colorAttachmentCount;
    bindAttachmentTexture(isAttachment ? colorAttachmentIds[index] : 0);
}

void FramebufferObject::bindDepthTexture() { bindAttachmentTexture(depthStencilId); }

void FramebufferObject::bindAttachmentTexture(GLuint name) {
    glEnable(textureTarget);
    glBindTexture(textureTarget, name);
    applyTextureParameters();
}

// ---------------------------------------------------------------------------------------------
// Reading attachments back

bool FramebufferObject::readColorAttachment(int index, GLenum format, GLenum type,
                                            void* pixels) const {
    if (!initialized || !hasColor || index < 0 || index >= colorAttachmentCount) {
        return false;
    }
    return readAttachment(colorAttachmentEnum(index), format, type, pixels);
}

bool FramebufferObject::readDepthAttachment(GLenum type, void* pixels) const {
    if (!initialized || !hasDepth) {
        return false;
    }
    // The read buffer must name an attachment that exists, or the framebuffer is incomplete for
    // reading even though only depth is read.
    return readAttachment(hasColor ? GL_COLOR_ATTACHMENT0_EXT : GL_NONE, GL_DEPTH_COMPONENT, type,
                          pixels);
}

bool FramebufferObject::readAttachment(GLenum readBuffer, GLenum format, GLenum type,
                                       void* pixels) const {
    // With EXT_framebuffer_blit the object is bound for reading only and the caller's draw
    // framebuffer is never touched; without it there is only the one binding to save.
    const bool separateReadBinding = GLEW_EXT_framebuffer_blit != GL_FALSE;
    const GLenum target = separateReadBinding ? GL_READ_FRAMEBUFFER_EXT : GL_FRAMEBUFFER_EXT;
    // A bound pixel-pack buffer would take `pixels` as an offset into itself.
    const bool hasPackBuffers = GLEW_ARB_pixel_buffer_object != GL_FALSE;

    // Backup: the caller's framebuffer, pack buffer and pixel-pack state. The read buffer belongs
    // to each framebuffer, so the caller's changes only when the caller has this object bound.
    GLint savedFramebuffer = 0;
    glGetIntegerv(separateReadBinding ? GL_READ_FRAMEBUFFER_BINDING_EXT
                                      : GL_FRAMEBUFFER_BINDING_EXT,
                  &savedFramebuffer);
    const bool callerReadsThisObject = static_cast<GLuint>(savedFramebuffer) == framebufferId;
    GLint savedReadBuffer = GL_NONE;
    if (callerReadsThisObject) {
        glGetIntegerv(GL_READ_BUFFER, &savedReadBuffer);
    }
    GLint savedPackBuffer = 0;
    if (hasPackBuffers) {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &savedPackBuffer);
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);

    // Set up: this object's framebuffer, one attachment, client memory, rows packed with no
    // padding, skip or byte swap.
    glBindFramebufferEXT(target, framebufferId);
    glReadBuffer(readBuffer);
    if (hasPackBuffers) {
        glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
    }
    const bool complete = glCheckFramebufferStatusEXT(target) == GL_FRAMEBUFFER_COMPLETE_EXT;
    if (complete) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
        glReadPixels(0, 0, attachmentWidth, attachmentHeight, format, type, pixels);
    }

    // Restore.
    glPopClientAttrib();
    if (hasPackBuffers) {
        glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, static_cast<GLuint>(savedPackBuffer));
    }
    if (callerReadsThisObject) {
        glReadBuffer(static_cast<GLenum>(savedReadBuffer));
    }
    glBindFramebufferEXT(target, static_cast<GLuint>(savedFramebuffer));
    return complete;
}

// ---------------------------------------------------------------------------------------------
// Multisampling: a second framebuffer of multisample renderbuffers that mirrors the layout and is
// resolved into it. It is made only after the layout itself, from the formats the layout settled
// on, so a build without the "samples" key makes exactly the calls it always made.

void FramebufferObject::parseSamplesToken(const char* value) {
    // Leading decimal digits only. A count too large for the member is clamped, not wrapped:
    // initialize lowers it to what the GL offers anyway.
    std::int32_t count = 0;
    for (const char* digit = value; *digit >= '0' && *digit <= '9'; ++digit) {
        const std::int32_t next = *digit - '0';
        count = count > (maxParsedSampleCount - next) / 10 ? maxParsedSampleCount
                                                            : count * 10 + next;
    }
    sampleCount = count >= minSampleCount ? count : 0;
}

void FramebufferObject::createMultisampleFramebuffer() {
    // The multisample images are resolved into the layout, so a layout that is not complete
    // (its status line is printed already) gets no multisampling: every resolve would fail.
    if (!checkMultisampleExtensions() || !limitSampleCount() || !isComplete()) {
        sampleCount = 0;
        return;
    }
    glGenFramebuffersEXT(1, &multisampleFramebufferId);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, multisampleFramebufferId);
    if (hasColor) {
        glGenRenderbuffersEXT(colorAttachmentCount, multisampleColorIds);
        for (int index = 0; index < colorAttachmentCount; ++index) {
            attachMultisampleRenderbuffer(colorAttachmentEnum(index), multisampleColorIds[index],
                                          colorInternalFormat);
        }
    }
    if (hasDepth) {
        glGenRenderbuffersEXT(1, &multisampleDepthStencilId);
        attachMultisampleRenderbuffer(GL_DEPTH_ATTACHMENT_EXT, multisampleDepthStencilId,
                                      depthInternalFormat);
        if (hasStencil) {
            glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT,
                                         GL_RENDERBUFFER_EXT, multisampleDepthStencilId);
        }
    }
    // The layout's status stays this object's status when the multisample framebuffer is
    // dropped: the object then renders into the complete layout as if no samples were asked.
    const GLenum layoutStatus = framebufferStatus;
    const bool complete = checkFramebufferStatus();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (!complete) {
        printFramebufferStatus();
        deleteMultisampleObjects();
        framebufferStatus = layoutStatus;
        sampleCount = 0;
    }
}

bool FramebufferObject::checkMultisampleExtensions() const {
    if (!GLEW_EXT_framebuffer_multisample) {
        printLine("ERROR: FramebufferObject - GL_EXT_framebuffer_multisample not supported!\n");
    }
    if (!GLEW_EXT_framebuffer_blit) {
        printLine("ERROR: FramebufferObject - GL_EXT_framebuffer_blit not supported!\n");
    }
    return GLEW_EXT_framebuffer_multisample && GLEW_EXT_framebuffer_blit;
}

bool FramebufferObject::limitSampleCount() {
    glGetIntegerv(GL_MAX_SAMPLES_EXT, &maxSamples);
    if (sampleCount > maxSamples) {
        printLine("WARNING: FramebufferObject::initialize - this machine only supports up to %d "
                  "samples. Reset number of samples!\n",
                  maxSamples);
        sampleCount = maxSamples;
    }
    return sampleCount >= minSampleCount;
}

void FramebufferObject::attachMultisampleRenderbuffer(GLenum attachmentPoint, GLuint name,
                                                      GLenum internalFormat) {
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, name);
    glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, sampleCount, internalFormat,
                                        attachmentWidth, attachmentHeight);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachmentPoint, GL_RENDERBUFFER_EXT, name);
}

void FramebufferObject::deleteMultisampleObjects() {
    if (!isMultisampled()) {
        return;
    }
    glDeleteFramebuffersEXT(1, &multisampleFramebufferId);
    if (hasColor) {
        glDeleteRenderbuffersEXT(colorAttachmentCount, multisampleColorIds);
    }
    if (hasDepth) {
        glDeleteRenderbuffersEXT(1, &multisampleDepthStencilId);
    }
    // Zero names: nothing multisampled exists until the next build makes it again.
    multisampleFramebufferId = 0;
    std::fill(std::begin(multisampleColorIds), std::end(multisampleColorIds), 0u);
    multisampleDepthStencilId = 0;
}

void FramebufferObject::resolveMultisampleFramebuffer() {
    // Backup: the read buffer of the multisample framebuffer (the caller's), and the draw buffer
    // of the layout's framebuffer. Only the resolve draws into the latter, one buffer at a
    // time, so a single draw buffer is all it holds. The caller's draw buffers belong to the
    // multisample framebuffer, which is only read here, and stay as they were.
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, multisampleFramebufferId);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebufferId);
    GLint savedReadBuffer = GL_NONE;
    GLint savedDrawBuffer = GL_NONE;
    glGetIntegerv(GL_READ_BUFFER, &savedReadBuffer);
    glGetIntegerv(GL_DRAW_BUFFER, &savedDrawBuffer);

    // A color blit writes every draw buffer: each attachment is resolved on its own, read and
    // draw buffer naming the same attachment point.
    if (hasColor) {
        for (int index = 0; index < colorAttachmentCount; ++index) {
            glReadBuffer(colorAttachmentEnum(index));
            glDrawBuffer(colorAttachmentEnum(index));
            glBlitFramebufferEXT(0, 0, attachmentWidth, attachmentHeight, 0, 0, attachmentWidth,
                                 attachmentHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    if (hasDepth) {
        const GLbitfield mask = GL_DEPTH_BUFFER_BIT | (hasStencil ? GL_STENCIL_BUFFER_BIT : 0);
        glBlitFramebufferEXT(0, 0, attachmentWidth, attachmentHeight, 0, 0, attachmentWidth,
                             attachmentHeight, mask, GL_NEAREST);
    }

    // Restore.
    glReadBuffer(static_cast<GLenum>(savedReadBuffer));
    glDrawBuffer(static_cast<GLenum>(savedDrawBuffer));
}
