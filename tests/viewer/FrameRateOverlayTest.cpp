// The frame-rate overlay on the real GL: when the text is reformatted and with what number,
// the GL state it leaves for the next frame, and where its green text lands in the window.
#include "ViewerGlFixture.h"

#include "GlContext.h"
#include "Viewer.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>

namespace {

constexpr const char* earlierText = "fps: 12.34";

struct OverlayCase {
    const char* name;
    int priorFrames;       ///< fpsFrameCount before the call
    int msSinceLastUpdate; ///< GLUT time of the call minus fpsLastUpdateTime
    const char* textAfter; ///< fpsText after the call; earlierText when not updated
};

std::ostream& operator<<(std::ostream& out, const OverlayCase& c) {
    return out << c.name;
}

// The count includes the frame being drawn: priorFrames + 1 frames over the elapsed time.
const OverlayCase overlayCases[] = {
    {"TenFramesIn200ms", 9, 200, "fps: 50.00"},
    {"OneFrameIn51ms", 0, 51, "fps: 19.61"},
    {"ThreeFramesIn70ms", 2, 70, "fps: 42.86"},
    {"OneFrameInFiveSeconds", 0, 5000, "fps: 0.20"},
    {"ThousandFramesIn100ms", 999, 100, "fps: 10000.00"},
    {"Exactly50msIsNotAnUpdate", 49, 50, earlierText},
    {"TenMsIsNotAnUpdate", 3, 10, earlierText},
    {"SameMillisecondIsNotAnUpdate", 0, 0, earlierText},
    {"LastUpdateInTheFutureIsNotAnUpdate", 5, -20, earlierText},
};

class FrameRateOverlay : public viewertest::ViewerGlTest {
  protected:
    // Calls the overlay with fpsLastUpdateTime set msSinceLastUpdate before the GLUT time the
    // overlay reads. The clock may tick between the test's reading and the overlay's; such a
    // try is repeated, so that the overlay sees exactly the intended interval.
    void drawWithLastUpdate(int priorFrames, int msSinceLastUpdate) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::strcpy(fpsText, earlierText);
            fpsFrameCount = priorFrames;
            const int now = glutGet(GLUT_ELAPSED_TIME);
            lastUpdateBefore = now - msSinceLastUpdate;
            fpsLastUpdateTime = lastUpdateBefore;
            drawFrameRateOverlay();
            if (fpsCurrentTime == now) {
                return;
            }
        }
        FAIL() << "the clock ticked during every try";
    }

    int lastUpdateBefore = 0;
};

class FrameRateUpdate : public FrameRateOverlay, public testing::WithParamInterface<OverlayCase> {};

TEST_P(FrameRateUpdate, FormatsOnlyAfterMoreThan50ms) {
    const OverlayCase& c = GetParam();
    drawWithLastUpdate(c.priorFrames, c.msSinceLastUpdate);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_STREQ(fpsText, c.textAfter);
    if (std::strcmp(c.textAfter, earlierText) != 0) {
        EXPECT_EQ(fpsFrameCount, 0);
        EXPECT_EQ(fpsLastUpdateTime, fpsCurrentTime);
    } else {
        EXPECT_EQ(fpsFrameCount, c.priorFrames + 1);
        EXPECT_EQ(fpsLastUpdateTime, lastUpdateBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Intervals, FrameRateUpdate, testing::ValuesIn(overlayCases),
                         [](const testing::TestParamInfo<OverlayCase>& info) {
                             return std::string(info.param.name);
                         });

using Matrix = std::array<GLfloat, 16>;

Matrix currentMatrix(GLenum which) {
    Matrix m{};
    glGetFloatv(which, m.data());
    return m;
}

GLint integerState(GLenum which) {
    GLint value = 0;
    glGetIntegerv(which, &value);
    return value;
}

TEST_F(FrameRateOverlay, LeavesLightingAndTexturesOffGreenAndTheMatricesAsTheyWere) {
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    glColor3f(1.0f, 0.0f, 0.5f);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1.0f, -2.0f, -30.0f);
    glMatrixMode(GL_PROJECTION);
    gluPerspective(50.0, 1.33, 15.0, 70.0);
    const Matrix projection = currentMatrix(GL_PROJECTION_MATRIX);
    const Matrix modelview = currentMatrix(GL_MODELVIEW_MATRIX);
    const GLint projectionDepth = integerState(GL_PROJECTION_STACK_DEPTH);
    const GLint modelviewDepth = integerState(GL_MODELVIEW_STACK_DEPTH);

    drawWithLastUpdate(0, 100);

    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE_ARB));
    std::array<GLfloat, 4> color{};
    glGetFloatv(GL_CURRENT_COLOR, color.data());
    EXPECT_EQ(color, (std::array<GLfloat, 4>{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(currentMatrix(GL_PROJECTION_MATRIX), projection);
    EXPECT_EQ(currentMatrix(GL_MODELVIEW_MATRIX), modelview);
    EXPECT_EQ(integerState(GL_PROJECTION_STACK_DEPTH), projectionDepth);
    EXPECT_EQ(integerState(GL_MODELVIEW_STACK_DEPTH), modelviewDepth);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Green pixels of the back buffer, in the whole window and in the box where the text belongs:
// from 90 % across and 2.5 % up, with room for the descender of 'p'.
struct GreenCount {
    int inTextBox = 0;
    int total = 0;
};

GreenCount countGreen() {
    const int width = glutGet(GLUT_WINDOW_WIDTH);
    const int height = glutGet(GLUT_WINDOW_HEIGHT);
    const int boxLeft = width * 9 / 10 - 3;
    const int boxBottom = height / 40 - 4;
    const int boxTop = height / 40 + 14;
    glReadBuffer(GL_BACK);
    const std::vector<testgl::Rgba> pixels = testgl::readPixels(0, 0, width, height);
    GreenCount count;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const testgl::Rgba& p = pixels[static_cast<std::size_t>(y * width + x)];
            if (p[1] > 0.5f && p[0] < 0.3f && p[2] < 0.3f) {
                ++count.total;
                if (x >= boxLeft && y >= boxBottom && y < boxTop) {
                    ++count.inTextBox;
                }
            }
        }
    }
    return count;
}

void clearWindowToBlack() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

TEST_F(FrameRateOverlay, DrawsGreenTextNearTheBottomRight) {
    clearWindowToBlack();
    drawWithLastUpdate(9, 200);
    ASSERT_STREQ(fpsText, "fps: 50.00");
    const GreenCount green = countGreen();
    EXPECT_GE(green.inTextBox, 20);
    EXPECT_EQ(green.total, green.inTextBox) << "green outside the text's place";
}

TEST_F(FrameRateOverlay, DrawsNothingBeforeTheFirstUpdate) {
    clearWindowToBlack();
    fpsText[0] = '\0';
    fpsLastUpdateTime = glutGet(GLUT_ELAPSED_TIME) + 1000;
    drawFrameRateOverlay();
    ASSERT_STREQ(fpsText, "");
    EXPECT_EQ(countGreen().total, 0);
}

} // namespace
