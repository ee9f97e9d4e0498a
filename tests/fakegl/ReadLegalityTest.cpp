// What each kind of attachment may be read and cleared as, on the fake GL, where an attachment
// of any internal format is made by setting colorInternalFormat before building a renderbuffer
// layout (renderbuffers take the format as configured). A read the GL would refuse is refused
// before any GL call, with one line, by every read: whole, region and asynchronous; a region
// outside the attachment too. Clears go through glClearBuffer of the attachment's own kind, on
// draw buffer 0 set to the attachment, with the object's draw buffers, the caller's binding and
// the scissor test put back.
#include "FakeGlTest.h"

#include <climits>

namespace fakegltest {
namespace {

// Width and height differ so that swapped dimensions show up in the checks. The region cases and
// the text "6 x 4" expected in RegionRead are written for these two values, so a change here means
// changing them too.
constexpr int objectWidth = 6;
constexpr int objectHeight = 4;

// An object whose one color renderbuffer has `internalFormat`, with a depth renderbuffer.
void buildWithFormat(FramebufferObject& fbo, GLenum internalFormat) {
    // The format has to be in place before initialize(), which creates the storage. It reaches the
    // attachment unchanged only with a renderbuffer layout, one without "t" after the color bits.
    fbo.colorInternalFormat = internalFormat;
    // A failed ASSERT in a helper returns from the helper only: the test is marked as failed but
    // its body still runs on, with an object that was not built.
    ASSERT_TRUE(fbo.initialize(objectWidth, objectHeight));
    // Drops the calls of the build, so that a test can expect zero calls after a refusal and can
    // count from index 0 after a success.
    fakegl::clearLog();
}

// One attachment format with one format and type pair to read it as, and whether that must work.
// `what` also becomes the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct ReadCase {
    const char* what;
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    bool legal;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
    return out << c.what;
}

class ColorReadLegality : public FakeGlTest, public testing::WithParamInterface<ReadCase> {};

// Runs each format and type pair through the three ways to read color. A legal pair must reach
// glReadPixels exactly once with format and type unchanged; an illegal one must return false,
// print a single line and leave the call log empty.
TEST_P(ColorReadLegality, EveryReadAsksTheAttachmentsKindFirst) {
    const ReadCase& c = GetParam();
    FramebufferObject fbo("rgba=8 depth=24");
    buildWithFormat(fbo, c.internalFormat);
    fakegl::setExtensions([] {
        fakegl::Extensions extensions;
        extensions.pixelBufferObject = true;
        extensions.sync = true;
        return extensions;
    }());
    // 16 bytes per pixel is enough for the largest pairs in the table, four components of four
    // bytes such as GL_RGBA with GL_FLOAT: 6 * 4 * 16 = 384 bytes for a whole read.
    unsigned char pixels[objectWidth * objectHeight * 16] = {};

    // The lambdas capture the object, the case and the buffer by reference, so the entries are
    // usable only inside this test body.
    struct Read {
        const char* what;
        std::function<bool()> read;
    };
    // The region and the single pixel lie inside the 6 x 4 attachment (1 + 3 <= 6 and 2 + 1 <= 4),
    // so a refusal here can come only from the format and type.
    const Read reads[] = {
        {"whole", [&] { return fbo.readColorAttachment(0, c.format, c.type, pixels); }},
        {"region",
         [&] { return fbo.readColorAttachment(0, 1, 2, 3, 1, c.format, c.type, pixels); }},
        {"start",
         [&] {
             FramebufferObject::PendingRead read =
                 fbo.startReadColorAttachment(0, 0, 0, 1, 1, c.format, c.type);
             // The && keeps finishRead() from running on a read that was refused at the start. The
             // refused case thus tests the start alone, and the one line expected below is the
             // line the start prints.
             return read.holdsRead() &&
                    fbo.finishRead(read, pixels) == FramebufferObject::ReadState::done;
         }},
    };
    for (const Read& read : reads) {
        SCOPED_TRACE(read.what);
        // Cleared for each way of reading, so that the counts and index 0 below belong to this
        // read and not to the one before.
        fakegl::clearLog();
        bool result = false;
        const std::string printed = printedBy([&] { result = read.read(); });
        EXPECT_EQ(result, c.legal);
        if (c.legal) {
            EXPECT_EQ(printed, "");
            // An ASSERT, because the next two lines look at call 0, which has to exist. The log
            // keeps arguments as doubles in the order of the GL signature: x, y, width, height,
            // then format at index 4 and type at index 5.
            ASSERT_EQ(fakegl::countOf("glReadPixels"), 1u);
            EXPECT_EQ(fakegl::argsOf("glReadPixels", 0)[4], static_cast<double>(c.format));
            EXPECT_EQ(fakegl::argsOf("glReadPixels", 0)[5], static_cast<double>(c.type));
        } else {
            EXPECT_EQ(fakegl::calls().size(), 0u) << "a refused read made GL calls";
            EXPECT_NE(printed.find("ERROR: FramebufferObject::"), std::string::npos) << printed;
            EXPECT_NE(printed.find("color attachment 0 ("), std::string::npos) << printed;
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        }
    }
}

// Integer attachments pass only with an _INTEGER format and an integer type, the other known color
// formats only without _INTEGER. A packed type must also fit the component count:
// GL_UNSIGNED_INT_8_8_8_8 holds four, so GL_RGB with it is refused, while the three-part
// 10F_11F_11F type passes with GL_RGB. Two cases give a value that is no type or no format at all.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ColorReadLegality,
    testing::Values(
        ReadCase{"r32ui_as_red_integer_uint", GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, true},
        ReadCase{"r32ui_as_rgba_integer_ubyte", GL_R32UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, true},
        ReadCase{"r32ui_as_rgba_float", GL_R32UI, GL_RGBA, GL_FLOAT, false},
        ReadCase{"r32ui_as_rgba_ubyte", GL_R32UI, GL_RGBA, GL_UNSIGNED_BYTE, false},
        ReadCase{"r32ui_as_red_integer_float", GL_R32UI, GL_RED_INTEGER, GL_FLOAT, false},
        ReadCase{"rgba16i_as_rgba_integer_int", GL_RGBA16I, GL_RGBA_INTEGER, GL_INT, true},
        ReadCase{"rgba16i_as_rgba_half", GL_RGBA16I, GL_RGBA, GL_HALF_FLOAT, false},
        ReadCase{"rgba8ui_as_rgba_integer_packed_float", GL_RGBA8UI, GL_RGB_INTEGER,
                 GL_UNSIGNED_INT_10F_11F_11F_REV, false},
        ReadCase{"rgba_unsized_as_rgba_ubyte", GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, true},
        ReadCase{"rgba_unsized_as_rgba_integer", GL_RGBA, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, false},
        ReadCase{"rgba8_as_rgba_float", GL_RGBA8, GL_RGBA, GL_FLOAT, true},
        ReadCase{"rgba8_as_rgba_packed", GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, true},
        ReadCase{"rgba8_as_rgb_with_four_packed", GL_RGBA8, GL_RGB, GL_UNSIGNED_INT_8_8_8_8, false},
        ReadCase{"rgba8_as_depth", GL_RGBA8, GL_DEPTH_COMPONENT, GL_FLOAT, false},
        ReadCase{"rgba8_with_no_type", GL_RGBA8, GL_RGBA, GL_RGBA, false},
        ReadCase{"rgba8_with_no_format", GL_RGBA8, GL_FLOAT, GL_FLOAT, false},
        ReadCase{"rgba32f_as_rgba_float", GL_RGBA32F, GL_RGBA, GL_FLOAT, true},
        ReadCase{"rgba32f_as_red_integer", GL_RGBA32F, GL_RED_INTEGER, GL_INT, false},
        ReadCase{"rgba16f_as_rgba_ubyte", GL_RGBA16F, GL_RGBA, GL_UNSIGNED_BYTE, true},
        ReadCase{"r11g11b10f_as_rgb_packed", GL_R11F_G11F_B10F, GL_RGB,
                 GL_UNSIGNED_INT_10F_11F_11F_REV, true},
        ReadCase{"srgba8_as_rgba_ubyte", GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, true},
        ReadCase{"srgba8_as_rgba_integer", GL_SRGB8_ALPHA8, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE,
                 false},
        // A format the table does not know: the GL decides, but no integer-float mix passes.
        ReadCase{"unknown_as_rgba_integer", GL_RGBA12, GL_RGBA_INTEGER, GL_UNSIGNED_INT, true},
        ReadCase{"unknown_as_rgba_integer_float", GL_RGBA12, GL_RGBA_INTEGER, GL_FLOAT, false}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.what); });

