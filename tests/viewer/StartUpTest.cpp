// Start-up text and the frame loop on the real GL: the title and usage block, the OpenGL
// strings, the reshape, display and idle callbacks, and how the display reports GL errors.
#include "StartUpText.h"
#include "StdoutCapture.h"
#include "ViewerGlFixture.h"
#include "ViewerState.h"

#include "GlContext.h"
#include "Viewer.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using quorlith::splitLines;
using quorlith::StdoutCapture;
using viewertest::errorText;

std::string capture(const std::function<void()>& action) {
    StdoutCapture stdoutCapture;
    action();
    return stdoutCapture.finish();
}

using Matrix = std::array<GLfloat, 16>;

Matrix currentMatrix(GLenum which) {
    Matrix m{};
    glGetFloatv(which, m.data());
    return m;
}

void expectMatrixNear(const Matrix& actual, const Matrix& expected) {
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << "element " << i;
    }
}

using StartUp = viewertest::ViewerGlTest;

TEST_F(StartUp, TitleAndUsageText) {
    EXPECT_EQ(capture(printTitleAndUsage), testsupport::titleAndUsageText);
}

TEST_F(StartUp, OpenGlStringsOfTheCurrentContext) {
    const auto text = [](GLenum name) {
        return std::string(reinterpret_cast<const char*>(glGetString(name)));
    };
    EXPECT_EQ(splitLines(capture(printOpenGlStrings)),
              (std::vector<std::string>{"OpenGL version: " + text(GL_VERSION),
                                        "OpenGL vendor: " + text(GL_VENDOR),
                                        "OpenGL renderer: " + text(GL_RENDERER)}));
}

TEST_F(StartUp, ReshapeSetsViewportAndFixedPerspectiveKeepingModelview) {
    // The perspective the window pass starts from, made in a scratch matrix.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(75.0, 1.33, 1.0, 1000.0);
    const Matrix expectedProjection = currentMatrix(GL_PROJECTION_MATRIX);
    glPopMatrix();

    // The aspect stays 1.33 whatever the window's shape.
    const std::array<int, 2> sizes[] = {{320, 200}, {1000, 300}, {200, 700}, {640, 480}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1.0f, 2.0f, 3.0f);
        glRotatef(30.0f, 0.0f, 1.0f, 0.0f);
        const Matrix modelview = currentMatrix(GL_MODELVIEW_MATRIX);
        glMatrixMode(GL_TEXTURE);

        onReshape(size[0], size[1]);

        EXPECT_EQ(windowWidth, size[0]);
        EXPECT_EQ(windowHeight, size[1]);
        std::array<GLint, 4> viewport{};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, size[0], size[1]}));
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        expectMatrixNear(currentMatrix(GL_PROJECTION_MATRIX), expectedProjection);
        EXPECT_EQ(currentMatrix(GL_MODELVIEW_MATRIX), modelview);
        EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(StartUp, FirstDisplayInitializesTheFramebufferOnce) {
    for (bool multipleTarget : {true, false}) {
        SCOPED_TRACE(multipleTarget ? "multiple-target frame" : "single-target frame");
        viewertest::restoreInitialFramebuffer();
        multipleTargetMode = multipleTarget;
        ASSERT_FALSE(framebuffer.initialized);

        EXPECT_EQ(capture(onDisplay), "");
        EXPECT_TRUE(framebufferReady);
        EXPECT_TRUE(framebuffer.initialized);
        EXPECT_EQ(framebuffer.width(), 1024u);
        EXPECT_EQ(framebuffer.height(), 768u);
        const GLuint framebufferId = framebuffer.framebufferId;
        const GLuint colorId = framebuffer.colorAttachmentIds[0];
        const GLuint depthId = framebuffer.depthStencilId;

        // A second initialize would rebuild the object as "rgb=16t depth=24t".
        EXPECT_EQ(capture(onDisplay), "");
        EXPECT_EQ(framebuffer.framebufferId, framebufferId);
        EXPECT_EQ(framebuffer.colorAttachmentIds[0], colorId);
        EXPECT_EQ(framebuffer.depthStencilId, depthId);
        EXPECT_EQ(framebuffer.colorFormatClass, 3);
        EXPECT_EQ(framebuffer.colorAttachmentCount, 4);
    }
}

// The test leaves the error before the display; the frames themselves read no error once the
// multiple-target program is built, so the one the display reads at the end is this one.
TEST_F(StartUp, DisplayReportsAPendingErrorOncePerFrame) {
    for (bool multipleTarget : {true, false}) {
        SCOPED_TRACE(multipleTarget ? "multiple-target frame" : "single-target frame");
        multipleTargetMode = multipleTarget;
        ASSERT_EQ(capture(onDisplay), "");

        const std::string enumLine = std::string("OpenGL ERROR: ") + errorText(GL_INVALID_ENUM);
        const std::string operationLine =
            std::string("OpenGL ERROR: ") + errorText(GL_INVALID_OPERATION);
        const struct {
            void (*provoke)();
            std::vector<std::string> lines;
        } frames[] = {
            {viewertest::leaveInvalidEnumPending, {enumLine}},
            {viewertest::leaveInvalidEnumPending, {enumLine}},
            {viewertest::leaveInvalidOperationPending, {operationLine}},
            {nullptr, {}},
            {viewertest::leaveInvalidEnumPending, {enumLine}},
        };
        for (const auto& frame : frames) {
            if (frame.provoke != nullptr) {
                frame.provoke();
            }
            EXPECT_EQ(splitLines(capture(onDisplay)), frame.lines);
        }
        EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// An error pending when the first initialize returns. With one color attachment initialize
// reads no error itself, so the display's check after it is the one that sees this error.
TEST_F(StartUp, FirstDisplayReportsAnErrorPendingAfterInitialize) {
    viewertest::restoreInitialFramebuffer("rgba=8t depth=24t");
    multipleTargetMode = false;
    viewertest::leaveInvalidEnumPending();
    EXPECT_EQ(splitLines(capture(onDisplay)),
              std::vector<std::string>{std::string("OpenGL ERROR after FBO initialization: ") +
                                       errorText(GL_INVALID_ENUM)});
    EXPECT_TRUE(framebuffer.initialized);
}

int displayCalls = 0;

TEST_F(StartUp, IdlePostsARedisplay) {
    glutDisplayFunc([] { ++displayCalls; });
    glutMainLoopEvent();
    displayCalls = 0;

    glutMainLoopEvent();
    EXPECT_EQ(displayCalls, 0) << "nothing asked for a redisplay";
    onIdle();
    glutMainLoopEvent();
    EXPECT_EQ(displayCalls, 1);
    glutMainLoopEvent();
    EXPECT_EQ(displayCalls, 1) << "one idle call, one redisplay";

    glutDisplayFunc([] {});
}

} // namespace
