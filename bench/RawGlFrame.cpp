// The raw-GL reference frame (see RawGlFrame.h). Written out call by call on purpose: it must
// share no code with the viewer, so that the benchmarks compare the viewer with what a person
// would write by hand for the same picture.
#include "RawGlFrame.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cstdio>
#include <iterator>

namespace rawgl {

namespace {

// The MRT shader divides gl_FragCoord by a literal 1024.0 and 768.0, and drawTeapot's aspect of
// 1.33 is 1024 / 768 rounded, so a change of size here has to be carried into both.
constexpr int width = 1024;
constexpr int height = 768;

// Only the 32-bit float format samples with GL_NEAREST. The last value marks the float formats,
// for which beginOffscreen switches the pass-through program on.
constexpr ColorFormat rgb8 = {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, GL_LINEAR, false};
constexpr ColorFormat rgba8 = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR, false};
constexpr ColorFormat rgbaHalf = {GL_RGBA16F_ARB, GL_RGBA, GL_HALF_FLOAT_ARB, GL_LINEAR, true};
constexpr ColorFormat rgbaFloat = {GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT, GL_NEAREST, true};

constexpr char passThroughText[] = "!!ARBfp1.0\nMOV result.color, fragment.color.primary;\nEND\n";
// Writes three of the four targets: the shaded color, the texture coordinates, and the window
// position scaled to 0..1 (x = 512.5 gives about 0.5). Nothing is written to gl_FragData[3], so
// attachment 3 gets its picture from the stenciled planes of the second pass, which between them
// cover it.
constexpr char mrtShaderText[] =
    "void main(void){\n"
    "gl_FragData[0] = gl_Color;\n"
    "gl_FragData[1] = gl_TexCoord[0];\n"
    "gl_FragData[2] = vec4(gl_FragCoord.x/1024.0, gl_FragCoord.y/768.0, gl_FragCoord.z ,1.0);\n"
    "}\n";

// glRasterPos goes through the current matrices and latches the current color, so the caller sets
// both before the call. Each glutBitmapCharacter moves the raster position on by its own width,
// which is why one position serves the whole string.
void drawText(float x, float y, const char* text) {
    glRasterPos3f(x, y, 0.0f);
    for (const char* c = text; *c != '\0'; ++c) {
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_10, *c);
    }
}

// Rectangle textures are addressed in texels, not in 0..1, so the far corner is (1024, 768) and
// the quad shows the whole image whatever its size in the window.
void drawTexturedQuad(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(static_cast<float>(width), 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(static_cast<float>(width), static_cast<float>(height));
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, static_cast<float>(height));
    glVertex2f(x0, y1);
    glEnd();
}

