// The multiple-render-target frame: one scene pass writes three images of the teapot into
// color attachments 0 to 2 through a GLSL shader while the stencil marks the teapot; a stencil
// pass fills color attachment 3 with a red and a blue plane; five attachments are shown.
#include "Viewer.h"

#include "Console.h"

#include <GL/glu.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr GLenum mrtDrawBuffers[4] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT,
                                      GL_COLOR_ATTACHMENT2_EXT, GL_COLOR_ATTACHMENT3_EXT};

constexpr Caption multipleTargetCaptions[] = {
    {"Color Attachment 1 - Shaded Teapot", 4.5f, 55.0f},
    {"Color Attachment 2 - Texture Coordinates", 2.0f, 5.0f},
    {"Color Attachment 3 - Fragment Coordinates", 50.2f, 55.0f},
    {"Color Attachment 4 - two planes [red and", 51.8f, 5.0f},
    {"blue] rendered using the Stencil Attachment", 52.0f, 2.0f},
    {"Depth Attachment", 115.5f, 55.0f},
};

// Column edges of the window pass: decimal constants, so the right column is 0.334 wide.
constexpr float firstColumnEdge = 0.333f;
constexpr float secondColumnEdge = 0.666f;

// The window pass shows color attachments 0 to 3 (those the layout has) and the depth one.
constexpr int shownColorAttachments = 4;

// The teapot's stencil value; everything else keeps the cleared 0.
constexpr GLint teapotStencil = 1;

// GLSL programs and draw buffers came with OpenGL 2.0; on an older GL, GLEW leaves their entry
// points null and calling one crashes. The entry points are what the frame calls, so they are
// what is checked (GLEW_VERSION_2_0 alone would also trust a GL that exports only some).
bool hasOpenGl20() {
    return glCreateProgram != nullptr && glCreateShader != nullptr && glShaderSource != nullptr &&
           glCompileShader != nullptr && glAttachShader != nullptr && glLinkProgram != nullptr &&
           glGetShaderiv != nullptr && glGetProgramiv != nullptr && glGetShaderInfoLog != nullptr &&
           glGetProgramInfoLog != nullptr && glUseProgram != nullptr && glDrawBuffers != nullptr;
}

// A GLSL 1.10 float literal for a whole number: its digits, a point and a zero.
std::string floatLiteral(int value) {
    return std::to_string(value) + ".0";
}

std::string mrtShaderText() {
    return "void main(void){\n"
           "gl_FragData[0] = gl_Color;\n"
           "gl_FragData[1] = gl_TexCoord[0];\n"
           "gl_FragData[2] = vec4(gl_FragCoord.x/" +
           floatLiteral(framebufferWidth) + ", gl_FragCoord.y/" + floatLiteral(framebufferHeight) +
           ", gl_FragCoord.z ,1.0);\n}\n";
}

// A shader that does not compile or a program that does not link would otherwise only show as
// a GL error in every later frame; its info log says why.
void reportBuildFailure(GLuint shader) {
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    GLint linked = GL_FALSE;
    glGetProgramiv(mrtProgram, GL_LINK_STATUS, &linked);
    if (compiled == GL_TRUE && linked == GL_TRUE) {
        return;
    }
    GLint logLength = 0;
    std::vector<GLchar> log;
    if (compiled != GL_TRUE) {
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
        log.resize(static_cast<std::size_t>(logLength) + 1);
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    } else {
        glGetProgramiv(mrtProgram, GL_INFO_LOG_LENGTH, &logLength);
        log.resize(static_cast<std::size_t>(logLength) + 1);
        glGetProgramInfoLog(mrtProgram, static_cast<GLsizei>(log.size()), nullptr, log.data());
    }
    // One line: the log's own line breaks become spaces.
    std::string text(log.data());
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    printLine("ERROR: multiple render target shader %s: %s\n",
              compiled != GL_TRUE ? "did not compile" : "did not link", text.c_str());
}

