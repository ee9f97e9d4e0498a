// Region reads, clears of one attachment and reads that do not wait, on Mesa in a compatibility
// context. An integer attachment is made by setting colorInternalFormat before building a
// renderbuffer layout (renderbuffers take the format as configured): ids above 2^31 come back
// exactly through one-pixel reads, float values come back unclamped, and reads the GL would
// refuse are refused with no GL error left for the caller. Reads started from frames cleared to
// distinct colors and finished out of order each return their own frame.
#include "RealGlQueries.h"
#include "RealGlTest.h"
#include "StdoutCapture.h"
#include <quorlith/FramebufferObject.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace realgl {
namespace {

using ReadState = FramebufferObject::ReadState;
using PendingRead = FramebufferObject::PendingRead;

constexpr int width = 40;
constexpr int height = 30;
constexpr GLenum noError = GL_NO_ERROR;

// An object of one color renderbuffer of `internalFormat` and a depth renderbuffer.
void buildWithFormat(FramebufferObject& object, GLenum internalFormat) {
    object.colorInternalFormat = internalFormat;
    ASSERT_TRUE(object.initialize(width, height));
    ASSERT_TRUE(object.isComplete()) << std::hex << internalFormat;
}

// Writes `value` into the rectangle (x, y, w, h) of attachment 0 as the caller would draw ids:
// its own glClearBuffer under a scissor, the object bound as render target.
template <typename Value>
void clearRectangle(FramebufferObject& object, int x, int y, int w, int h,
                    const std::array<Value, 4>& value) {
    object.beginRendering(false);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    if constexpr (std::is_same_v<Value, GLuint>) {
        glClearBufferuiv(GL_COLOR, 0, value.data());
    } else if constexpr (std::is_same_v<Value, GLint>) {
        glClearBufferiv(GL_COLOR, 0, value.data());
    } else {
        glClearBufferfv(GL_COLOR, 0, value.data());
    }
    glDisable(GL_SCISSOR_TEST);
    object.endRendering(false);
}

using RegionReadTest = RealGlTest;

// Picking: the background cleared to one id through the class, an object's rectangle drawn with
// another; one-pixel reads inside, outside and on the corner give exactly the ids, and a
// two-pixel region across the edge both.
TEST_F(RegionReadTest, IdsAboveTwoToTheThirtyFirstComeBackExactly) {
    FramebufferObject object("rgba=8 depth=24");
    buildWithFormat(object, GL_R32UI);
    constexpr GLuint background[4] = {4000000000u, 0, 0, 0};
    ASSERT_TRUE(object.clearColorAttachment(0, background));
    clearRectangle<GLuint>(object, 10, 5, 8, 6, {3000000001u, 0, 0, 0});
    EXPECT_EQ(glGetError(), noError);

    struct Probe {
        int x, y;
        GLuint id;
    };
    for (const Probe& probe :
         {Probe{0, 0, 4000000000u}, Probe{10, 5, 3000000001u}, Probe{17, 10, 3000000001u},
          Probe{18, 10, 4000000000u}, Probe{width - 1, height - 1, 4000000000u}}) {
        GLuint id = 0;
        ASSERT_TRUE(object.readColorAttachment(0, probe.x, probe.y, 1, 1, GL_RED_INTEGER,
                                               GL_UNSIGNED_INT, &id));
        EXPECT_EQ(id, probe.id) << probe.x << "," << probe.y;
    }
    GLuint pair[3] = {0, 0, 0xA5A5A5A5u};
    ASSERT_TRUE(object.readColorAttachment(0, 17, 7, 2, 1, GL_RED_INTEGER, GL_UNSIGNED_INT, pair));
    EXPECT_EQ(pair[0], 3000000001u);
    EXPECT_EQ(pair[1], 4000000000u);
    EXPECT_EQ(pair[2], 0xA5A5A5A5u) << "wrote past the region";

    // The same pixel as a float would be GL_INVALID_OPERATION: refused before the GL sees it.
    float asFloat[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    quorlith::StdoutCapture capture;
    EXPECT_FALSE(object.readColorAttachment(0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, asFloat));
    EXPECT_FALSE(object.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, asFloat));
    constexpr GLfloat floatClear[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_FALSE(object.clearColorAttachment(0, floatClear));
    EXPECT_EQ(capture.finishLines().size(), 3u);
    EXPECT_EQ(asFloat[0], -1.0f);
    EXPECT_EQ(glGetError(), noError);
}

TEST_F(RegionReadTest, SignedIdsComeBackWithTheirSign) {
    FramebufferObject object("rgba=8");
    buildWithFormat(object, GL_RG32I);
    constexpr GLint value[4] = {-7, 2000000000, 0, 0};
    ASSERT_TRUE(object.clearColorAttachment(0, value));
    GLint pixel[2] = {};
    ASSERT_TRUE(object.readColorAttachment(0, 3, 4, 1, 1, GL_RG_INTEGER, GL_INT, pixel));
    EXPECT_EQ(pixel[0], -7);
    EXPECT_EQ(pixel[1], 2000000000);
    EXPECT_EQ(glGetError(), noError);
}

// Float color is neither clamped by the clear nor by the read; the 8-bit attachment beside the
// check clamps, as it must.
TEST_F(RegionReadTest, FloatValuesComeBackUnclamped) {
    struct Case {
        const char* mode;
        std::array<float, 4> expected;
    };
    for (const Case& c : {Case{"rgba=32t", {-1.5f, 2.5f, 1000.0f, 1.0f}},
                          Case{"rgba=32", {-1.5f, 2.5f, 1000.0f, 1.0f}},
                          Case{"rgba=8t", {0.0f, 1.0f, 1.0f, 1.0f}}}) {
        SCOPED_TRACE(c.mode);
        FramebufferObject object(c.mode);
        ASSERT_TRUE(object.initialize(width, height));
        constexpr GLfloat value[4] = {-1.5f, 2.5f, 1000.0f, 1.0f};
        ASSERT_TRUE(object.clearColorAttachment(0, value));
        std::array<float, 4> pixel = {};
        ASSERT_TRUE(
            object.readColorAttachment(0, width - 1, 0, 1, 1, GL_RGBA, GL_FLOAT, pixel.data()));
        EXPECT_EQ(pixel, c.expected);
        constexpr GLuint id[4] = {1, 2, 3, 4};
        quorlith::StdoutCapture capture;
        EXPECT_FALSE(object.clearColorAttachment(0, id));
        EXPECT_EQ(capture.finishLines().size(), 1u);
        EXPECT_EQ(glGetError(), noError);
    }
}

// A multisampled object clears what it renders into; the read resolves it.
TEST_F(RegionReadTest, ClearOfAMultisampledObjectIsWhatItReads) {
    FramebufferObject object("rgba=8t depth=24t samples=4");
    ASSERT_TRUE(object.initialize(width, height));
    ASSERT_TRUE(object.isMultisampled());
    constexpr GLfloat value[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_TRUE(object.clearColorAttachment(0, value));
    unsigned char pixel[4] = {};
    ASSERT_TRUE(object.readColorAttachment(0, 5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel));
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(glGetError(), noError);
}

// The caller's scissor, bindings and draw buffer are as they were after a clear.
TEST_F(RegionReadTest, ClearLeavesTheCallersStateAlone) {
    FramebufferObject object("rgba=2x8t");
    FramebufferObject other("rgba=8t");
    ASSERT_TRUE(object.initialize(width, height));
    ASSERT_TRUE(other.initialize(width, height));
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, object.framebufferId);
    glDrawBuffer(GL_COLOR_ATTACHMENT1_EXT);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, other.framebufferId);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    constexpr GLfloat value[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    ASSERT_TRUE(object.clearColorAttachment(0, value));
    EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING_EXT),
              static_cast<GLint>(other.framebufferId));
    EXPECT_EQ(integerState(GL_READ_FRAMEBUFFER_BINDING_EXT),
              static_cast<GLint>(object.framebufferId));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, object.framebufferId);
    EXPECT_EQ(integerState(GL_DRAW_BUFFER), GL_COLOR_ATTACHMENT1_EXT);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // The whole attachment, not the caller's scissor rectangle.
    unsigned char pixel[4] = {};
    ASSERT_TRUE(object.readColorAttachment(0, width - 1, height - 1, 1, 1, GL_RGBA,
                                           GL_UNSIGNED_BYTE, pixel));
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(glGetError(), noError);
}