// The depth attachment reads only as GL_DEPTH_COMPONENT of a plain type: GL_RGBA, which is no
// type, would leave GL_INVALID_ENUM pending; a packed type GL_INVALID_OPERATION.
TEST_F(FakeGlTest, DepthReadsRefuseWhatIsNoDepthType) {
    FramebufferObject fbo("rgba=8t depth=24t");
    ASSERT_TRUE(fbo.initialize(objectWidth, objectHeight));
    float depth[objectWidth * objectHeight] = {};
    // Two of these are formats passed where a type belongs, the other two are packed types. All
    // four must be stopped before the GL sees them.
    for (const GLenum type : {GLenum{GL_RGBA}, GLenum{GL_UNSIGNED_INT_24_8},
                              GLenum{GL_UNSIGNED_INT_8_8_8_8}, GLenum{GL_DEPTH_COMPONENT}}) {
        SCOPED_TRACE(type);
        fakegl::clearLog();
        // The output of the whole, region and asynchronous read is joined into one string, so the
        // three newlines counted below mean one line from each.
        std::string printed =
            printedBy([&] { EXPECT_FALSE(fbo.readDepthAttachment(type, depth)); });
        printed +=
            printedBy([&] { EXPECT_FALSE(fbo.readDepthAttachment(0, 0, 1, 1, type, depth)); });
        printed += printedBy(
            [&] { EXPECT_FALSE(fbo.startReadDepthAttachment(0, 0, 1, 1, type).holdsRead()); });
        EXPECT_EQ(fakegl::calls().size(), 0u);
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 3) << printed;
        EXPECT_NE(printed.find("depth attachment cannot be read"), std::string::npos);
    }
    for (const GLenum type :
         {GLenum{GL_FLOAT}, GLenum{GL_UNSIGNED_INT}, GLenum{GL_UNSIGNED_SHORT}}) {
        SCOPED_TRACE(type);
        fakegl::clearLog();
        // The four region numbers are placed so that mixed-up arguments would not match the
        // expected list. The last expected argument is the pixel pointer, which the log holds as 1
        // and not as an address.
        EXPECT_EQ(printedBy([&] { EXPECT_TRUE(fbo.readDepthAttachment(2, 1, 3, 2, type, depth)); }),
                  "");
        EXPECT_EQ(fakegl::argsOf("glReadPixels", 0),
                  fakegl::args(2, 1, 3, 2, GL_DEPTH_COMPONENT, type, 1));
    }
}

