// The keyboard and special-key callbacks on the real GL: space rebuilds the framebuffer with
// the next layout of the list and says so on the console; other keys and every special key
// leave the viewer as it was. ('f' changes the window and is left to the end-to-end tests.)
#include "StdoutCapture.h"
#include "ViewerGlFixture.h"
#include "ViewerState.h"

#include "Viewer.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using quorlith::splitLines;
using quorlith::StdoutCapture;

constexpr unsigned char spaceKey = ' ';

struct ModeExpectation {
    const char* modeString;
    int colorFormatClass;
    bool hasDepth;
    bool hasStencil;
    bool multipleTarget;
};

// The layouts the space key cycles through, in list order.
const ModeExpectation modes[] = {
    {"rgb=8t depth=32t", 0, true, false, false},
    {"rgba=8t depth=24t", 3, true, false, false},
    {"rgba=16t depth=24t", 4, true, false, false},
    {"rgba=32t depth=24t", 5, true, false, false},
    {"rgba=8t", 3, false, false, false},
    {"rgba=16t", 4, false, false, false},
    {"rgba=32t", 5, false, false, false},
    {"rgba=4x8t depth=24t stencil=t", 3, true, true, true},
    {"rgba=4x16t depth=24t stencil=t", 4, true, true, true},
    {"rgba=4x32t depth=24t stencil=t", 5, true, true, true},
};
constexpr int modeTotal = static_cast<int>(std::size(modes));

std::string announcement(const char* modeString) {
    return std::string("reinitialize Framebuffer Object to ") + modeString;
}

class Keyboard : public viewertest::ViewerGlTest {
  protected:
    static void initializeFramebuffer() {
        StdoutCapture quiet;
        framebuffer.initialize(framebufferWidth, framebufferHeight);
        ASSERT_TRUE(framebuffer.initialized);
    }
};

TEST_F(Keyboard, SpaceCyclesThroughTheModeListAndRebuildsTheFramebuffer) {
    initializeFramebuffer();
    // Eleven presses: entries 1 to 9, then 0 and 1 again.
    for (int press = 1; press <= modeTotal + 1; ++press) {
        const int expectedIndex = press % modeTotal;
        const ModeExpectation& mode = modes[expectedIndex];
        SCOPED_TRACE(testing::Message() << "press " << press << ", " << mode.modeString);

        StdoutCapture capture;
        onKeyboard(spaceKey, 0, 0);
        const std::vector<std::string> lines = splitLines(capture.finish());

        EXPECT_EQ(lines, std::vector<std::string>{announcement(mode.modeString)});
        EXPECT_EQ(modeIndex, expectedIndex);
        EXPECT_EQ(multipleTargetMode, mode.multipleTarget);
        EXPECT_TRUE(framebuffer.initialized);
        EXPECT_TRUE(framebuffer.hasColor);
        EXPECT_TRUE(framebuffer.colorIsTexture);
        EXPECT_EQ(framebuffer.colorFormatClass, mode.colorFormatClass);
        EXPECT_EQ(framebuffer.hasDepth, mode.hasDepth);
        EXPECT_EQ(framebuffer.hasStencil, mode.hasStencil);
        // The start-up string set four; no later entry names another count.
        EXPECT_EQ(framebuffer.colorAttachmentCount, 4);
        EXPECT_EQ(framebuffer.width(), 1024u);
        EXPECT_EQ(framebuffer.height(), 768u);
        EXPECT_TRUE(glIsFramebufferEXT(framebuffer.framebufferId));
    }
}

TEST_F(Keyboard, SpaceOnAnUninitializedFramebufferBuildsTheHeldLayout) {
    ASSERT_FALSE(framebuffer.initialized);
    StdoutCapture capture;
    onKeyboard(spaceKey, 0, 0);
    const std::vector<std::string> lines = splitLines(capture.finish());

    EXPECT_EQ(lines, std::vector<std::string>{announcement("rgba=8t depth=24t")});
    EXPECT_EQ(modeIndex, 1);
    EXPECT_FALSE(multipleTargetMode);
    // Built from the start-up layout: the selected string was not read.
    EXPECT_TRUE(framebuffer.initialized);
    EXPECT_EQ(framebuffer.colorFormatClass, 3);
    EXPECT_EQ(framebuffer.colorAttachmentCount, 4);
    EXPECT_TRUE(framebuffer.hasStencil);
    EXPECT_EQ(framebuffer.width(), 1024u);
    EXPECT_EQ(framebuffer.height(), 768u);
}