// Saves both matrices and leaves GL_MODELVIEW as the matrix mode. popMatrices counts on that: its
// first pop acts on whichever stack is current, so code between the two must not leave another
// mode set.
void pushOrthoMatrices(double right, double top) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, right, 0.0, top);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Ends with GL_PROJECTION as the matrix mode, so a caller that needs the modelview afterwards must
// select it again.
void popMatrices() {
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

// Loads both matrices without pushing them, and glPopAttrib does not bring matrix contents back,
// so the perspective view stays loaded after the pass. The later 2D drawing is unaffected because
// pushOrthoMatrices loads its own.
void drawTeapot() {
    static const GLfloat light[4] = {5.0f, 15.0f, 10.0f, 1.0f};
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(50.0, 1.33, 15.0, 70.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // GL transforms the position by the modelview matrix at the time of this call. Being set while
    // that is still the identity, the light stays fixed relative to the eye; after the translation
    // it would move with the teapot.
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glTranslatef(0.0f, 0.0f, -50.0f);
    glRotatef(0.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(0.0f, 0.0f, 1.0f, 0.0f);
    glutSolidTeapot(10.0);
}

// Paints the whole target, but only where the lowest stencil bit equals `reference`; the caller
// must have enabled the stencil test. The stencil is kept, so a second plane sees the same mask,
// and with the depth test off no depth is written, so the teapot's depth survives to be shown.
void drawStenciledPlane(GLint reference, GLfloat red, GLfloat blue) {
    glStencilFunc(GL_EQUAL, reference, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    pushOrthoMatrices(1.0, 1.0);
    glColor3f(red, 0.0f, blue);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    popMatrices();
}

void setTextureParameters(GLint filter) {
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, filter);
    // The environment mode belongs to the texture unit, not to the bound texture. GL_REPLACE makes
    // a quad show its texels regardless of the current color.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_REPLACE));
}

} // namespace

// A quad of the window pass and the image it shows: color attachment 0..3 or the depth one.
struct Frame::Quad {
    int image;
    float x0;
    float y0;
    float x1;
    float y1;
};
// Negative, so it can't collide with an index into colorTextures.
constexpr int depthImage = -1;

struct Frame::Text {
    const char* text;
    float x;
    float y;
};

// A depth format of 0 means no depth attachment at all. The packed depth-stencil format appears
// just where the stencil and the four targets are used, since the multiple-target frame needs the
// stencil for its planes.
const Layout layouts[layoutCount] = {
    {"rgb=8t depth=32t", rgb8, GL_DEPTH_COMPONENT32, false, false},
    {"rgba=8t depth=24t", rgba8, GL_DEPTH_COMPONENT24, false, false},
    {"rgba=16t depth=24t", rgbaHalf, GL_DEPTH_COMPONENT24, false, false},
    {"rgba=32t depth=24t", rgbaFloat, GL_DEPTH_COMPONENT24, false, false},
    {"rgba=8t", rgba8, 0, false, false},
    {"rgba=16t", rgbaHalf, 0, false, false},
    {"rgba=32t", rgbaFloat, 0, false, false},
    {"rgba=4x8t depth=24t stencil=t", rgba8, GL_DEPTH_STENCIL_EXT, true, true},
    {"rgba=4x16t depth=24t stencil=t", rgbaHalf, GL_DEPTH_STENCIL_EXT, true, true},
    {"rgba=4x32t depth=24t stencil=t", rgbaFloat, GL_DEPTH_STENCIL_EXT, true, true},
};

// Builds the framebuffer whose textures the window pass shows and, when `samples` is not 0, a
// second one of multisample renderbuffers that is drawn to instead and resolved into the first.
Frame::Frame(const Layout& layout, int samples)
    : layout(layout), colorCount(layout.multipleTargets ? 4 : 1), samples(samples) {
    glPushAttrib(GL_TEXTURE_BIT);
    glGenProgramsARB(1, &passThroughProgram);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, passThroughProgram);
    // The program is passed by length, so the terminating NUL is taken off the size.
    glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                       static_cast<GLsizei>(sizeof passThroughText - 1), passThroughText);

    glGenFramebuffersEXT(1, &framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glGenTextures(colorCount, colorTextures);
    for (int i = 0; i < colorCount; ++i) {
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, colorTextures[i]);
        setTextureParameters(layout.color.filter);
        glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, static_cast<GLint>(layout.color.internalFormat),
                     width, height, 0, layout.color.format, layout.color.type, nullptr);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + i,
                                  GL_TEXTURE_RECTANGLE_ARB, colorTextures[i], 0);
    }
    // The name is made even for a layout without depth, because the window pass binds depthTexture
    // for every layout; the texture then has no image.
    glGenTextures(1, &depthTexture);
    if (layout.depthInternalFormat != 0) {
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, depthTexture);
        setTextureParameters(layout.color.filter);
        glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, static_cast<GLint>(layout.depthInternalFormat),
                     width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                  GL_TEXTURE_RECTANGLE_ARB, depthTexture, 0);
        // Depth and stencil share one packed image, so the same texture is attached at both
        // points.
        if (layout.stencil) {
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT,
                                      GL_TEXTURE_RECTANGLE_ARB, depthTexture, 0);
        }
    }
    if (samples != 0) {
        glGenFramebuffersEXT(1, &multisampleFramebuffer);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, multisampleFramebuffer);
        glGenRenderbuffersEXT(colorCount, multisampleColor);
        for (int i = 0; i < colorCount; ++i) {
            glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, multisampleColor[i]);
            glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples,
                                                layout.color.internalFormat, width, height);
            glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + i,
                                         GL_RENDERBUFFER_EXT, multisampleColor[i]);
        }
        if (layout.depthInternalFormat != 0) {
            glGenRenderbuffersEXT(1, &multisampleDepth);
            glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, multisampleDepth);
            // A depth or stencil blit needs matching formats on both sides, so this storage has to
            // follow the depth texture's: packed 24/8 for a stencil layout, otherwise the layout's
            // own depth format.
            glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples,
                                                layout.stencil ? GL_DEPTH24_STENCIL8_EXT
                                                               : layout.depthInternalFormat,
                                                width, height);
            glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                         GL_RENDERBUFFER_EXT, multisampleDepth);
            if (layout.stencil) {
                glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT,
                                             GL_RENDERBUFFER_EXT, multisampleDepth);
            }
        }
    }
    // The framebuffer binding is in no attribute group, so glPopAttrib would not restore it.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glPopAttrib();

    // Only a fragment shader is attached, so vertices stay with the fixed-function pipeline, which
    // supplies the gl_Color and gl_TexCoord[0] the shader reads. Deleting the attached shader
    // merely marks it; it goes with the program.
    if (layout.multipleTargets) {
        const GLchar* source = mrtShaderText;
        const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        mrtProgram = glCreateProgram();
        glAttachShader(mrtProgram, shader);
        glLinkProgram(mrtProgram);
        glDeleteShader(shader);
    }
}