// Depth of one pixel; a type that is no depth type refused with no error left pending.
TEST_F(RegionReadTest, DepthRegionsAndTypesThatAreNone) {
    FramebufferObject object("rgba=8t depth=24t");
    ASSERT_TRUE(object.initialize(width, height));
    object.beginRendering(false);
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    object.endRendering(false);
    float depth[2] = {0.0f, -1.0f};
    ASSERT_TRUE(object.readDepthAttachment(width - 1, height - 1, 1, 1, GL_FLOAT, depth));
    EXPECT_NEAR(depth[0], 0.25f, 1e-5f);
    EXPECT_EQ(depth[1], -1.0f);
    quorlith::StdoutCapture capture;
    EXPECT_FALSE(object.readDepthAttachment(GL_RGBA, depth));
    EXPECT_FALSE(object.readDepthAttachment(0, 0, 1, 1, GL_RGBA, depth));
    EXPECT_FALSE(object.readDepthAttachment(width - 1, 0, 2, 1, GL_FLOAT, depth));
    EXPECT_EQ(capture.finishLines().size(), 3u);
    EXPECT_EQ(glGetError(), noError);
}

// ---------------------------------------------------------------------------------------------
// Layouts of mixed kinds ("colors=")

// Picking beside color: ids in attachment 1, drawn as the caller draws into every attachment of
// a "colors=" layout (draw buffer 1 is attachment 1); each attachment is read as its own kind,
// and neither as the other's.
TEST_F(RegionReadTest, PickingAttachmentBesideColor) {
    FramebufferObject object("colors=rgba8t,r32uit depth=24t target=2d");
    ASSERT_TRUE(object.initialize(width, height));
    ASSERT_TRUE(object.isComplete());
    constexpr GLfloat color[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    constexpr GLuint background[4] = {4000000000u, 0, 0, 0};
    ASSERT_TRUE(object.clearColorAttachment(0, color));
    ASSERT_TRUE(object.clearColorAttachment(1, background));
    object.beginRendering(false);
    glEnable(GL_SCISSOR_TEST);
    glScissor(12, 8, 4, 4);
    constexpr GLuint id[4] = {4000000001u, 0, 0, 0};
    glClearBufferuiv(GL_COLOR, 1, id);
    glDisable(GL_SCISSOR_TEST);
    object.endRendering(false);
    EXPECT_EQ(glGetError(), noError);

    GLuint picked[2] = {};
    ASSERT_TRUE(
        object.readColorAttachment(1, 15, 10, 2, 1, GL_RED_INTEGER, GL_UNSIGNED_INT, picked));
    EXPECT_EQ(picked[0], 4000000001u);
    EXPECT_EQ(picked[1], 4000000000u);
    PendingRead read =
        object.startReadColorAttachment(1, 12, 8, 1, 1, GL_RED_INTEGER, GL_UNSIGNED_INT);
    ASSERT_EQ(object.finishRead(read, picked, 1000000000u), ReadState::done);
    EXPECT_EQ(picked[0], 4000000001u);
    unsigned char pixel[4] = {};
    ASSERT_TRUE(object.readColorAttachment(0, 12, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel));
    EXPECT_EQ(pixel[2], 255);

    quorlith::StdoutCapture capture;
    EXPECT_FALSE(object.readColorAttachment(1, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, pixel));
    EXPECT_FALSE(
        object.readColorAttachment(0, 0, 0, 1, 1, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, pixel));
    EXPECT_FALSE(object.clearColorAttachment(1, color));
    EXPECT_FALSE(object.clearColorAttachment(0, background));
    const std::vector<std::string> lines = capture.finishLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("color attachment 1 (unsigned integer)"), std::string::npos);
    EXPECT_NE(lines[1].find("color attachment 0 (normalized)"), std::string::npos);
    EXPECT_EQ(glGetError(), noError);
}

