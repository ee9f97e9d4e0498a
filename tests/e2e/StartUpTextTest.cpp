// The console text of a start of the quorlith binary, compared exactly: the title block, the
// usage text and the OpenGL version, vendor and renderer. The expected OpenGL strings come from
// this test's own context on the same display and driver.
#include "StartUpText.h"
#include "ViewerFixture.h"

#include <GL/freeglut.h>
#include <X11/keysym.h>

namespace e2e {

namespace {

std::string glText(GLenum name) {
    return reinterpret_cast<const char*>(glGetString(name));
}

} // namespace

class StartUpTextTest : public ViewerTest {
  protected:
    void SetUp() override {
        // The test program's own window would cover part of the viewer's: hide it before the
        // viewer starts. Its context stays current.
        glutHideWindow();
        glutMainLoopEvent();
        ViewerTest::SetUp();
    }
};

TEST_F(StartUpTextTest, PrintsTitleUsageAndOpenGlStrings) {
    const std::string expected = std::string(testsupport::titleAndUsageText) +
                                 "OpenGL version: " + glText(GL_VERSION) +
                                 "\nOpenGL vendor: " + glText(GL_VENDOR) +
                                 "\nOpenGL renderer: " + glText(GL_RENDERER) + "\n";
    // Esc ends the viewer, so the whole output is in; nothing else may have been printed.
    driver->pressKey(XK_Escape);
    const x11test::ExitStatus status = viewer->waitForExit(waitTimeout);
    EXPECT_TRUE(status.exited && status.code == 0) << describe(status);
    EXPECT_EQ(viewer->output(), expected);
}

} // namespace e2e
