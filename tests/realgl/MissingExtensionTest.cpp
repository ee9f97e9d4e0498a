// The class on a Mesa that lacks an extension, removed with MESA_EXTENSION_OVERRIDE. Each suite
// here runs in its own ctest entry with the variable set (see CMakeLists.txt) and skips itself
// anywhere else; the other suites never run in those environments.
#include <quorlith/FramebufferObject.h>
#include "RealGlQueries.h"
#include "StdoutCapture.h"
#include "RealGlTest.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace realgl {
namespace {

bool overrideRemoves(const char* extension) {
    const char* value = std::getenv("MESA_EXTENSION_OVERRIDE");
    return value != nullptr && std::strstr(value, ("-" + std::string(extension)).c_str());
}

class WithoutFramebufferObject : public RealGlTest {
  protected:
    void SetUp() override {
        if (!overrideRemoves("GL_EXT_framebuffer_object")) {
            GTEST_SKIP() << "needs MESA_EXTENSION_OVERRIDE=-GL_EXT_framebuffer_object";
        }
        ASSERT_FALSE(GLEW_EXT_framebuffer_object) << "the override did not remove it";
        RealGlTest::SetUp();
    }

    // Removing EXT_framebuffer_object on this Mesa also removes the extensions it always
    // offers, packed depth-stencil and multi draw arrays among them, so their lines follow
    // whenever GLEW reports them missing too.
    static std::vector<std::string> expectedLines() {
        std::vector<std::string> lines = {
            "ERROR: FramebufferObject - GL_EXT_framebuffer_object not supported!"};
        if (!GLEW_EXT_packed_depth_stencil) {
            lines.push_back(
                "ERROR: FramebufferObject - GL_EXT_packed_depth_stencil not supported!");
        }
        if (!GLEW_EXT_multi_draw_arrays) {
            lines.push_back("ERROR: FramebufferObject - GLEW_EXT_multi_draw_arrays not supported!");
        }
        if (!GLEW_ARB_texture_rectangle) {
            lines.push_back("ERROR: FramebufferObject - GL_ARB_texture_rectangle not supported!");
        }
        if (!GLEW_ARB_fragment_program) {
            lines.push_back("ERROR: FramebufferObject - GL_ARB_fragment_program not supported!");
        }
        return lines;
    }
};

// Its entry points are null here: initialize must stop after the line, and the object must stay
// usable as a no-op render target without calling any of them.
TEST_F(WithoutFramebufferObject, InitializeReportsAndLeavesObjectUnbuilt) {
    auto object = std::make_unique<FramebufferObject>("rgba=4x16t depth=24t stencil=t");

    quorlith::StdoutCapture capture;
    const bool result = object->initialize(attachmentWidth, attachmentHeight);
    EXPECT_EQ(capture.finishLines(), expectedLines());
    EXPECT_FALSE(result);
    EXPECT_FALSE(object->initialized);
    EXPECT_FALSE(object->passThroughProgramCreated);

    // reinitialize on an unbuilt object is initialize again, with the same outcome.
    quorlith::StdoutCapture again;
    EXPECT_FALSE(object->reinitialize(attachmentWidth, attachmentHeight, "rgba=8t"));
    EXPECT_EQ(again.finishLines(), expectedLines());
    EXPECT_FALSE(object->initialized);

    glViewport(5, 6, 200, 100);
    object->beginRendering(true);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, attachmentWidth, attachmentHeight}));
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING_EXT), 0);
    object->endRendering(true);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{5, 6, 200, 100}));
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));

    object->bindColorTexture(0);
    object->bindDepthTexture();
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_RECTANGLE_ARB), 0);
    object.reset();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct FloatlessLayout {
    const char* modeString;
    GLenum colorInternalFormat; ///< the format initialize settles on: the last one it tried
    std::vector<std::string> lines;
    bool complete;
};

void PrintTo(const FloatlessLayout& layout, std::ostream* out) {
    *out << layout.modeString;
}

const std::string incompleteAttachment =
    "FramebufferObject ERROR: GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT";
const std::string invalidValueAfterAttachment =
    "OpenGL ERROR after FBO initialization: invalid value";

// Without ARB_texture_float Mesa rejects every float format of the fallback lists, so the color
// texture gets no image and each stage after it reports the incomplete attachment once. The
// further color attachments are made with the rejected format, and the rejection shows as a GL
// error after each. 8-bit color is untouched.
const FloatlessLayout floatlessLayouts[] = {
    {"rgba=16t", GL_RGBA16F_ARB, {incompleteAttachment}, false},
    {"rgba=32t", GL_RGBA32F_ARB, {incompleteAttachment}, false},
    {"rgb=16t depth=24t", GL_RGB16F_ARB, {incompleteAttachment, incompleteAttachment}, false},
    {"rgba=4x16t depth=24t stencil=t",
     GL_RGBA16F_ARB,
     {invalidValueAfterAttachment, invalidValueAfterAttachment, invalidValueAfterAttachment,
      incompleteAttachment, incompleteAttachment, incompleteAttachment},
     false},
    {"rgba=8t", GL_RGBA8, {}, true},
};

class WithoutTextureFloat : public RealGlTest, public testing::WithParamInterface<FloatlessLayout> {
  protected:
    void SetUp() override {
        if (!overrideRemoves("GL_ARB_texture_float")) {
            GTEST_SKIP() << "needs MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_float";
        }
        ASSERT_FALSE(GLEW_ARB_texture_float) << "the override did not remove it";
        RealGlTest::SetUp();
    }
};