// Float attachments of one and four channels keep what 8 bits would clamp.
TEST_F(RegionReadTest, FloatAttachmentsOfMixedLayoutsReadBackUnclamped) {
    FramebufferObject object("colors=rgba8t,rgba32ft,r32f depth=24t");
    ASSERT_TRUE(object.initialize(width, height));
    ASSERT_TRUE(object.isComplete());
    constexpr GLfloat value[4] = {-1.5f, 2.5f, 1000.0f, 1.0f};
    for (int index = 0; index < 3; ++index) {
        ASSERT_TRUE(object.clearColorAttachment(index, value));
    }
    std::array<float, 4> rgba = {};
    ASSERT_TRUE(object.readColorAttachment(1, 7, 7, 1, 1, GL_RGBA, GL_FLOAT, rgba.data()));
    EXPECT_EQ(rgba, (std::array<float, 4>{-1.5f, 2.5f, 1000.0f, 1.0f}));
    float red = 0.0f;
    ASSERT_TRUE(object.readColorAttachment(2, 7, 7, 1, 1, GL_RED, GL_FLOAT, &red));
    EXPECT_EQ(red, -1.5f);
    ASSERT_TRUE(object.readColorAttachment(0, 7, 7, 1, 1, GL_RGBA, GL_FLOAT, rgba.data()));
    EXPECT_EQ(rgba, (std::array<float, 4>{0.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(glGetError(), noError);
}

// ---------------------------------------------------------------------------------------------
// Reads that do not wait

using AsyncReadTest = RealGlTest;

void clearFrame(FramebufferObject& object, const std::array<float, 4>& color) {
    object.beginRendering(false);
    glClearColor(color[0], color[1], color[2], color[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    object.endRendering(false);
}

std::array<float, 4> frameColor(int frame) {
    return {0.1f * static_cast<float>(frame + 1), 1.0f - 0.2f * static_cast<float>(frame), 0.5f,
            1.0f};
}

// Each frame is read while the next is drawn; finished in another order, each read still holds
// its own frame: a pool buffer still in flight would have been overwritten by a later start.
TEST_F(AsyncReadTest, FramesFinishedOutOfOrderEachReturnTheirOwn) {
    FramebufferObject object("rgba=8t depth=24t");
    ASSERT_TRUE(object.initialize(width, height));
    constexpr int frames = 4;
    PendingRead reads[frames];
    for (int frame = 0; frame < frames; ++frame) {
        clearFrame(object, frameColor(frame));
        reads[frame] = object.startReadColorAttachment(0, 0, 0, width, height, GL_RGBA, GL_FLOAT);
        ASSERT_TRUE(reads[frame].holdsRead());
    }
    for (const int frame : {2, 0, 3, 1}) {
        SCOPED_TRACE(frame);
        std::vector<float> pixels(4 * width * height, -1.0f);
        ASSERT_EQ(object.finishRead(reads[frame], pixels.data(), 1000000000u), ReadState::done);
        for (const int at : {0, width * height / 2, width * height - 1}) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(pixels[4 * at + c], frameColor(frame)[c], 1.5f / 255.0f);
            }
        }
    }
    EXPECT_EQ(glGetError(), noError);
}

// A finish that only asks (timeout 0) returns pending until the GL is done, then done: polled
// without any wait of the test's own, it must end.
TEST_F(AsyncReadTest, PollingEndsDone) {
    FramebufferObject object("rgba=32t");
    ASSERT_TRUE(object.initialize(width, height));
    clearFrame(object, {2.5f, -1.0f, 0.0f, 1.0f});
    PendingRead read = object.startReadColorAttachment(0, 3, 2, 5, 4, GL_RGBA, GL_FLOAT);
    std::vector<float> pixels(4 * 5 * 4);
    ReadState state = ReadState::pending;
    for (int poll = 0; poll < 100000000 && state == ReadState::pending; ++poll) {
        state = object.finishRead(read, pixels.data());
    }
    ASSERT_EQ(state, ReadState::done);
    EXPECT_EQ(pixels[0], 2.5f);
    EXPECT_EQ(pixels[4 * 19 + 1], -1.0f);
    EXPECT_FALSE(read.holdsRead());
}

// The caller packs with padding into a pixel-pack buffer of its own, draws into another object
// and reads from this one: a start and a finish leave all of it as it was, and a synchronous
// read made between them reads into client memory as it should.
TEST_F(AsyncReadTest, CallersStateStaysAsItWas) {
    FramebufferObject object("rgb=8t");
    FramebufferObject other("rgba=8t");
    ASSERT_TRUE(object.initialize(width, height));
    ASSERT_TRUE(other.initialize(width, height));
    clearFrame(object, {1.0f, 0.0f, 0.0f, 1.0f});
    GLuint packBuffer = 0;
    glGenBuffers(1, &packBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, 4096, nullptr, GL_STREAM_READ);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_ROW_LENGTH, 100);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, other.framebufferId);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, object.framebufferId);
    const auto expectCallersState = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(integerState(GL_PIXEL_PACK_BUFFER_BINDING), static_cast<GLint>(packBuffer));
        EXPECT_EQ(integerState(GL_PACK_ALIGNMENT), 8);
        EXPECT_EQ(integerState(GL_PACK_ROW_LENGTH), 100);
        EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING_EXT),
                  static_cast<GLint>(other.framebufferId));
        EXPECT_EQ(integerState(GL_READ_FRAMEBUFFER_BINDING_EXT),
                  static_cast<GLint>(object.framebufferId));
        EXPECT_EQ(glGetError(), noError);
    };

    PendingRead read = object.startReadColorAttachment(0, 0, 0, 3, 1, GL_RGB, GL_UNSIGNED_BYTE);
    ASSERT_TRUE(read.holdsRead());
    expectCallersState("the start");
    unsigned char now[3 * 3 + 1] = {};
    now[9] = 0xA5;
    ASSERT_TRUE(object.readColorAttachment(0, 0, 0, 3, 1, GL_RGB, GL_UNSIGNED_BYTE, now));
    EXPECT_EQ(now[0], 255);
    EXPECT_EQ(now[9], 0xA5);
    expectCallersState("a synchronous read");
    unsigned char later[3 * 3 + 1] = {};
    later[9] = 0xA5;
    ASSERT_EQ(object.finishRead(read, later, 1000000000u), ReadState::done);
    EXPECT_EQ(std::memcmp(now, later, sizeof now), 0);
    expectCallersState("the finish");

    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glDeleteBuffers(1, &packBuffer);
}

