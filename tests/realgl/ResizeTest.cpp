// resize on Mesa: the same names with images of the new size (textures, renderbuffers, the
// multisample ones), drawing that reaches every edge of the new size and, multisampled, a
// resolve that fills all of it, the caller's bindings and viewport left alone, and the refused
// sizes that change nothing.
#include "RealGlQueries.h"
#include "RealGlTest.h"
#include "StdoutCapture.h"
#include <quorlith/FramebufferObject.h>

#include <memory>
#include <string>
#include <vector>

namespace realgl {
namespace {

constexpr int builtWidth = 64;
constexpr int builtHeight = 48;
// Larger in both directions, and not a multiple of the old size: a stale image or a resolve of
// the old area leaves the upper and right parts of the new one undrawn.
constexpr int newWidth = 200;
constexpr int newHeight = 150;

constexpr float tolerance = 0.05f;

// Every name an object holds, in one list, to compare before and after.
std::vector<GLuint> namesOf(const FramebufferObject& object) {
    std::vector<GLuint> names{object.framebufferId, object.depthStencilId,
                              object.multisampleFramebufferId, object.multisampleDepthStencilId};
    for (int index = 0; index < object.colorAttachmentCount; ++index) {
        names.push_back(object.colorAttachmentIds[index]);
        names.push_back(object.multisampleColorIds[index]);
    }
    return names;
}

// The size the GL gives one attachment: a texture's level 0 or a renderbuffer.
std::pair<GLint, GLint> sizeOf(const FramebufferObject& object, GLuint name, bool isTexture) {
    if (isTexture) {
        return {textureLevelParameter(object.textureTarget, name, 0, GL_TEXTURE_WIDTH),
                textureLevelParameter(object.textureTarget, name, 0, GL_TEXTURE_HEIGHT)};
    }
    return {renderbufferParameter(name, GL_RENDERBUFFER_WIDTH_EXT),
            renderbufferParameter(name, GL_RENDERBUFFER_HEIGHT_EXT)};
}

// Every image the object has, texture, renderbuffer and multisample renderbuffer, at `size`.
void expectEveryImageAt(const FramebufferObject& object, std::pair<GLint, GLint> size) {
    for (int index = 0; object.hasColor && index < object.colorAttachmentCount; ++index) {
        EXPECT_EQ(sizeOf(object, object.colorAttachmentIds[index], object.colorIsTexture), size)
            << "color " << index;
        if (object.isMultisampled()) {
            EXPECT_EQ(sizeOf(object, object.multisampleColorIds[index], false), size)
                << "multisample color " << index;
        }
    }
    if (object.hasDepth) {
        EXPECT_EQ(sizeOf(object, object.depthStencilId, object.depthIsTexture), size) << "depth";
        if (object.isMultisampled()) {
            EXPECT_EQ(sizeOf(object, object.multisampleDepthStencilId, false), size)
                << "multisample depth";
        }
    }
}

// A blue clear, then green over the whole target, into every color attachment, depth tested.
void drawEdgeToEdge(FramebufferObject& object) {
    static const GLenum buffers[] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT,
                                     GL_COLOR_ATTACHMENT2_EXT, GL_COLOR_ATTACHMENT3_EXT};
    glPushAttrib(0xFFFFF);
    object.beginRendering(true);
    glDrawBuffers(std::min(object.colorAttachmentCount, 4), buffers);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glColor3f(0.0f, 1.0f, 0.0f);
    glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
    object.endRendering(true);
    glPopAttrib();
}

// Green at the four corners and the middle of every color attachment.
void expectGreenEverywhere(const FramebufferObject& object) {
    const int w = static_cast<int>(object.width());
    const int h = static_cast<int>(object.height());
    std::vector<float> pixels(4 * static_cast<std::size_t>(w * h));
    for (int index = 0; index < object.colorAttachmentCount; ++index) {
        ASSERT_TRUE(object.readColorAttachment(index, GL_RGBA, GL_FLOAT, pixels.data()));
        for (const auto& [x, y] :
             {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}}) {
            const float* pixel = &pixels[4 * static_cast<std::size_t>(y * w + x)];
            EXPECT_NEAR(pixel[0], 0.0f, tolerance) << "color " << index << " at " << x << ", " << y;
            EXPECT_NEAR(pixel[1], 1.0f, tolerance) << "color " << index << " at " << x << ", " << y;
            EXPECT_NEAR(pixel[2], 0.0f, tolerance) << "color " << index << " at " << x << ", " << y;
        }
    }
}

class Resized : public RealGlTest, public testing::WithParamInterface<const char*> {
  protected:
    void build() {
        object = std::make_unique<FramebufferObject>(GetParam());
        quorlith::StdoutCapture capture;
        ASSERT_TRUE(object->initialize(builtWidth, builtHeight));
        ASSERT_EQ(capture.finish(), "");
        ASSERT_TRUE(object->isComplete());
        ASSERT_EQ(object->isMultisampled(),
                  std::string(GetParam()).find("samples") != std::string::npos);
    }
    std::unique_ptr<FramebufferObject> object;
};