// ---------------------------------------------------------------------------------------------
// Regions

struct Region {
    // A rectangle in pixels from the attachment's origin, and whether it lies wholly inside the
    // attachment and is not empty.
    int x, y, width, height;
    bool inside;
};

// This suite has no name generator, so its tests are only numbered; this text is what tells one
// region from another in the test output.
std::ostream& operator<<(std::ostream& out, const Region& r) {
    return out << r.width << "x" << r.height << " at " << r.x << "," << r.y;
}

class RegionRead : public FakeGlTest, public testing::WithParamInterface<Region> {};

// Applies the same rectangle to the color and the depth read, which must agree: both succeed with
// the rectangle passed on unchanged, or both refuse with one line each and no GL call.
TEST_P(RegionRead, ReadsOnlyRegionsInsideTheAttachment) {
    const Region& r = GetParam();
    FramebufferObject fbo("rgba=8t depth=24t");
    ASSERT_TRUE(fbo.initialize(objectWidth, objectHeight));
    fakegl::clearLog();
    unsigned char pixels[objectWidth * objectHeight * 4] = {};
    float depth[objectWidth * objectHeight] = {};
    const std::string printed = printedBy([&] {
        EXPECT_EQ(fbo.readColorAttachment(0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE,
                                          pixels),
                  r.inside);
        EXPECT_EQ(fbo.readDepthAttachment(r.x, r.y, r.width, r.height, GL_FLOAT, depth), r.inside);
    });
    if (r.inside) {
        EXPECT_EQ(printed, "");
        // Call 0 is the color read and call 1 the depth read, following the order inside the
        // lambda above.
        EXPECT_EQ(fakegl::argsOf("glReadPixels", 0),
                  fakegl::args(r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, 1));
        EXPECT_EQ(fakegl::argsOf("glReadPixels", 1),
                  fakegl::args(r.x, r.y, r.width, r.height, GL_DEPTH_COMPONENT, GL_FLOAT, 1));
    } else {
        EXPECT_EQ(fakegl::calls().size(), 0u);
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2) << printed;
        EXPECT_NE(printed.find("is not inside the 6 x 4 attachment"), std::string::npos) << printed;
    }
}

