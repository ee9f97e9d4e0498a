// Fixture shared by the real-GL suites: each test starts in the tests' GL window with no pending
// error, texture unit 0 active, the window's framebuffer bound and the window's viewport, and
// leaves the context that way for the next test in the same process.
#pragma once

#include "GlContext.h"

#include <gtest/gtest.h>

namespace realgl {

/// Attachment size the viewer builds with.
constexpr int attachmentWidth = 1024;
constexpr int attachmentHeight = 768;

class RealGlTest : public testing::Test {
  protected:
    void SetUp() override { resetState(); }
    void TearDown() override { resetState(); }

  private:
    static void resetState() {
        // Null where EXT_framebuffer_object has been removed; nothing is bound then.
        if (glBindFramebufferEXT != nullptr) {
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_TEXTURE_RECTANGLE_ARB);
        glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
        glViewport(0, 0, testgl::windowWidth, testgl::windowHeight);
        testgl::takeGlError();
    }
};

} // namespace realgl