// Picking without waiting: one pixel of an id attachment.
TEST_F(AsyncReadTest, IntegerRegionOfAnIdAttachment) {
    FramebufferObject object("rgba=8 depth=24");
    buildWithFormat(object, GL_R32UI);
    constexpr GLuint background[4] = {7, 0, 0, 0};
    ASSERT_TRUE(object.clearColorAttachment(0, background));
    clearRectangle<GLuint>(object, 20, 20, 2, 2, {4000000000u, 0, 0, 0});
    PendingRead hit =
        object.startReadColorAttachment(0, 21, 21, 1, 1, GL_RED_INTEGER, GL_UNSIGNED_INT);
    PendingRead miss =
        object.startReadColorAttachment(0, 19, 21, 2, 1, GL_RED_INTEGER, GL_UNSIGNED_INT);
    GLuint ids[2] = {};
    ASSERT_EQ(object.finishRead(miss, ids, 1000000000u), ReadState::done);
    EXPECT_EQ(ids[0], 7u);
    EXPECT_EQ(ids[1], 4000000000u);
    ASSERT_EQ(object.finishRead(hit, ids, 1000000000u), ReadState::done);
    EXPECT_EQ(ids[0], 4000000000u);
    quorlith::StdoutCapture capture;
    EXPECT_FALSE(object.startReadColorAttachment(0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT).holdsRead());
    EXPECT_EQ(capture.finishLines().size(), 1u);
    EXPECT_EQ(glGetError(), noError);
}