TEST_P(Resized, KeepsEveryNameAndGivesEveryImageTheNewSize) {
    build();
    const std::vector<GLuint> names = namesOf(*object);
    quorlith::StdoutCapture capture;
    EXPECT_TRUE(object->resize(newWidth, newHeight));
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_EQ(namesOf(*object), names);
    EXPECT_EQ(object->width(), static_cast<std::uint32_t>(newWidth));
    EXPECT_EQ(object->height(), static_cast<std::uint32_t>(newHeight));
    expectEveryImageAt(*object, {newWidth, newHeight});
    EXPECT_TRUE(object->isComplete());
    EXPECT_EQ(framebufferStatus(object->framebufferId),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    if (object->isMultisampled()) {
        EXPECT_EQ(framebufferStatus(object->multisampleFramebufferId),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    }
}

// With any image left at the old size, drawing (and, multisampled, the resolve) covers only the
// old area: the upper and right edges of the new one stay blue or undefined.
TEST_P(Resized, DrawingAndResolveReachEveryEdgeOfTheNewSize) {
    build();
    drawEdgeToEdge(*object); // something at the old size, which must not show through
    ASSERT_TRUE(object->resize(newWidth, newHeight));
    drawEdgeToEdge(*object);
    expectGreenEverywhere(*object);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));

    // Smaller again: the images shrink too.
    ASSERT_TRUE(object->resize(builtWidth / 2, builtHeight / 2));
    expectEveryImageAt(*object, {builtWidth / 2, builtHeight / 2});
    drawEdgeToEdge(*object);
    expectGreenEverywhere(*object);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Resized,
                         testing::Values("rgba=4x8t depth=24t stencil=t", "rgb=8 depth=16",
                                         "rgba=8t depth=24t target=2d", "rgb=32t depth=24",
                                         "rgba=2x16t depth=24t stencil=t samples=4",
                                         "rgba=8 depth=24 stencil samples=4",
                                         "rgba=8t depth=24t target=2d samples=4"));

class ResizeState : public RealGlTest {};

TEST_F(ResizeState, LeavesTheCallersBindingsAndViewportAlone) {
    FramebufferObject object("rgba=2x8t depth=24t stencil=t samples=4");
    ASSERT_TRUE(object.initialize(builtWidth, builtHeight));
    FramebufferObject flat("rgba=8t target=2d depth=24");
    ASSERT_TRUE(flat.initialize(builtWidth, builtHeight));

    // The caller's own textures on both targets, a renderbuffer, a framebuffer and a viewport.
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, textures[0]);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    GLuint renderbuffer = 0;
    glGenRenderbuffersEXT(1, &renderbuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderbuffer);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, flat.framebufferId);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, object.framebufferId);
    glViewport(5, 6, 70, 80);

    ASSERT_TRUE(object.resize(newWidth, newHeight));
    ASSERT_TRUE(flat.resize(newWidth, newHeight));

    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_RECTANGLE_ARB), static_cast<GLint>(textures[0]));
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(textures[1]));
    EXPECT_EQ(integerState(GL_RENDERBUFFER_BINDING_EXT), static_cast<GLint>(renderbuffer));
    EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING_EXT),
              static_cast<GLint>(flat.framebufferId));
    EXPECT_EQ(integerState(GL_READ_FRAMEBUFFER_BINDING_EXT),
              static_cast<GLint>(object.framebufferId));
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{5, 6, 70, 80}));
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_RECTANGLE_ARB), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDeleteRenderbuffersEXT(1, &renderbuffer);
    glDeleteTextures(2, textures);
}

// Refused sizes: one line, false, and the object as it was, images included.
TEST_F(ResizeState, RefusedSizesChangeNothing) {
    FramebufferObject object("rgba=8t depth=24 samples=4");
    ASSERT_TRUE(object.initialize(builtWidth, builtHeight));
    const std::vector<GLuint> names = namesOf(object);
    const GLint largest = std::min(integerState(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB),
                                   integerState(GL_MAX_RENDERBUFFER_SIZE_EXT));
    ASSERT_GT(largest, 0);

    for (const auto& [w, h] : {std::pair{0, newHeight},
                               {newWidth, -1},
                               {largest + 1, newHeight},
                               {newWidth, largest + 1}}) {
        quorlith::StdoutCapture capture;
        EXPECT_FALSE(object.resize(w, h)) << w << " x " << h;
        const std::string printed = capture.finish();
        EXPECT_EQ(printed.rfind("ERROR: FramebufferObject::resize - ", 0), 0u) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(namesOf(object), names);
        EXPECT_EQ(object.width(), static_cast<std::uint32_t>(builtWidth));
        EXPECT_EQ(object.height(), static_cast<std::uint32_t>(builtHeight));
        expectEveryImageAt(object, {builtWidth, builtHeight});
    }
    EXPECT_TRUE(object.isComplete());
}

} // namespace
} // namespace realgl
