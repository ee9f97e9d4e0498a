// Multisampled layouts on Mesa: the multisample framebuffer and renderbuffers the driver reports,
// a slanted edge that only the multisampled layouts resolve into intermediate values, the
// resolved depth, every way of reaching a resolved attachment, the bindings and buffers around
// rendering, and the names the teardown frees.
#include "RealGlQueries.h"
#include "RealGlTest.h"
#include "StdoutCapture.h"
#include <quorlith/FramebufferObject.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace realgl {
namespace {

// A small size keeps the read-backs quick; the edge below still crosses hundreds of pixels.
constexpr int sceneSize = 256;

// One step of an 8-bit channel, the tolerance of "exactly black" or "exactly white".
constexpr float oneStep = 1.0f / 255.0f;

// ---------------------------------------------------------------------------------------------
// What is made.

struct MadeCase {
    const char* modeString;
    int colorCount;
    GLenum colorInternalFormat;
    GLenum depthInternalFormat; ///< as Mesa reports the renderbuffer's format
};

void PrintTo(const MadeCase& c, std::ostream* out) {
    *out << c.modeString;
}

class MultisampleMade : public RealGlTest, public testing::WithParamInterface<MadeCase> {};

TEST_P(MultisampleMade, FramebufferIsCompleteWithRenderbuffersOfTheLayoutsFormats) {
    const MadeCase& c = GetParam();
    FramebufferObject object(c.modeString);
    quorlith::StdoutCapture output;
    ASSERT_TRUE(object.initialize(attachmentWidth, attachmentHeight));
    EXPECT_EQ(output.finish(), "");
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));

    ASSERT_TRUE(object.isMultisampled());
    EXPECT_EQ(object.maxSamples, integerState(GL_MAX_SAMPLES_EXT));
    EXPECT_EQ(object.sampleCount, 4);
    EXPECT_TRUE(object.isComplete());
    EXPECT_EQ(framebufferStatus(object.multisampleFramebufferId),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    // Mesa reports a depth-stencil renderbuffer by its base format, as it does the texture.
    std::vector<std::pair<GLuint, GLenum>> renderbuffers;
    for (int index = 0; index < c.colorCount; ++index) {
        renderbuffers.emplace_back(object.multisampleColorIds[index], c.colorInternalFormat);
        EXPECT_EQ(attachmentParameter(object.multisampleFramebufferId,
                                      GL_COLOR_ATTACHMENT0_EXT + static_cast<GLenum>(index),
                                      GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
                  static_cast<GLint>(object.multisampleColorIds[index]));
    }
    renderbuffers.emplace_back(object.multisampleDepthStencilId, c.depthInternalFormat);
    for (const auto& [name, internalFormat] : renderbuffers) {
        // The GL may give more samples than asked for, never fewer.
        EXPECT_GE(renderbufferParameter(name, GL_RENDERBUFFER_SAMPLES_EXT), object.sampleCount);
        EXPECT_EQ(renderbufferParameter(name, GL_RENDERBUFFER_INTERNAL_FORMAT_EXT),
                  static_cast<GLint>(internalFormat));
        EXPECT_EQ(renderbufferParameter(name, GL_RENDERBUFFER_WIDTH_EXT), attachmentWidth);
        EXPECT_EQ(renderbufferParameter(name, GL_RENDERBUFFER_HEIGHT_EXT), attachmentHeight);
    }
    // The layout itself is what it is without samples.
    EXPECT_EQ(framebufferStatus(object.framebufferId),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    EXPECT_EQ(textureLevelParameter(object.colorAttachmentIds[0], GL_TEXTURE_SAMPLES), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MultisampleMade,
    testing::Values(MadeCase{"rgba=8t depth=24t samples=4", 1, GL_RGBA8, GL_DEPTH_COMPONENT24},
                    MadeCase{"rgba=4x16t depth=24t stencil=t samples=4", 4, GL_RGBA16F_ARB,
                             GL_DEPTH_STENCIL_EXT},
                    MadeCase{"rgb=8 depth=16 samples=4", 1, GL_RGB, GL_DEPTH_COMPONENT16}));

TEST_F(RealGlTest, SamplesAboveTheLimitAreLoweredToIt) {
    const GLint limit = integerState(GL_MAX_SAMPLES_EXT);
    ASSERT_GE(limit, 2);
    FramebufferObject object("rgba=8t depth=24t samples=64");
    quorlith::StdoutCapture output;
    object.initialize(sceneSize, sceneSize);
    EXPECT_EQ(output.finish(), "WARNING: FramebufferObject::initialize - this machine only "
                               "supports up to " +
                                   std::to_string(limit) + " samples. Reset number of samples!\n");
    EXPECT_EQ(object.sampleCount, limit);
    EXPECT_EQ(renderbufferParameter(object.multisampleColorIds[0], GL_RENDERBUFFER_SAMPLES_EXT),
              limit);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---------------------------------------------------------------------------------------------
// A slanted edge and a depth ramp, with and without samples.

// Black background, far depth; a white triangle whose long edge runs diagonally across the
// picture, its depth rising from left to right: window depth 0.5 + 0.25 x in device units. A
// mirrored triangle is the same picture mirrored left to right. Drawn into every color
// attachment.
void drawSlantedTriangle(FramebufferObject& object, bool mirrored = false) {
    const GLenum drawBuffers[] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT,
                                  GL_COLOR_ATTACHMENT2_EXT, GL_COLOR_ATTACHMENT3_EXT};
    object.beginRendering(false);
    if (object.hasColor) {
        glDrawBuffers(object.colorAttachmentCount, drawBuffers);
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const float side = mirrored ? -1.0f : 1.0f;
    glBegin(GL_TRIANGLES);
    for (const auto& [x, y] :
         {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{-1.0f, 0.6f}}) {
        glVertex3f(side * x, y, 0.5f * x);
    }
    glEnd();
    glDisable(GL_DEPTH_TEST);
    object.endRendering(false);
}

// Pixel column x of the picture as the unmirrored triangle lies in it.
int unmirroredColumn(int x, bool mirrored) {
    return mirrored ? sceneSize - 1 - x : x;
}

// Distance of pixel centre (x, y) from the long edge, in pixels; negative inside the triangle.
double distanceFromEdge(int x, int y, bool mirrored = false) {
    // The edge from (-1, 0.6) to (1, -1) in device units, in pixels.
    const double x0 = 0.0;
    const double y0 = 0.8 * sceneSize;
    const double x1 = sceneSize;
    const double y1 = 0.0;
    const double px = unmirroredColumn(x, mirrored) + 0.5;
    const double py = y + 0.5;
    const double cross = (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    return cross / std::hypot(x1 - x0, y1 - y0);
}

// One image as read back: the first channel of each of `sceneSize` x `sceneSize` pixels of
// `stride` floats, bottom row first.
struct Image {
    std::vector<float> values;
    std::size_t stride;
    float at(int x, int y) const {
        return values[(static_cast<std::size_t>(y) * sceneSize + static_cast<std::size_t>(x)) *
                      stride];
    }
};

struct EdgeCount {
    int edgePixels = 0;   ///< centres within 0.75 pixels of the long edge
    int intermediate = 0; ///< of those, neither black nor white
    int wrongSide = 0;    ///< pixels well away from the edge that are not its side's color
};

EdgeCount countEdge(const Image& red, bool mirrored) {
    EdgeCount count;
    for (int y = 0; y < sceneSize; ++y) {
        for (int x = 0; x < sceneSize; ++x) {
            const float value = red.at(x, y);
            const double distance = distanceFromEdge(x, y, mirrored);
            const bool between = value > oneStep && value < 1.0f - oneStep;
            if (std::fabs(distance) < 0.75) {
                ++count.edgePixels;
                count.intermediate += between ? 1 : 0;
            } else if (distance < -1.5 || distance > 1.5) {
                // Well inside or outside (the other two edges lie on the picture's border).
                const float expected = distance < 0 ? 1.0f : 0.0f;
                count.wrongSide += std::fabs(value - expected) > oneStep ? 1 : 0;
            }
        }
    }
    return count;
}

// The multisampled edge: the triangle where it should be, and resolved values along its edge
// (some pixels near the line still have every sample on one side of it).
void expectAntiAliasedEdge(const Image& red, bool mirrored) {
    const EdgeCount count = countEdge(red, mirrored);
    EXPECT_GT(count.edgePixels, sceneSize);
    EXPECT_EQ(count.wrongSide, 0);
    EXPECT_GT(count.intermediate, count.edgePixels / 4) << "of " << count.edgePixels;
}

// The depth ramp inside the triangle and the far depth outside it, away from the edge.
void expectDepthRamp(const Image& depth, bool mirrored) {
    int checked = 0;
    int wrong = 0;
    for (int y = 0; y < sceneSize; ++y) {
        for (int x = 0; x < sceneSize; ++x) {
            const double distance = distanceFromEdge(x, y, mirrored);
            if (std::fabs(distance) < 1.5) {
                continue; // an edge pixel's depth is that of whichever sample was kept
            }
            const double deviceX = (unmirroredColumn(x, mirrored) + 0.5) / sceneSize * 2.0 - 1.0;
            const double expected = distance < 0 ? 0.5 + 0.25 * deviceX : 1.0;
            // The ramp rises 0.5 / sceneSize per pixel; a sample lies within half a pixel of
            // the centre, so one pixel's rise bounds the difference.
            wrong += std::fabs(depth.at(x, y) - expected) > 0.5 / sceneSize ? 1 : 0;
            ++checked;
        }
    }
    EXPECT_GT(checked, sceneSize * sceneSize / 2);
    EXPECT_EQ(wrong, 0) << "of " << checked;
}

struct EdgeCase {
    const char* modeString;
    bool multisampled;
};

void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.modeString;
}

class SlantedEdge : public RealGlTest, public testing::WithParamInterface<EdgeCase> {
  protected:
    void SetUp() override {
        RealGlTest::SetUp();
        object = std::make_unique<FramebufferObject>(GetParam().modeString);
        object->initialize(sceneSize, sceneSize);
        ASSERT_EQ(object->isMultisampled(), GetParam().multisampled);
        drawSlantedTriangle(*object);
        ASSERT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    std::unique_ptr<FramebufferObject> object;
};

TEST_P(SlantedEdge, OnlySamplesGiveIntermediateValuesAlongTheEdge) {
    Image red{std::vector<float>(sceneSize * sceneSize * 4), 4};
    ASSERT_TRUE(object->readColorAttachment(0, GL_RGBA, GL_FLOAT, red.values.data()));
    if (GetParam().multisampled) {
        expectAntiAliasedEdge(red, false);
    } else {
        const EdgeCount count = countEdge(red, false);
        EXPECT_GT(count.edgePixels, sceneSize);
        EXPECT_EQ(count.wrongSide, 0);
        EXPECT_EQ(count.intermediate, 0) << "of " << count.edgePixels << " edge pixels";
    }
}

TEST_P(SlantedEdge, ResolvedDepthIsTheRampInsideAndFarOutside) {
    Image depth{std::vector<float>(sceneSize * sceneSize), 1};
    ASSERT_TRUE(object->readDepthAttachment(GL_FLOAT, depth.values.data()));
    expectDepthRamp(depth, false);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SlantedEdge,
                         testing::Values(EdgeCase{"rgba=8t depth=24t", false},
                                         EdgeCase{"rgba=8t depth=24t samples=4", true},
                                         EdgeCase{"rgba=8t depth=24t samples=2", true},
                                         EdgeCase{"rgba=16t depth=24t samples=4", true},
                                         EdgeCase{"rgba=4x8t depth=24t stencil=t samples=4", true},
                                         EdgeCase{"rgb=8 depth=24 samples=4", true},
                                         EdgeCase{"rgba=8t depth=16t samples=4", true},
                                         EdgeCase{"rgba=8t depth=32t samples=4", true}));

// ---------------------------------------------------------------------------------------------
// Resolved on use: every attachment the drawing reached, through every way of reaching it, shows
// the latest drawing resolved, never an earlier one.

enum class Access {
    read,   ///< readColorAttachment, readDepthAttachment
    sample, ///< bindColorTexture, bindDepthTexture, then drawn into another object
    raw,    ///< resolveMultisample, then the texture name read by the GL directly
    early,  ///< resolveColorAttachment or resolveDepthAttachment, then the name read directly
};

constexpr int depthAttachment = -1;

struct AccessCase {
    Access access;
    int attachment; ///< color attachment 0..3 or depthAttachment
};

void PrintTo(const AccessCase& c, std::ostream* out) {
    static const char* const names[] = {"read", "sample", "raw", "early"};
    *out << names[static_cast<int>(c.access)] << " ";
    if (c.attachment == depthAttachment) {
        *out << "depth";
    } else {
        *out << "color " << c.attachment;
    }
}

// Draws the attachment as a texture, one texel a pixel, into a float object of the same size
// and reads that back. The bind comes while the float object is bound: its resolve must put
// that binding back, or the quad would go elsewhere.
Image sampled(FramebufferObject& object, int attachment) {
    FramebufferObject target("rgba=32t");
    target.initialize(sceneSize, sceneSize);
    target.beginRendering(false);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, sceneSize, 0.0, sceneSize, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    if (attachment == depthAttachment) {
        // Compatibility contexts sample a depth texture as luminance: red is the depth.
        object.bindDepthTexture();
    } else {
        object.bindColorTexture(attachment);
    }
    const float size = static_cast<float>(sceneSize);
    glBegin(GL_QUADS);
    for (const auto& [s, t] : {std::pair{0.0f, 0.0f}, std::pair{size, 0.0f}, std::pair{size, size},
                               std::pair{0.0f, size}}) {
        glTexCoord2f(s, t);
        glVertex2f(s, t);
    }
    glEnd();
    glDisable(object.textureTarget);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    target.endRendering(false);
    Image image{std::vector<float>(sceneSize * sceneSize * 4), 4};
    EXPECT_TRUE(target.readColorAttachment(0, GL_RGBA, GL_FLOAT, image.values.data()));
    return image;
}

Image throughAccess(FramebufferObject& object, const AccessCase& c) {
    const bool depth = c.attachment == depthAttachment;
    Image image{std::vector<float>(sceneSize * sceneSize * (depth ? 1 : 4)), depth ? 1u : 4u};
    switch (c.access) {
    case Access::read:
        EXPECT_TRUE(depth ? object.readDepthAttachment(GL_FLOAT, image.values.data())
                          : object.readColorAttachment(c.attachment, GL_RGBA, GL_FLOAT,
                                                       image.values.data()));
        return image;
    case Access::sample:
        return sampled(object, c.attachment);
    case Access::raw:
    case Access::early:
        if (c.access == Access::raw) {
            object.resolveMultisample();
        } else if (depth) {
            object.resolveDepthAttachment();
        } else {
            object.resolveColorAttachment(c.attachment);
        }
        glBindTexture(object.textureTarget,
                      depth ? object.depthStencilId : object.colorAttachmentIds[c.attachment]);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(object.textureTarget, 0, depth ? GL_DEPTH_COMPONENT : GL_RGBA, GL_FLOAT,
                      image.values.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(object.textureTarget, 0);
        return image;
    }
    return image;
}

class ResolvedOnUse : public RealGlTest, public testing::WithParamInterface<AccessCase> {};

TEST_P(ResolvedOnUse, EveryAccessSeesTheLatestDrawingResolved) {
    const AccessCase& c = GetParam();
    FramebufferObject object("rgba=4x8t depth=24t stencil=t samples=4");
    object.initialize(sceneSize, sceneSize);
    ASSERT_TRUE(object.isMultisampled());
    // The second drawing mirrors the first: an access that saw a stale image would find the
    // triangle on the wrong side.
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "second drawing, mirrored" : "first drawing");
        drawSlantedTriangle(object, mirrored);
        const Image image = throughAccess(object, c);
        if (c.attachment == depthAttachment) {
            expectDepthRamp(image, mirrored);
        } else {
            expectAntiAliasedEdge(image, mirrored);
        }
    }
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

std::vector<AccessCase> everyAccess() {
    std::vector<AccessCase> cases;
    for (const Access access : {Access::read, Access::sample, Access::raw, Access::early}) {
        for (const int attachment : {0, 1, 2, 3, depthAttachment}) {
            cases.push_back({access, attachment});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Accesses, ResolvedOnUse, testing::ValuesIn(everyAccess()));

// A blit obeys the scissor test: a caller's scissor must not leave most of the attachment stale.
TEST_F(RealGlTest, ResolveCoversTheWholeAttachmentUnderTheCallersScissor) {
    FramebufferObject object("rgba=8t depth=24t samples=4");
    object.initialize(sceneSize, sceneSize);
    drawSlantedTriangle(object);
    glScissor(0, 0, 8, 8);
    glEnable(GL_SCISSOR_TEST);
    Image red{std::vector<float>(sceneSize * sceneSize * 4), 4};
    ASSERT_TRUE(object.readColorAttachment(0, GL_RGBA, GL_FLOAT, red.values.data()));
    expectAntiAliasedEdge(red, false);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---------------------------------------------------------------------------------------------
// Bindings and buffers around rendering.

TEST_F(RealGlTest, RenderingGoesToTheMultisampleFramebufferAndEndsOnTheWindow) {
    FramebufferObject object("rgba=4x8t depth=24t stencil=t samples=4");
    object.initialize(sceneSize, sceneSize);
    const GLenum drawBuffers[] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT,
                                  GL_COLOR_ATTACHMENT2_EXT, GL_COLOR_ATTACHMENT3_EXT};
    for (int frame = 0; frame < 2; ++frame) {
        object.beginRendering(true);
        EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING_EXT),
                  static_cast<GLint>(object.multisampleFramebufferId));
        // What a previous frame selected is still the multisample framebuffer's.
        EXPECT_EQ(integerState(GL_DRAW_BUFFER1), frame == 0 ? GL_NONE : GL_COLOR_ATTACHMENT1_EXT);
        glDrawBuffers(4, drawBuffers);
        glReadBuffer(GL_COLOR_ATTACHMENT2_EXT);
        object.endRendering(true);
        EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING_EXT), 0);
        EXPECT_EQ(integerState(GL_READ_FRAMEBUFFER_BINDING_EXT), 0);
        EXPECT_EQ(integerState(GL_DRAW_BUFFER), GL_BACK);
        EXPECT_EQ(integerState(GL_READ_BUFFER), GL_BACK);

        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, object.multisampleFramebufferId);
        for (int index = 0; index < 4; ++index) {
            EXPECT_EQ(integerState(GL_DRAW_BUFFER0 + static_cast<GLenum>(index)),
                      static_cast<GLint>(drawBuffers[index]));
        }
        EXPECT_EQ(integerState(GL_READ_BUFFER), GL_COLOR_ATTACHMENT2_EXT);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each attachment gets its own image: four draw buffers filled with four colors through a
// shader resolve into the four textures, not one color into all of them.
TEST_F(RealGlTest, EveryColorAttachmentIsResolvedOnItsOwn) {
    FramebufferObject object("rgba=4x8t depth=24t stencil=t samples=4");
    object.initialize(sceneSize, sceneSize);
    const GLenum drawBuffers[] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT,
                                  GL_COLOR_ATTACHMENT2_EXT, GL_COLOR_ATTACHMENT3_EXT};
    const float colors[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    object.beginRendering(false);
    glDrawBuffers(4, drawBuffers);
    for (int index = 0; index < 4; ++index) {
        glClearBufferfv(GL_COLOR, index, colors[index]);
    }
    object.endRendering(false);
    for (int index = 0; index < 4; ++index) {
        std::vector<float> pixels(sceneSize * sceneSize * 4);
        ASSERT_TRUE(object.readColorAttachment(index, GL_RGBA, GL_FLOAT, pixels.data()));
        for (const std::size_t pixel : {std::size_t{0}, pixels.size() / 8, pixels.size() / 4 - 1}) {
            for (std::size_t channel = 0; channel < 4; ++channel) {
                EXPECT_NEAR(pixels[pixel * 4 + channel], colors[index][channel], oneStep)
                    << "attachment " << index << ", pixel " << pixel << ", channel " << channel;
            }
        }
    }
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---------------------------------------------------------------------------------------------
// Teardown.

struct MultisampleNames {
    GLuint framebuffer;
    std::vector<GLuint> renderbuffers;
};

MultisampleNames multisampleNamesOf(const FramebufferObject& object) {
    MultisampleNames names{object.multisampleFramebufferId, {object.multisampleDepthStencilId}};
    names.renderbuffers.insert(names.renderbuffers.end(), object.multisampleColorIds,
                               object.multisampleColorIds + object.colorAttachmentCount);
    return names;
}

void expectLive(const MultisampleNames& names, bool live) {
    EXPECT_EQ(glIsFramebufferEXT(names.framebuffer) == GL_TRUE, live);
    for (const GLuint name : names.renderbuffers) {
        EXPECT_EQ(glIsRenderbufferEXT(name) == GL_TRUE, live) << "renderbuffer " << name;
    }
}

TEST_F(RealGlTest, ReinitializeAndDestructorFreeTheMultisampleObjects) {
    MultisampleNames first;
    MultisampleNames second;
    {
        FramebufferObject object("rgba=4x8t depth=24t stencil=t samples=4");
        object.initialize(sceneSize, sceneSize);
        first = multisampleNamesOf(object);
        expectLive(first, true);

        object.reinitialize(sceneSize, sceneSize, "rgba=8t depth=24t samples=2");
        expectLive(first, false);
        ASSERT_TRUE(object.isMultisampled());
        second = multisampleNamesOf(object);
        expectLive(second, true);
    }
    expectLive(second, false);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace realgl