// The inside cases include the last pixel (5 + 1 = 6, 3 + 1 = 4) and a region flush with both far
// edges (2 + 4 = 6, 1 + 3 = 4). 3 + 4 = 7 is one column too wide. Empty and negative sizes are
// refused. The INT_MAX cases need a check that does not add in int: INT_MAX + INT_MAX does not
// fit, and a sum wrapped to -2 would look as if it were below 6.
INSTANTIATE_TEST_SUITE_P(Regions, RegionRead,
                         testing::Values(Region{0, 0, objectWidth, objectHeight, true},
                                         Region{5, 3, 1, 1, true}, Region{2, 1, 4, 3, true},
                                         Region{-1, 0, 1, 1, false}, Region{0, -1, 1, 1, false},
                                         Region{0, 0, 0, 1, false}, Region{0, 0, 1, -2, false},
                                         Region{6, 0, 1, 1, false}, Region{3, 2, 4, 1, false},
                                         Region{0, 3, 1, 2, false},
                                         Region{INT_MAX, 0, INT_MAX, 1, false},
                                         Region{1, 1, INT_MAX, INT_MAX, false}));

// ---------------------------------------------------------------------------------------------
// clearColorAttachment

constexpr GLfloat floatValue[4] = {0.25f, 0.5f, 2.5f, 1.0f};
// The element type of the array picks the overload of clearColorAttachment(), and with it the GL
// call. The negative value would not survive a trip through an unsigned type.
constexpr GLint intValue[4] = {-7, 1, 2, 3};
// 4000000000 is above INT_MAX (2147483647), so a value passed through a signed int would come out
// different. The log's doubles hold every 32-bit integer exactly, so comparing for equality works.
constexpr GLuint uintValue[4] = {4000000000u, 1, 2, 3};

struct ClearCase {
    const char* what;
    GLenum internalFormat;
    const char* clearCall; ///< the one clear that is legal for the kind
};

std::ostream& operator<<(std::ostream& out, const ClearCase& c) {
    return out << c.what;
}

class ClearKinds : public FakeGlTest, public testing::WithParamInterface<ClearCase> {};