// reinitialize and a resize end what is pending; the handle then fails and copies nothing.
// Destroying an object with a read pending leaves no GL error (its fence and buffer go with it; the
// fake-GL suite counts them, the sanitizer suite's leak check watches the memory).
TEST_F(AsyncReadTest, ReadsEndWithTheirObject) {
    FramebufferObject object("rgba=8t depth=24t");
    ASSERT_TRUE(object.initialize(width, height));
    clearFrame(object, {0.0f, 0.0f, 1.0f, 1.0f});
    PendingRead read = object.startReadDepthAttachment(0, 0, width, height, GL_FLOAT);
    ASSERT_TRUE(read.holdsRead());
    ASSERT_TRUE(object.reinitialize(width, height, "rgba=8t depth=24t"));
    std::vector<float> depth(width * height, -1.0f);
    quorlith::StdoutCapture capture;
    EXPECT_EQ(object.finishRead(read, depth.data()), ReadState::failed);
    EXPECT_EQ(capture.finishLines(),
              (std::vector<std::string>{"ERROR: FramebufferObject::finishRead - the read was "
                                        "ended by reinitialize before it was finished"}));
    EXPECT_EQ(depth[0], -1.0f);

    read = object.startReadColorAttachment(0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT);
    ASSERT_TRUE(read.holdsRead());
    ASSERT_TRUE(object.resize(width + 1, height));
    quorlith::StdoutCapture resized;
    EXPECT_EQ(object.finishRead(read, depth.data()), ReadState::failed);
    EXPECT_EQ(resized.finishLines(),
              (std::vector<std::string>{"ERROR: FramebufferObject::finishRead - the read was "
                                        "ended by resize before it was finished"}));
    EXPECT_EQ(depth[0], -1.0f);
    {
        FramebufferObject doomed("rgba=16t");
        ASSERT_TRUE(doomed.initialize(width, height));
        read = doomed.startReadColorAttachment(0, 0, 0, width, height, GL_RGBA, GL_FLOAT);
        ASSERT_TRUE(read.holdsRead());
    }
    EXPECT_EQ(glGetError(), noError);
    quorlith::StdoutCapture gone;
    EXPECT_EQ(object.finishRead(read, depth.data()), ReadState::failed);
    EXPECT_EQ(gone.finishLines().size(), 1u);
}

