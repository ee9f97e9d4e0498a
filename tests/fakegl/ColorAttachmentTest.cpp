// Color attachments on the fake GL: the float-format fallback of texture attachments, color
// renderbuffers taken as configured, the draw-buffer limit, and the GL error check after each
// further texture attachment.
#include "FakeGlTest.h"

#include <set>

namespace fakegltest {
namespace {

const std::string unsupportedLine = "FramebufferObject ERROR: GL_FRAMEBUFFER_UNSUPPORTED_EXT\n";

// ---------------------------------------------------------------------------------------------
// Texture attachments: attachment 0 walks its class's list until the framebuffer is complete;
// every further attachment takes the format it settled on.

struct FallbackCase {
    const char* modeString;
    std::set<GLint> rejected;
    std::vector<GLenum> texImageFormats; // every glTexImage2D, attempts of attachment 0 first
    GLenum keptFormat;
    std::string printed;
};

std::ostream& operator<<(std::ostream& out, const FallbackCase& c) {
    return out << c.modeString << " rejecting " << c.rejected.size() << " formats";
}

class TextureFallback : public FakeGlTest, public testing::WithParamInterface<FallbackCase> {};

TEST_P(TextureFallback, TriesTheListOnOneTextureName) {
    const FallbackCase& c = GetParam();
    fakegl::script().rejectedFormats = c.rejected;
    FramebufferObject fbo(c.modeString);
    bool result = false;
    EXPECT_EQ(printedBy([&] { result = fbo.initialize(1024, 768); }), c.printed);
    EXPECT_TRUE(result);
    EXPECT_TRUE(fbo.initialized);

    EXPECT_EQ(argumentColumn("glTexImage2D", 2), c.texImageFormats);
    EXPECT_EQ(fbo.colorInternalFormat, c.keptFormat);

    // Every image has the attachment size and the class's upload format and type.
    for (const fakegl::Call& image : fakegl::callsNamed("glTexImage2D")) {
        EXPECT_EQ(image.args, fakegl::args(fbo.textureTarget, 0, image.args[2], 1024, 768, 0,
                                           fbo.colorFormat, fbo.colorType, 0));
    }

    // The attempts all attach texture 0's one name at GL_COLOR_ATTACHMENT0_EXT; each further
    // attachment gets its own name at its own point.
    const int count = fbo.colorAttachmentCount;
    const std::size_t attempts = c.texImageFormats.size() - static_cast<std::size_t>(count - 1);
    std::vector<Attachment> expected(attempts,
                                     {true, GL_COLOR_ATTACHMENT0_EXT, fbo.colorAttachmentIds[0]});
    for (int k = 1; k < count; ++k) {
        expected.push_back(
            {true, FramebufferObject::colorAttachmentEnum(k), fbo.colorAttachmentIds[k]});
    }
    EXPECT_EQ(attachmentsMade(), expected);
    EXPECT_EQ(fakegl::countOf("glGenTextures"), static_cast<std::size_t>(count));
}

INSTANTIATE_TEST_SUITE_P(
    FormatClasses, TextureFallback,
    testing::Values(
        // 8-bit classes: one attempt, even when it does not complete.
        FallbackCase{"rgb=8t", {}, {GL_RGB8}, GL_RGB8, ""},
        FallbackCase{"rgba=8t", {}, {GL_RGBA8}, GL_RGBA8, ""},
        FallbackCase{"rgba=8t", {GL_RGBA8}, {GL_RGBA8}, GL_RGBA8, unsupportedLine},
        // Float classes: the first accepted format is kept.
        FallbackCase{"rgba=16t", {}, {GL_RGBA16F_ARB}, GL_RGBA16F_ARB, ""},
        FallbackCase{"rgba=16t",
                     {GL_RGBA16F_ARB},
                     {GL_RGBA16F_ARB, GL_FLOAT_RGBA16_NV},
                     GL_FLOAT_RGBA16_NV,
                     ""},
        FallbackCase{"rgba=32t",
                     {GL_RGBA32F_ARB},
                     {GL_RGBA32F_ARB, GL_FLOAT_RGBA32_NV},
                     GL_FLOAT_RGBA32_NV,
                     ""},
        FallbackCase{
            "rgb=32t", {GL_RGB32F_ARB}, {GL_RGB32F_ARB, GL_FLOAT_RGB32_NV}, GL_FLOAT_RGB32_NV, ""},
        // Nothing completes: the list ends on its first format again, and one line is printed.
        FallbackCase{"rgba=16t",
                     {GL_RGBA16F_ARB, GL_FLOAT_RGBA16_NV},
                     {GL_RGBA16F_ARB, GL_FLOAT_RGBA16_NV, GL_RGBA16F_ARB},
                     GL_RGBA16F_ARB,
                     unsupportedLine},
        FallbackCase{"rgb=16t",
                     {GL_RGB16F_ARB, GL_FLOAT_RGB16_NV},
                     {GL_RGB16F_ARB, GL_FLOAT_RGB16_NV, GL_RGB16F_ARB},
                     GL_RGB16F_ARB,
                     unsupportedLine},
        // Further attachments take the settled format and try no other.
        FallbackCase{"rgba=4x16t",
                     {GL_RGBA16F_ARB},
                     {GL_RGBA16F_ARB, GL_FLOAT_RGBA16_NV, GL_FLOAT_RGBA16_NV, GL_FLOAT_RGBA16_NV,
                      GL_FLOAT_RGBA16_NV},
                     GL_FLOAT_RGBA16_NV,
                     ""},
        FallbackCase{"rgba=4x16t",
                     {GL_RGBA16F_ARB, GL_FLOAT_RGBA16_NV},
                     {GL_RGBA16F_ARB, GL_FLOAT_RGBA16_NV, GL_RGBA16F_ARB, GL_RGBA16F_ARB,
                      GL_RGBA16F_ARB, GL_RGBA16F_ARB},
                     GL_RGBA16F_ARB,
                     unsupportedLine},
        FallbackCase{"rgba=3x8t", {}, {GL_RGBA8, GL_RGBA8, GL_RGBA8}, GL_RGBA8, ""}));

// The one status line for the color stage reports the last check: an attachment 0 that falls back
// successfully leaves no line even though earlier checks were incomplete.
TEST_F(FakeGlTest, ColorStageReportsTheLastCheckOnly) {
    fakegl::script().statuses = {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT,
                                 GL_FRAMEBUFFER_COMPLETE_EXT,
                                 GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT};
    FramebufferObject fbo("rgba=2x32t");
    EXPECT_EQ(printedBy([&] { fbo.initialize(64, 64); }),
              "FramebufferObject ERROR: GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT\n");
    EXPECT_EQ(fakegl::countOf("glCheckFramebufferStatusEXT"), 3u);
    EXPECT_EQ(fbo.colorInternalFormat, static_cast<GLenum>(GL_FLOAT_RGBA32_NV));
    EXPECT_EQ(FramebufferObject::lastFramebufferStatus,
              static_cast<GLenum>(GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT));
}

// ---------------------------------------------------------------------------------------------
// Renderbuffer attachments: the configured format, no list, one status check at the end.

struct RenderbufferCase {
    const char* modeString;
    std::set<GLint> rejected;
    GLenum storageFormat;
    int count;
    std::string printed;
};

std::ostream& operator<<(std::ostream& out, const RenderbufferCase& c) {
    return out << c.modeString;
}

class ColorRenderbuffers : public FakeGlTest,
                           public testing::WithParamInterface<RenderbufferCase> {};

TEST_P(ColorRenderbuffers, UseTheConfiguredFormat) {
    const RenderbufferCase& c = GetParam();
    fakegl::script().rejectedFormats = c.rejected;
    FramebufferObject fbo(c.modeString);
    EXPECT_EQ(printedBy([&] { EXPECT_TRUE(fbo.initialize(320, 240)); }), c.printed);

    std::vector<fakegl::Call> storages = fakegl::callsNamed("glRenderbufferStorageEXT");
    ASSERT_EQ(storages.size(), static_cast<std::size_t>(c.count));
    std::vector<Attachment> expected;
    for (int k = 0; k < c.count; ++k) {
        EXPECT_EQ(storages[k].args, fakegl::args(GL_RENDERBUFFER_EXT, c.storageFormat, 320, 240));
        expected.push_back(
            {false, FramebufferObject::colorAttachmentEnum(k), fbo.colorAttachmentIds[k]});
    }
    EXPECT_EQ(attachmentsMade(), expected);
    EXPECT_EQ(fbo.colorInternalFormat, c.storageFormat);
    EXPECT_EQ(fakegl::countOf("glCheckFramebufferStatusEXT"), 1u);
    EXPECT_EQ(fakegl::countOf("glTexImage2D"), 0u);
    EXPECT_EQ(fakegl::countOf("glGetError"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ColorRenderbuffers,
    testing::Values(
        RenderbufferCase{"rgb=8", {}, GL_RGB, 1, ""},
        RenderbufferCase{"rgba=4x32", {}, GL_RGBA32F_ARB, 4, ""},
        RenderbufferCase{"rgba=16", {GL_RGBA16F_ARB}, GL_RGBA16F_ARB, 1, unsupportedLine},
        RenderbufferCase{"rgba=3x16", {GL_RGBA16F_ARB}, GL_RGBA16F_ARB, 3, unsupportedLine}));

// ---------------------------------------------------------------------------------------------
// The draw-buffer limit lowers the count, once, with a warning that names the limit.

struct DrawBufferCase {
    const char* modeString;
    GLint maxDrawBuffers;
    int count;
    std::string printed;
};

std::ostream& operator<<(std::ostream& out, const DrawBufferCase& c) {
    return out << c.modeString << " with " << c.maxDrawBuffers << " draw buffers";
}

std::string drawBufferWarning(int limit) {
    return "WARNING: FramebufferObject::initialize - this machine only supports up to " +
           std::to_string(limit) + " draw buffers. Reset number of color attachments!\n";
}

class DrawBufferLimit : public FakeGlTest, public testing::WithParamInterface<DrawBufferCase> {};

TEST_P(DrawBufferLimit, LowersTheCount) {
    const DrawBufferCase& c = GetParam();
    fakegl::script().maxDrawBuffers = c.maxDrawBuffers;
    FramebufferObject fbo(c.modeString);
    EXPECT_EQ(printedBy([&] { fbo.initialize(256, 256); }), c.printed);
    EXPECT_EQ(fbo.maxDrawBuffers, c.maxDrawBuffers);
    EXPECT_EQ(fbo.colorAttachmentCount, c.count);

    std::vector<GLenum> points;
    for (const Attachment& a : attachmentsMade()) {
        points.push_back(a.point);
    }
    std::vector<GLenum> expected;
    for (int k = 0; k < c.count; ++k) {
        expected.push_back(GL_COLOR_ATTACHMENT0_EXT + static_cast<GLenum>(k));
    }
    EXPECT_EQ(points, expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, DrawBufferLimit,
                         testing::Values(DrawBufferCase{"rgba=4x8t", 2, 2, drawBufferWarning(2)},
                                         DrawBufferCase{"rgba=4x8", 2, 2, drawBufferWarning(2)},
                                         DrawBufferCase{"rgba=16x8t", 8, 8, drawBufferWarning(8)},
                                         DrawBufferCase{"rgba=4x8t", 4, 4, ""},
                                         DrawBufferCase{"rgba=8t", 1, 1, ""},
                                         // A GL without the query, or one that fails it,
                                         // answers 0: the figure is printed, but attachment 0
                                         // is still made and counted.
                                         DrawBufferCase{"rgba=4x8t", 0, 1, drawBufferWarning(0)},
                                         DrawBufferCase{"rgba=8t", 0, 1, drawBufferWarning(0)},
                                         DrawBufferCase{"rgba=8", 0, 1, drawBufferWarning(0)},
                                         DrawBufferCase{"rgba=3x8", -1, 1,
                                                        drawBufferWarning(-1)}));

// The lowered count is part of the configuration: a string without a count keeps it, one with
// a count asks again and is lowered again.
TEST_F(FakeGlTest, LoweredCountCarriesOverReinitialize) {
    fakegl::script().maxDrawBuffers = 2;
    FramebufferObject fbo("rgba=4x8t");
    printedBy([&] { fbo.initialize(256, 256); });

    EXPECT_EQ(printedBy([&] { fbo.reinitialize(256, 256, "rgba=16t"); }), "");
    EXPECT_EQ(fbo.colorAttachmentCount, 2);
    EXPECT_EQ(printedBy([&] { fbo.reinitialize(256, 256, "rgba=4x8t"); }), drawBufferWarning(2));
    EXPECT_EQ(fbo.colorAttachmentCount, 2);
}

// ---------------------------------------------------------------------------------------------
// A pending GL error is checked after each further texture attachment.

struct ErrorCase {
    const char* modeString;
    std::deque<GLenum> errors;
    std::size_t errorChecks;
    std::string printed;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
    return out << c.modeString;
}

class ErrorAfterAttachment : public FakeGlTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorAfterAttachment, PrintsTheGluText) {
    const ErrorCase& c = GetParam();
    fakegl::script().errors = c.errors;
    FramebufferObject fbo(c.modeString);
    EXPECT_EQ(printedBy([&] { EXPECT_TRUE(fbo.initialize(128, 128)); }), c.printed);
    EXPECT_EQ(fakegl::countOf("glGetError"), c.errorChecks);
    EXPECT_TRUE(fbo.initialized);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorAfterAttachment,
    testing::Values(ErrorCase{"rgba=3x8t",
                              {GL_INVALID_OPERATION},
                              2,
                              "OpenGL ERROR after FBO initialization: invalid operation\n"},
                    ErrorCase{"rgba=3x8t",
                              {GL_NO_ERROR, GL_OUT_OF_MEMORY},
                              2,
                              "OpenGL ERROR after FBO initialization: out of memory\n"},
                    ErrorCase{"rgba=2x16t",
                              {GL_INVALID_ENUM},
                              1,
                              "OpenGL ERROR after FBO initialization: invalid enumerant\n"},
                    // Attachment 0 is not followed by a check, nor are renderbuffers.
                    ErrorCase{"rgba=8t", {GL_INVALID_OPERATION}, 0, ""},
                    ErrorCase{"rgba=3x8", {GL_INVALID_OPERATION}, 0, ""}));

} // namespace
} // namespace fakegltest