TEST_P(WithoutTextureFloat, FallbackEndsOnLastFormatWithOneLinePerStage) {
    const FloatlessLayout& layout = GetParam();
    FramebufferObject object(layout.modeString);

    quorlith::StdoutCapture capture;
    EXPECT_TRUE(object.initialize(attachmentWidth, attachmentHeight));
    EXPECT_EQ(capture.finishLines(), layout.lines);
    // The first attachment's rejected formats leave an error pending: initialize checks only
    // after the further attachments.
    testgl::takeGlError();

    EXPECT_TRUE(object.initialized);
    EXPECT_EQ(object.colorInternalFormat, layout.colorInternalFormat);
    const GLenum expectedStatus =
        layout.complete ? GL_FRAMEBUFFER_COMPLETE_EXT : GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT;
    EXPECT_EQ(FramebufferObject::lastFramebufferStatus, expectedStatus);
    EXPECT_EQ(object.status(), expectedStatus);
    EXPECT_EQ(object.isComplete(), layout.complete);
    EXPECT_EQ(framebufferStatus(object.framebufferId), expectedStatus);
    // An incomplete framebuffer is not read: false, and the buffer keeps what it held.
    constexpr float sentinel = -7.0f;
    std::vector<float> pixels(4 * object.width() * object.height(), sentinel);
    EXPECT_EQ(object.readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data()), layout.complete);
    if (!layout.complete) {
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(),
                                [](float value) { return value == sentinel; }));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_TRUE(glIsTexture(object.colorAttachmentIds[0]));
    EXPECT_EQ(textureLevelParameter(object.colorAttachmentIds[0], GL_TEXTURE_WIDTH),
              layout.complete ? attachmentWidth : 0);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING_EXT), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WithoutTextureFloat, testing::ValuesIn(floatlessLayouts));

// Without EXT_framebuffer_multisample a "samples" key is reported and the layout renders as if
// it had none.
class WithoutMultisampleExtension : public RealGlTest {
  protected:
    void SetUp() override {
        if (!overrideRemoves("GL_EXT_framebuffer_multisample")) {
            GTEST_SKIP() << "needs MESA_EXTENSION_OVERRIDE=-GL_EXT_framebuffer_multisample";
        }
        ASSERT_FALSE(GLEW_EXT_framebuffer_multisample) << "the override did not remove it";
        RealGlTest::SetUp();
    }
};

TEST_F(WithoutMultisampleExtension, SamplesKeyIsReportedAndTheLayoutRendersWithoutThem) {
    FramebufferObject object("rgba=8t depth=24t samples=4");
    quorlith::StdoutCapture capture;
    EXPECT_TRUE(object.initialize(64, 64));
    EXPECT_EQ(capture.finishLines(),
              std::vector<std::string>{
                  "ERROR: FramebufferObject - GL_EXT_framebuffer_multisample not supported!"});
    EXPECT_FALSE(object.isMultisampled());
    EXPECT_EQ(object.sampleCount, 0);
    EXPECT_TRUE(object.isComplete());

    object.beginRendering(false);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING_EXT), static_cast<GLint>(object.framebufferId));
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    object.endRendering(false);
    std::array<GLubyte, 64 * 64 * 4> pixels{};
    ASSERT_TRUE(object.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
    EXPECT_EQ(pixels[4 * 100 + 1], 255);
    EXPECT_EQ(pixels[4 * 100 + 0], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Cube-map arrays are OpenGL 4.0's: without ARB_texture_cube_map_array Mesa lowers its version
// to 3.3 (the entry pins it there too), where every call on the target is an invalid enumerant.
// The build is refused before any, with the line naming the extension; the other layered
// targets are built as before.
class WithoutCubeMapArrays : public RealGlTest {
  protected:
    void SetUp() override {
        if (!overrideRemoves("GL_ARB_texture_cube_map_array")) {
            GTEST_SKIP() << "needs MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_cube_map_array";
        }
        ASSERT_FALSE(GLEW_ARB_texture_cube_map_array) << "the override did not remove it";
        ASSERT_FALSE(GLEW_VERSION_4_0) << "OpenGL 4.0 has them in core";
        RealGlTest::SetUp();
    }
};

TEST_F(WithoutCubeMapArrays, TheBuildIsRefusedWithItsLineAndNoGlError) {
    FramebufferObject object("rgba=8t depth=24t target=cubearray layers=2");
    quorlith::StdoutCapture capture;
    EXPECT_FALSE(object.initialize(64, 64));
    EXPECT_EQ(capture.finishLines(),
              std::vector<std::string>{
                  "ERROR: FramebufferObject - GL_ARB_texture_cube_map_array not supported!"});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(object.initialized);
    EXPECT_EQ(object.framebufferId, 0u);
    EXPECT_EQ(object.colorAttachmentIds[0], 0u);
    EXPECT_EQ(object.depthStencilId, 0u);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING_EXT), 0);

    // Unbuilt, the object renders into the window, without a GL error.
    object.beginRendering(false);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING_EXT), 0);
    object.endRendering(false);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WithoutCubeMapArrays, EveryOtherLayeredTargetIsBuilt) {
    for (const char* mode :
         {"rgba=8t depth=24t target=cube", "rgba=8t depth=24t target=2darray layers=3",
          "rgba=8t depth=24t target=3d layers=4"}) {
        FramebufferObject object(mode);
        quorlith::StdoutCapture capture;
        EXPECT_TRUE(object.initialize(64, 64)) << mode;
        EXPECT_EQ(capture.finish(), "") << mode;
        EXPECT_TRUE(object.isComplete()) << mode;
        EXPECT_EQ(framebufferStatus(object.framebufferId),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT))
            << mode;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << mode;
    }
}

} // namespace
} // namespace realgl