// Tries the float, int and unsigned clear on one attachment. The one named by the case must go
// through with its values unchanged, and the other two must be refused with one line and no GL
// call.
TEST_P(ClearKinds, OnlyTheValueOfTheAttachmentsKindClears) {
    const ClearCase& c = GetParam();
    // Two colors, so that the clear can aim at attachment 1 while the draw buffer index stays 0;
    // with attachment 0 a mix-up of the two numbers would go unnoticed.
    FramebufferObject fbo("rgba=2x8 depth=24");
    buildWithFormat(fbo, c.internalFormat);
    struct Clear {
        const char* call;
        std::function<bool()> clear;
        std::vector<double> values;
    };
    const Clear clears[] = {
        {"glClearBufferfv", [&] { return fbo.clearColorAttachment(1, floatValue); },
         fakegl::args(floatValue[0], floatValue[1], floatValue[2], floatValue[3])},
        {"glClearBufferiv", [&] { return fbo.clearColorAttachment(1, intValue); },
         fakegl::args(intValue[0], intValue[1], intValue[2], intValue[3])},
        {"glClearBufferuiv", [&] { return fbo.clearColorAttachment(1, uintValue); },
         fakegl::args(uintValue[0], uintValue[1], uintValue[2], uintValue[3])},
    };
    for (const Clear& clear : clears) {
        SCOPED_TRACE(clear.call);
        fakegl::clearLog();
        // For r32ui, for example, only the glClearBufferuiv entry matches, so the fv and iv
        // entries are expected to fail.
        const bool legal = std::string(clear.call) == c.clearCall;
        // Starts as the opposite of what is expected, so the comparison below passes only if the
        // clear's own result was stored.
        bool result = !legal;
        const std::string printed = printedBy([&] { result = clear.clear(); });
        EXPECT_EQ(result, legal);
        if (legal) {
            EXPECT_EQ(printed, "");
            // The full argument list is the buffer kind, the draw buffer index and four values;
            // for r32ui that is GL_COLOR, 0, 4000000000, 1, 2, 3.
            std::vector<double> expected = fakegl::args(GL_COLOR, 0);
            expected.insert(expected.end(), clear.values.begin(), clear.values.end());
            EXPECT_EQ(fakegl::argsOf(clear.call, 0), expected);
            // Draw buffer 0 names attachment 1 for the clear only.
            EXPECT_EQ(fakegl::argsOf("glDrawBuffer", 0), fakegl::args(GL_COLOR_ATTACHMENT1_EXT));
            // The order matters: glClearBuffer writes to whatever draw buffer 0 names at that
            // moment, so setting it afterwards would clear another attachment.
            EXPECT_LT(fakegl::positionOf("glDrawBuffer", 0), fakegl::positionOf(clear.call, 0));
        } else {
            EXPECT_EQ(fakegl::calls().size(), 0u);
            EXPECT_NE(printed.find("color attachment 1 ("), std::string::npos) << printed;
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClearKinds,
                         testing::Values(ClearCase{"unsized_rgba", GL_RGBA, "glClearBufferfv"},
                                         ClearCase{"rgba16f", GL_RGBA16F, "glClearBufferfv"},
                                         ClearCase{"srgba8", GL_SRGB8_ALPHA8, "glClearBufferfv"},
                                         ClearCase{"r32ui", GL_R32UI, "glClearBufferuiv"},
                                         ClearCase{"rg16i", GL_RG16I, "glClearBufferiv"}),
                         [](const testing::TestParamInfo<ClearCase>& info) {
                             return std::string(info.param.what);
                         });

// The caller renders into its own framebuffer with a scissor, and has set three draw buffers of
// this object: all of it is as it was after the clear, and the clear itself had no scissor.
TEST_F(FakeGlTest, ClearPutsBackDrawBuffersBindingAndScissor) {
    // Binding the draw framebuffer apart from the read framebuffer needs the blit extension, which
    // brings in GL_DRAW_FRAMEBUFFER_EXT.
    fakegl::setExtensions([] {
        fakegl::Extensions extensions;
        extensions.framebufferBlit = true;
        return extensions;
    }());
    FramebufferObject fbo("rgba=3x8t");
    ASSERT_TRUE(fbo.initialize(objectWidth, objectHeight));
    // Draw buffers are state of the bound framebuffer, so the object's own has to be bound while
    // they are set. Only then does the caller's framebuffer, 42, take its place.
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, fbo.framebufferId);
    // Reversed order with a gap in the middle, unlike any default. glDrawBuffer sets the slots
    // after the first to GL_NONE, so putting back slot 0 alone would lose attachment 0 in slot 2.
    const GLenum callersBuffers[] = {GL_COLOR_ATTACHMENT2_EXT, GL_NONE, GL_COLOR_ATTACHMENT0_EXT};
    glDrawBuffers(3, callersBuffers);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 42);
    glEnable(GL_SCISSOR_TEST);
    // Comes after the caller's own setup, so the first glDisable and glEnable found below are
    // those made by the clear.
    fakegl::clearLog();

    EXPECT_TRUE(fbo.clearColorAttachment(1, floatValue));
    EXPECT_EQ(fakegl::drawFramebuffer(), 42u);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(fakegl::drawBufferSlotOf(fbo.framebufferId, slot), callersBuffers[slot]);
    }
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // The scissor test also limits glClearBuffer, so it has to be off before the clear and may
    // come back on only after it.
    const std::size_t clear = fakegl::positionOf("glClearBufferfv", 0);
    EXPECT_LT(fakegl::positionOf("glDisable", 0), clear);
    EXPECT_GT(fakegl::positionOf("glEnable", 0), clear);
    // Only the draw binding moved: the caller's read framebuffer was never touched.
    for (const double target : argumentColumn("glBindFramebufferEXT", 0)) {
        EXPECT_EQ(target, GL_DRAW_FRAMEBUFFER_EXT);
    }
}

