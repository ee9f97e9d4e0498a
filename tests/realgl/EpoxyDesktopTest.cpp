// The libepoxy build of the class in desktop contexts on Mesa, EGL surfaceless: a compatibility
// context and a 4.5 core-profile debug one in one process, as a program that loads GL through
// epoxy has them. Each layout is built with no glewInit, cleared through the class's render
// target, read back (color and depth) and torn down; the object must take the path of its
// context, print nothing and leave no GL error (nor, in the core context, any debug message).
#include "StdoutCapture.h"
#include "SurfacelessContext.h"
#include <quorlith/FramebufferObject.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int width = 32;
constexpr int height = 16;

std::vector<std::string>& debugMessages() {
    static std::vector<std::string> messages;
    return messages;
}

void GLAPIENTRY onDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message,
                               const void*) {
    if (type == GL_DEBUG_TYPE_ERROR || type == GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR ||
        type == GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR) {
        debugMessages().push_back(message);
    }
}

struct DesktopCase {
    bool core;
    const char* mode;
};

std::ostream& operator<<(std::ostream& out, const DesktopCase& c) {
    return out << (c.core ? "core " : "compatibility ") << '"' << c.mode << '"';
}

// One context of each kind, made on first use and made current for each case.
void* contextFor(bool core) {
    static void* contexts[2] = {nullptr, nullptr};
    void*& context = contexts[core ? 1 : 0];
    if (context == nullptr) {
        quorlith::SurfacelessContextRequest request;
        request.core = core;
        request.majorVersion = 4;
        request.minorVersion = 5;
        request.debug = core;
        quorlith::SurfacelessFailure failure = quorlith::SurfacelessFailure::none;
        context = quorlith::createSurfacelessContext(request, failure);
        if (context != nullptr && quorlith::makeSurfacelessContextCurrent(context) && core) {
            glEnable(GL_DEBUG_OUTPUT);
            glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
            glDebugMessageCallback(onDebugMessage, nullptr);
        }
    }
    return context;
}

class EpoxyDesktop : public testing::TestWithParam<DesktopCase> {};

TEST_P(EpoxyDesktop, BuildsClearsAndReadsWithoutGlew) {
    const DesktopCase& c = GetParam();
    void* context = contextFor(c.core);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(quorlith::makeSurfacelessContextCurrent(context));
    while (glGetError() != GL_NO_ERROR) {
    }
    debugMessages().clear();

    quorlith::StdoutCapture capture;
    auto object = std::make_unique<FramebufferObject>(c.mode);
    EXPECT_TRUE(object->initialize(width, height));
    EXPECT_TRUE(object->isComplete()) << std::hex << object->status();
    EXPECT_EQ(object->usesCoreProfile(), c.core);
    EXPECT_FALSE(object->usesOpenGLES());

    object->beginRendering(false);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClearDepthf(0.5f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    object->endRendering(false);
    std::vector<float> pixels(4 * width * height);
    ASSERT_TRUE(object->readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data()));
    EXPECT_NEAR(pixels[0], 0.25f, 0.01f);
    EXPECT_NEAR(pixels[4 * width * height - 2], 0.75f, 0.01f);
    if (object->hasDepth) {
        std::vector<float> depth(width * height);
        ASSERT_TRUE(object->readDepthAttachment(GL_FLOAT, depth.data()));
        EXPECT_NEAR(depth[width * height / 2], 0.5f, 0.01f);
    }
    const GLuint framebuffer = object->framebufferId;
    object.reset();
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(debugMessages(), std::vector<std::string>{});
}

// In a GL before 3.0 (MESA_GL_VERSION_OVERRIDE=2.1, its own ctest entry) epoxy has no
// glClearBuffer to call: calling it would abort the program. The clear is refused with its line.
TEST(EpoxyBefore30, ClearIsRefusedWithItsLine) {
    void* context = contextFor(false);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(quorlith::makeSurfacelessContextCurrent(context));
    ASSERT_LT(epoxy_gl_version(), 30) << "run with MESA_GL_VERSION_OVERRIDE=2.1";
    FramebufferObject object("rgba=8t");
    quorlith::StdoutCapture capture;
    ASSERT_TRUE(object.initialize(width, height));
    constexpr GLfloat value[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_FALSE(object.clearColorAttachment(0, value));
    EXPECT_EQ(capture.finish(),
              quorlith::messageFormat(quorlith::Message::clearWithoutClearBuffer));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Without GL_ARB_texture_cube_map_array (MESA_EXTENSION_OVERRIDE, Mesa held at 3.3, its own
// ctest entry) epoxy says so, and target=cubearray is refused with its line before any call on
// the target; every other layered target builds.
TEST(EpoxyWithoutCubeMapArrays, TheBuildIsRefusedWithItsLine) {
    void* context = contextFor(false);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(quorlith::makeSurfacelessContextCurrent(context));
    ASSERT_LT(epoxy_gl_version(), 40) << "run with MESA_GL_VERSION_OVERRIDE=3.3COMPAT";
    ASSERT_FALSE(epoxy_has_gl_extension("GL_ARB_texture_cube_map_array"))
        << "run with MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_cube_map_array";
    while (glGetError() != GL_NO_ERROR) {
    }
    FramebufferObject cubeArray("rgba=8t depth=24t target=cubearray layers=2");
    quorlith::StdoutCapture capture;
    EXPECT_FALSE(cubeArray.initialize(height, height));
    EXPECT_EQ(capture.finish(),
              quorlith::messageFormat(quorlith::Message::missingDesktopCubeMapArray));
    EXPECT_FALSE(cubeArray.initialized);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    FramebufferObject cube("rgba=8t depth=24t target=cube");
    quorlith::StdoutCapture cubeCapture;
    EXPECT_TRUE(cube.initialize(height, height));
    EXPECT_EQ(cubeCapture.finish(), "");
    EXPECT_TRUE(cube.isComplete()) << std::hex << cube.status();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Contexts, EpoxyDesktop,
                         testing::Values(DesktopCase{false, "rgba=8t depth=24t stencil=t"},
                                         DesktopCase{false, "rgb=16t depth=24t"},
                                         DesktopCase{false, "rgba=32t depth=32t"},
                                         DesktopCase{false, "rgba=4x8t depth=24t samples=4"},
                                         DesktopCase{false, "rgba=8 depth=24 stencil"},
                                         DesktopCase{true, "rgba=8t depth=24t stencil=t"},
                                         DesktopCase{true, "rgba=16t depth=24t target=2d"},
                                         DesktopCase{true, "rgba=32t depth=32t samples=4"},
                                         DesktopCase{true, "rgb=8 depth=16"}));

} // namespace