// A held layout whose initialize warns shows the order: the key's line comes first.
TEST_F(Keyboard, SpaceLinePrecedesWhatTheRebuildPrints) {
    viewertest::restoreInitialFramebuffer("rgba=4x8t depth=16t stencil=t");
    StdoutCapture capture;
    onKeyboard(spaceKey, 0, 0);
    EXPECT_EQ(splitLines(capture.finish()),
              (std::vector<std::string>{
                  announcement("rgba=8t depth=24t"),
                  "WARNING: reset internal depth attachment format to 24 Bit "
                  "[GL_DEPTH_STENCIL_EXT], otherwise stencil attachment won't work!"}));
    EXPECT_TRUE(framebuffer.initialized);
}

// Everything a key could change: the viewer's input state, the framebuffer and the window.
struct ViewerSnapshot {
    int modeIndex;
    bool multipleTargetMode;
    bool fullscreenActive;
    float rotationX;
    float rotationY;
    float translationX;
    float translationY;
    float translationZ;
    bool initialized;
    GLuint framebufferId;
    GLuint firstColorId;
    GLuint depthStencilId;
    int colorFormatClass;
    int colorAttachmentCount;
    int windowWidth;
    int windowHeight;

    static ViewerSnapshot take() {
        // Let a requested window change happen before the size is read.
        glutMainLoopEvent();
        return {::modeIndex,
                ::multipleTargetMode,
                ::fullscreenActive,
                sceneRotationX,
                sceneRotationY,
                sceneTranslation.x,
                sceneTranslation.y,
                sceneTranslation.z,
                framebuffer.initialized,
                framebuffer.framebufferId,
                framebuffer.colorAttachmentIds[0],
                framebuffer.depthStencilId,
                framebuffer.colorFormatClass,
                framebuffer.colorAttachmentCount,
                glutGet(GLUT_WINDOW_WIDTH),
                glutGet(GLUT_WINDOW_HEIGHT)};
    }
    auto tie() const {
        return std::tie(modeIndex, multipleTargetMode, fullscreenActive, rotationX, rotationY,
                        translationX, translationY, translationZ, initialized, framebufferId,
                        firstColorId, depthStencilId, colorFormatClass, colorAttachmentCount,
                        windowWidth, windowHeight);
    }
    bool operator==(const ViewerSnapshot& other) const { return tie() == other.tie(); }
};

std::ostream& operator<<(std::ostream& out, const ViewerSnapshot& s) {
    return out << "mode " << s.modeIndex << " mrt " << s.multipleTargetMode << " fullscreen "
               << s.fullscreenActive << " rotation " << s.rotationX << "," << s.rotationY
               << " translation " << s.translationX << "," << s.translationY << ","
               << s.translationZ << " fbo " << s.initialized << "/" << s.framebufferId << "/"
               << s.firstColorId << "/" << s.depthStencilId << " class " << s.colorFormatClass
               << " count " << s.colorAttachmentCount << " window " << s.windowWidth << "x"
               << s.windowHeight;
}

TEST_F(Keyboard, OtherKeysChangeNothing) {
    initializeFramebuffer();
    // Upper-case F is not the full-screen key; the rest are keys the viewer does not use.
    const unsigned char keys[] = {'F', 'a', 'q', 'r', 'S', '\r', '\t', 0, 127, 255};
    for (unsigned char key : keys) {
        SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(key));
        const ViewerSnapshot before = ViewerSnapshot::take();
        StdoutCapture capture;
        onKeyboard(key, 10, 20);
        EXPECT_EQ(capture.finish(), "");
        EXPECT_EQ(ViewerSnapshot::take(), before);
    }
}

TEST_F(Keyboard, SpecialKeysChangeNothing) {
    initializeFramebuffer();
    // GLUT_KEY_RIGHT has the code of 'f'; 27 and 32 are the codes of Esc and space.
    const int keys[] = {GLUT_KEY_F1,    GLUT_KEY_F12, GLUT_KEY_LEFT,
                        GLUT_KEY_RIGHT, GLUT_KEY_UP,  GLUT_KEY_PAGE_DOWN,
                        GLUT_KEY_HOME,  27,           32};
    for (int key : keys) {
        SCOPED_TRACE(testing::Message() << "special key " << key);
        const ViewerSnapshot before = ViewerSnapshot::take();
        StdoutCapture capture;
        onSpecialKey(key, 10, 20);
        EXPECT_EQ(capture.finish(), "");
        EXPECT_EQ(ViewerSnapshot::take(), before);
    }
}

} // namespace