// A multisampled object renders into its multisample framebuffer: that is what is cleared, and
// the next read resolves it into the attachment.
TEST_F(FakeGlTest, ClearOfAMultisampledObjectClearsWhatItRendersInto) {
    // The object needs both extensions: multisample storage to render into and the blit to resolve
    // it.
    fakegl::setExtensions([] {
        fakegl::Extensions extensions;
        extensions.framebufferBlit = true;
        extensions.framebufferMultisample = true;
        return extensions;
    }());
    FramebufferObject fbo("rgba=8t samples=4");
    ASSERT_TRUE(fbo.initialize(objectWidth, objectHeight));
    // Makes sure the samples were really granted, since the checks below compare with the
    // multisample framebuffer and count a resolve.
    ASSERT_TRUE(fbo.isMultisampled());
    fakegl::clearLog();
    EXPECT_TRUE(fbo.clearColorAttachment(0, floatValue));
    EXPECT_EQ(fakegl::argsOf("glBindFramebufferEXT", 0),
              fakegl::args(GL_DRAW_FRAMEBUFFER_EXT, fbo.multisampleFramebufferId));
    // Cleared between the two steps, so that the blit counted below is one made by the read and
    // not by the clear.
    fakegl::clearLog();
    unsigned char pixel[4] = {};
    EXPECT_TRUE(fbo.readColorAttachment(0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel));
    // One color and no depth make a single blit. It has to come before glReadPixels, or the read
    // would return the attachment as it was before the clear.
    EXPECT_EQ(fakegl::countOf("glBlitFramebufferEXT"), 1u);
    EXPECT_LT(fakegl::positionOf("glBlitFramebufferEXT", 0), fakegl::positionOf("glReadPixels", 0));
}

// Refusals: a null value and a GL without glClearBuffer say so on one line; no attachment and no
// build are refused silently, as the reads are. None makes a GL call.
TEST_F(FakeGlTest, ClearRefusalsMakeNoCall) {
    // Never initialized, which stands for the case of no build. The built object has one color, so
    // index 1 is just past its end and -1 just before its start.
    FramebufferObject unbuilt("rgba=8t");
    FramebufferObject fbo("rgba=8t");
    ASSERT_TRUE(fbo.initialize(objectWidth, objectHeight));
    fakegl::clearLog();
    // A typed pointer, because a bare nullptr would fit the float, int and unsigned overloads
    // equally well and would not compile.
    const GLfloat* noValue = nullptr;
    EXPECT_EQ(printedBy([&] {
                  EXPECT_FALSE(unbuilt.clearColorAttachment(0, floatValue));
                  EXPECT_FALSE(fbo.clearColorAttachment(1, floatValue));
                  EXPECT_FALSE(fbo.clearColorAttachment(-1, floatValue));
              }),
              "");
    EXPECT_EQ(printedBy([&] { EXPECT_FALSE(fbo.clearColorAttachment(0, noValue)); }),
              "ERROR: FramebufferObject::clearColorAttachment - no clear value given for color "
              "attachment 0\n");
    // glClearBuffer counts as supported unless a test switches it off, as here. This is done last,
    // so that the refusals above are not caused by the missing function.
    fakegl::setExtensions([] {
        fakegl::Extensions extensions;
        extensions.clearBuffer = false;
        return extensions;
    }());
    EXPECT_EQ(printedBy([&] { EXPECT_FALSE(fbo.clearColorAttachment(0, floatValue)); }),
              "ERROR: FramebufferObject::clearColorAttachment - glClearBuffer not supported "
              "(OpenGL 3.0)\n");
    // The log was last cleared before the first refusal, so this one check covers all five of
    // them.
    EXPECT_EQ(fakegl::calls().size(), 0u);
}

} // namespace
} // namespace fakegltest