// GL ignores the name 0 in these calls, so the objects this layout or sample count did not need
// can be deleted unconditionally, provided their names started at 0. The context that made them
// must be current.
Frame::~Frame() {
    glDeleteRenderbuffersEXT(1, &multisampleDepth);
    glDeleteRenderbuffersEXT(colorCount, multisampleColor);
    glDeleteFramebuffersEXT(1, &multisampleFramebuffer);
    glDeleteProgram(mrtProgram);
    glDeleteTextures(1, &depthTexture);
    glDeleteTextures(colorCount, colorTextures);
    glDeleteFramebuffersEXT(1, &framebuffer);
    glDeleteProgramsARB(1, &passThroughProgram);
}

GLenum Frame::draw() {
    if (layout.multipleTargets) {
        drawMultipleTargetFrame();
    } else {
        drawSingleTargetFrame();
    }
    drawFrameRateText();
    // Read before the swap, so it covers the GL calls up to here and not glutSwapBuffers. An error
    // left unread from earlier, such as one raised in the constructor, is returned here too.
    const GLenum error = glGetError();
    glutSwapBuffers();
    return error;
}

// There is one slot for the saved viewport, so calls must alternate with endOffscreen and cannot
// nest.
void Frame::beginOffscreen() {
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    glViewport(0, 0, width, height);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, samples != 0 ? multisampleFramebuffer : framebuffer);
    if (layout.color.isFloat) {
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, passThroughProgram);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
    }
}

void Frame::endOffscreen() {
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (layout.color.isFloat) {
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    }
}

void Frame::resolveShownAttachments(int colorsShown) {
    if (samples == 0) {
        return;
    }
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, multisampleFramebuffer);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebuffer);
    for (int i = 0; i < colorsShown; ++i) {
        // A color blit reads a single buffer and writes to every enabled draw buffer, so each
        // attachment is selected on both sides and copied by itself. Depth and stencil don't
        // depend on that choice and are copied once afterwards, with GL_NEAREST as GL demands for
        // them.
        glReadBuffer(GL_COLOR_ATTACHMENT0_EXT + i);
        glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT + i);
        glBlitFramebufferEXT(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                             GL_NEAREST);
    }
    if (layout.depthInternalFormat != 0) {
        glBlitFramebufferEXT(0, 0, width, height, 0, 0, width, height,
                             GL_DEPTH_BUFFER_BIT | (layout.stencil ? GL_STENCIL_BUFFER_BIT : 0),
                             GL_NEAREST);
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void Frame::bindTexture(GLuint name) {
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, name);
    setTextureParameters(layout.color.filter);
}

void Frame::drawSingleTargetFrame() {
    // Saves the enables, lighting, clear values and draw buffer among others, but not the
    // matrices, the framebuffer binding or the GLSL program in use; those are put back or reloaded
    // by hand.
    glPushAttrib(0xFFFFF);
    beginOffscreen();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawTeapot();
    // Must come before glPopAttrib: the saved draw buffer is the window's, so the window's
    // framebuffer has to be bound again when it is restored.
    endOffscreen();
    glPopAttrib();
    resolveShownAttachments(1);

    static const Quad quads[] = {
        {0, 0.0f, 0.25f, 0.5f, 0.75f},
        {depthImage, 0.5f, 0.25f, 1.0f, 0.75f},
    };
    static const Text texts[] = {
        {"Color Attachment - Shaded Teapot", 12.0f, 20.0f},
        {"Depth Attachment", 70.0f, 20.0f},
    };
    drawWindowPass(quads, std::size(quads), 100.0, texts, std::size(texts));
}

