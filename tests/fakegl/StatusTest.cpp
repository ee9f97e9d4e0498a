// The two lookup operations: the console line for each framebuffer status, and the attachment
// point for each color attachment index.
#include "FakeGlTest.h"

#include <climits>

namespace fakegltest {
namespace {

// One row of the lookup table: a value placed in the stored status, and the exact text, newline
// included, that must be printed for it.
struct StatusCase {
    GLenum status;
    const char* line;
};

// GoogleTest shows the parameter through this operator when a case fails; hex matches the way GL
// headers write these values.
std::ostream& operator<<(std::ostream& out, const StatusCase& c) {
    return out << "0x" << std::hex << c.status;
}

// The status is a static member, so it outlives each test. The teardown sets it back to 0, the
// value that stands for no check yet, so a row's value does not leak into a later test.
class StatusLine : public FakeGlTest, public testing::WithParamInterface<StatusCase> {
  protected:
    void TearDown() override { FramebufferObject::lastFramebufferStatus = 0; }
};

// The status is written straight into the static member, so no object or build is needed to reach
// any row, including values a build would not normally store.
TEST_P(StatusLine, NamesTheStatus) {
    FramebufferObject::lastFramebufferStatus = GetParam().status;
    EXPECT_EQ(printedBy(FramebufferObject::printFramebufferStatus), GetParam().line);
    // Printing works from the stored value alone; asking the GL again would log a call here.
    EXPECT_EQ(fakegl::calls().size(), 0u);
}

// The lookup goes by value, not by success: even the complete status gets an ERROR line. The two
// near misses sit beside named values: 0x8CD8 lies between 0x8CD7 and 0x8CD9, and 0x8CDE is one
// past GL_FRAMEBUFFER_UNSUPPORTED_EXT (0x8CDD), so a range check in place of exact matches would
// fail.
INSTANTIATE_TEST_SUITE_P(
    Statuses, StatusLine,
    testing::Values(
        StatusCase{GL_FRAMEBUFFER_BINDING_EXT,
                   "FramebufferObject ERROR: GL_FRAMEBUFFER_BINDING_EXT\n"},
        StatusCase{GL_FRAMEBUFFER_COMPLETE_EXT,
                   "FramebufferObject ERROR: GL_FRAMEBUFFER_COMPLETE_EXT\n"},
        StatusCase{GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT,
                   "FramebufferObject ERROR: GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT\n"},
        StatusCase{GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT,
                   "FramebufferObject ERROR: GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT\n"},
        StatusCase{GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT,
                   "FramebufferObject ERROR: GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT\n"},
        StatusCase{GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT,
                   "FramebufferObject ERROR: GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT\n"},
        StatusCase{GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT,
                   "FramebufferObject ERROR: GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT\n"},
        StatusCase{GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT,
                   "FramebufferObject ERROR: GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT\n"},
        StatusCase{GL_FRAMEBUFFER_UNSUPPORTED_EXT,
                   "FramebufferObject ERROR: GL_FRAMEBUFFER_UNSUPPORTED_EXT\n"},
        // 0 (no check yet), the gap between the named values, and values far from them.
        StatusCase{0, "FramebufferObject ERROR: unidentified error!\n"},
        StatusCase{0x8CD8, "FramebufferObject ERROR: unidentified error!\n"},
        StatusCase{0x8CDE, "FramebufferObject ERROR: unidentified error!\n"},
        StatusCase{GL_INVALID_ENUM, "FramebufferObject ERROR: unidentified error!\n"},
        StatusCase{0xFFFFFFFFu, "FramebufferObject ERROR: unidentified error!\n"}));

// Every status check of a build is stored, the incomplete attempts of the fallback included.
TEST_F(FakeGlTest, LastStatusIsTheLatestCheck) {
    // Three different failures, one per attempt, so the stored value shows which check wrote it
    // last.
    fakegl::script().statuses = {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT,
                                 GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT,
                                 GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT};
    FramebufferObject fbo("rgba=32t");
    // The whole output is compared, so the first two failed attempts must print nothing; only the
    // final status gets a line.
    EXPECT_EQ(printedBy([&] { fbo.initialize(16, 16); }),
              "FramebufferObject ERROR: GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT\n");
    EXPECT_EQ(FramebufferObject::lastFramebufferStatus,
              static_cast<GLenum>(GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT));
    // This test runs on the plain fixture, without StatusLine's teardown, so it resets the shared
    // status itself.
    FramebufferObject::lastFramebufferStatus = 0;
}

// ---------------------------------------------------------------------------------------------
// Attachment points.

constexpr GLenum colorAttachmentPoints[16] = {
    GL_COLOR_ATTACHMENT0_EXT,  GL_COLOR_ATTACHMENT1_EXT,  GL_COLOR_ATTACHMENT2_EXT,
    GL_COLOR_ATTACHMENT3_EXT,  GL_COLOR_ATTACHMENT4_EXT,  GL_COLOR_ATTACHMENT5_EXT,
    GL_COLOR_ATTACHMENT6_EXT,  GL_COLOR_ATTACHMENT7_EXT,  GL_COLOR_ATTACHMENT8_EXT,
    GL_COLOR_ATTACHMENT9_EXT,  GL_COLOR_ATTACHMENT10_EXT, GL_COLOR_ATTACHMENT11_EXT,
    GL_COLOR_ATTACHMENT12_EXT, GL_COLOR_ATTACHMENT13_EXT, GL_COLOR_ATTACHMENT14_EXT,
    GL_COLOR_ATTACHMENT15_EXT};

TEST(ColorAttachmentEnum, GivesThePointOfEachIndex) {
    for (int index = 0; index < 16; ++index) {
        EXPECT_EQ(FramebufferObject::colorAttachmentEnum(index), colorAttachmentPoints[index])
            << index;
    }
}

// An index outside 0 to 15 gives the same result as index 0, so callers cannot detect it from the
// return value. Masking to four bits would pass for 16 and -16, but turn 17 into point 1 and -1
// into point 15; the INT limits cover the extremes.
TEST(ColorAttachmentEnum, GivesAttachmentZeroOutOfRange) {
    for (int index : {-1, -16, 16, 17, 1000, INT_MIN, INT_MAX}) {
        EXPECT_EQ(FramebufferObject::colorAttachmentEnum(index),
                  static_cast<GLenum>(GL_COLOR_ATTACHMENT0_EXT))
            << index;
    }
}

} // namespace
} // namespace fakegltest