// Draws the full-target plane that the stencil test lets through where the stencil equals
// `reference`.
void drawStencilPlane(GLint reference, GLfloat red, GLfloat green, GLfloat blue) {
    glStencilFunc(GL_EQUAL, reference, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(framebuffer.textureTarget);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, 1.0, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glColor3f(red, green, blue);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

} // namespace

void buildMrtProgram() {
    const std::string text = mrtShaderText();
    const GLchar* source = text.c_str();

    mrtProgram = glCreateProgram();
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(mrtProgram, shader);
    glLinkProgram(mrtProgram);

    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        printLine("GL ERROR: %s\n", reinterpret_cast<const char*>(gluErrorString(error)));
    }
    reportBuildFailure(shader);
}

void drawMultipleTargetFrame() {
    // Built once, on the first frame that needs it; a failed build is reported, not retried.
    // Without OpenGL 2.0 there is nothing to build: that is reported once instead, and the
    // scene pass draws the teapot into color attachment 0 alone, with the fixed pipeline.
    const bool withShader = hasOpenGl20();
    if (!mrtProgramBuilt) {
        if (withShader) {
            buildMrtProgram();
        } else {
            printLine("ERROR: OpenGL 2.0 not supported: GLSL programs and draw buffers\n");
        }
        mrtProgramBuilt = true;
    }

    // Scene pass: four draw buffers at once, the stencil set to 1 wherever the teapot passes
    // the depth test. The current GLSL program takes precedence over the pass-through program.
    glPushAttrib(allAttributeGroups);
    framebuffer.beginRendering(true);
    if (withShader) {
        glUseProgram(mrtProgram);
        glDrawBuffers(static_cast<GLsizei>(std::size(mrtDrawBuffers)), mrtDrawBuffers);
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, teapotStencil, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    drawTeapotScene();
    if (withShader) {
        glUseProgram(0);
    }
    framebuffer.endRendering(true);
    glPopAttrib();

    // Stencil pass: color attachment 3 only, red on the teapot, then blue everywhere else.
    glPushAttrib(allAttributeGroups);
    framebuffer.beginRendering(true);
    glDrawBuffer(GL_COLOR_ATTACHMENT3_EXT);
    glEnable(GL_STENCIL_TEST);
    drawStencilPlane(teapotStencil, 1.0f, 0.0f, 0.0f);
    drawStencilPlane(0, 0.0f, 0.0f, 1.0f);
    framebuffer.endRendering(true);
    glPopAttrib();
    // With samples, the five attachments the window pass shows are resolved now, once for both
    // passes and before the window is drawn (see the single-target frame).
    for (int index = 0; index < shownColorAttachments; ++index) {
        framebuffer.resolveColorAttachment(index);
    }
    framebuffer.resolveDepthAttachment();

    // Window pass: two rows of three cells; the bottom right cell stays empty.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, 1.0, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    framebuffer.bindColorTexture(0);
    drawAttachmentQuad(0.0f, 0.5f, firstColumnEdge, 1.0f);
    framebuffer.bindColorTexture(1);
    drawAttachmentQuad(0.0f, 0.0f, firstColumnEdge, 0.5f);
    framebuffer.bindColorTexture(2);
    drawAttachmentQuad(firstColumnEdge, 0.5f, secondColumnEdge, 1.0f);
    framebuffer.bindColorTexture(3);
    drawAttachmentQuad(firstColumnEdge, 0.0f, secondColumnEdge, 0.5f);
    framebuffer.bindDepthTexture();
    drawAttachmentQuad(secondColumnEdge, 0.5f, 1.0f, 1.0f);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();

    drawMultipleTargetCaptions();
}

void drawMultipleTargetCaptions() {
    drawCaptions(150.0, multipleTargetCaptions,
                 static_cast<int>(std::size(multipleTargetCaptions)));
}