void Frame::drawMultipleTargetFrame() {
    static const GLenum drawBuffers[4] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT,
                                          GL_COLOR_ATTACHMENT2_EXT, GL_COLOR_ATTACHMENT3_EXT};
    glPushAttrib(0xFFFFF);
    beginOffscreen();
    // While a GLSL fragment shader is in use it takes precedence over the ARB program that
    // beginOffscreen enables for float layouts. After glUseProgram(0) the planes of the second
    // pass go through that ARB program again.
    glUseProgram(mrtProgram);
    // Draw buffers are state of the framebuffer object, and the previous frame's second pass left
    // only attachment 3 selected. This has to precede the clear, or the other three would keep
    // their old contents.
    glDrawBuffers(4, drawBuffers);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 1);
    // Replaces only where the depth test passes as well, so the teapot's pixels hold 1 and the
    // background keeps the cleared 0.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    drawTeapot();
    glUseProgram(0);
    endOffscreen();
    glPopAttrib();

    // No clear in this pass: it depends on the stencil the teapot left. Red goes where that is 1
    // and blue where it is 0.
    glPushAttrib(0xFFFFF);
    beginOffscreen();
    glDrawBuffer(GL_COLOR_ATTACHMENT3_EXT);
    glEnable(GL_STENCIL_TEST);
    drawStenciledPlane(1, 1.0f, 0.0f);
    drawStenciledPlane(0, 0.0f, 1.0f);
    endOffscreen();
    glPopAttrib();
    resolveShownAttachments(4);

    // Three columns of two cells, with the lower right one left empty. The texts are placed on a
    // 150 x 100 grid: x = 51.8 is 0.345 of the width, just inside the second column, which starts
    // at 0.333.
    static const Quad quads[] = {
        {0, 0.0f, 0.5f, 0.333f, 1.0f},          {1, 0.0f, 0.0f, 0.333f, 0.5f},
        {2, 0.333f, 0.5f, 0.666f, 1.0f},        {3, 0.333f, 0.0f, 0.666f, 0.5f},
        {depthImage, 0.666f, 0.5f, 1.0f, 1.0f},
    };
    static const Text texts[] = {
        {"Color Attachment 1 - Shaded Teapot", 4.5f, 55.0f},
        {"Color Attachment 2 - Texture Coordinates", 2.0f, 5.0f},
        {"Color Attachment 3 - Fragment Coordinates", 50.2f, 55.0f},
        {"Color Attachment 4 - two planes [red and", 51.8f, 5.0f},
        {"blue] rendered using the Stencil Attachment", 52.0f, 2.0f},
        {"Depth Attachment", 115.5f, 55.0f},
    };
    drawWindowPass(quads, std::size(quads), 150.0, texts, std::size(texts));
}

// Shows the single-sample textures, so a multisample frame must be resolved first. Quads are in
// fractions of the window, texts in units of `textWidth` by 100.
void Frame::drawWindowPass(const Quad* quads, std::size_t quadCount, double textWidth,
                           const Text* texts, std::size_t textCount) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    pushOrthoMatrices(1.0, 1.0);
    for (std::size_t i = 0; i < quadCount; ++i) {
        const Quad& quad = quads[i];
        bindTexture(quad.image == depthImage ? depthTexture : colorTextures[quad.image]);
        drawTexturedQuad(quad.x0, quad.y0, quad.x1, quad.y1);
    }
    popMatrices();

    glPushAttrib(0xFFFFF);
    // Lighting and texturing also apply to the raster color that glRasterPos latches, so both are
    // off before the green is set and the text drawn.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    pushOrthoMatrices(textWidth, 100.0);
    glColor3f(0.0f, 1.0f, 0.0f);
    for (std::size_t i = 0; i < textCount; ++i) {
        drawText(texts[i].x, texts[i].y, texts[i].text);
    }
    popMatrices();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void Frame::drawFrameRateText() {
    const int now = glutGet(GLUT_ELAPSED_TIME);
    ++fpsFrames;
    // The text is renewed once more than 50 ms have passed and repeated until then, which also
    // keeps the divisor above zero. For example, 12 frames in 60 ms give 12 * 1000 / 60 = 200.00.
    if (now - fpsLastTime > 50) {
        std::snprintf(fpsText, sizeof fpsText, "fps: %4.2f",
                      fpsFrames * 1000.0 / (now - fpsLastTime));
        fpsLastTime = now;
        fpsFrames = 0;
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glColor3f(0.0f, 1.0f, 0.0f);
    pushOrthoMatrices(200.0, 200.0);
    drawText(180.0f, 5.0f, fpsText);
    popMatrices();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace rawgl