// Run only with GL_ARB_sync or GL_ARB_pixel_buffer_object hidden (see CMakeLists.txt): the
// start reads at once, says so once, and the first finish is done with the frame of the start.
using WithoutAsyncReads = RealGlTest;

TEST_F(WithoutAsyncReads, StartsReadAtOnceAndSaySoOnce) {
    ASSERT_FALSE(GLEW_ARB_sync && GLEW_ARB_pixel_buffer_object) << "nothing was hidden";
    FramebufferObject object("rgba=8t depth=24t");
    ASSERT_TRUE(object.initialize(width, height));
    PendingRead reads[2];
    quorlith::StdoutCapture capture;
    for (int frame = 0; frame < 2; ++frame) {
        clearFrame(object, frameColor(frame));
        reads[frame] = object.startReadColorAttachment(0, 1, 1, 2, 2, GL_RGBA, GL_FLOAT);
        ASSERT_TRUE(reads[frame].holdsRead());
    }
    EXPECT_EQ(capture.finishLines(),
              (std::vector<std::string>{"WARNING: FramebufferObject::startReadColorAttachment - "
                                        "GL_ARB_pixel_buffer_object or GL_ARB_sync not "
                                        "supported: reads are made at their start"}));
    for (const int frame : {1, 0}) {
        std::vector<float> pixels(4 * 2 * 2, -1.0f);
        ASSERT_EQ(object.finishRead(reads[frame], pixels.data()), ReadState::done);
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(pixels[12 + c], frameColor(frame)[c], 1.5f / 255.0f);
        }
    }
    EXPECT_EQ(glGetError(), noError);
}

} // namespace
} // namespace realgl
