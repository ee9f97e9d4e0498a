// Reads that do not wait, on the fake GL, whose buffers read back as their name's low byte (so
// a finish shows which pool buffer it copied) and whose fences answer glClientWaitSync as the
// script says: the calls of a start and a finish in each kind of context, the pool reused by
// size, pending and failed waits, handles of other objects, dropped handles, the reads ended by
// reinitialize and the destructor, and the synchronous fallback without pixel buffer objects or
// fences, said once.
#include "FakeGlTest.h"

#include <optional>

namespace fakegltest {
namespace {

using ReadState = FramebufferObject::ReadState;
using PendingRead = FramebufferObject::PendingRead;

constexpr int objectWidth = 8;
constexpr int objectHeight = 4;
constexpr GLuint callerPackBuffer = 77;

// The kinds of context that read without waiting: compatibility with both extensions, core
// from 3.2 (where the extension flag may be missing: fences are core).
struct AsyncContext {
    const char* what;
    bool core;
    const char* genBuffers;
    const char* bufferData;
    const char* getBufferSubData;
    const char* deleteBuffers;
};

std::ostream& operator<<(std::ostream& out, const AsyncContext& c) {
    return out << c.what;
}

const AsyncContext compatibility = {"compatibility",         false,
                                    "glGenBuffersARB",       "glBufferDataARB",
                                    "glGetBufferSubDataARB", "glDeleteBuffersARB"};
const AsyncContext core = {
    "core", true, "glGenBuffers", "glBufferData", "glGetBufferSubData", "glDeleteBuffers"};

void useContext(const AsyncContext& context) {
    fakegl::Extensions extensions;
    extensions.framebufferBlit = true;
    extensions.pixelBufferObject = !context.core;
    extensions.sync = !context.core;
    fakegl::setExtensions(extensions);
    if (context.core) {
        fakegl::script().version = "4.5 (Core Profile) Mesa";
        fakegl::script().profileMask = GL_CONTEXT_CORE_PROFILE_BIT;
    }
}

class AsyncRead : public FakeGlTest, public testing::WithParamInterface<AsyncContext> {
  protected:
    void SetUp() override {
        FakeGlTest::SetUp();
        useContext(GetParam());
        ASSERT_TRUE(fbo.initialize(objectWidth, objectHeight));
        bindPackBuffer(callerPackBuffer);
        fakegl::clearLog();
    }
    void bindPackBuffer(GLuint name) {
        if (GetParam().core) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, name);
        } else {
            glBindBufferARB(GL_PIXEL_PACK_BUFFER, name);
        }
    }
    PendingRead start(int width = 2, int height = 3) {
        return fbo.startReadColorAttachment(1, 1, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
    }
    std::string printed(const std::function<void()>& action) { return printedBy(action); }

    FramebufferObject fbo{"rgba=2x8t depth=24t"};
    unsigned char pixels[objectWidth * objectHeight * 4] = {};
};

TEST_P(AsyncRead, StartReadsIntoAPoolBufferPlacesAFenceAndFlushes) {
    const AsyncContext& c = GetParam();
    PendingRead read;
    EXPECT_EQ(printed([&] { read = start(); }), "");
    ASSERT_TRUE(read.holdsRead());

    ASSERT_EQ(fakegl::countOf(c.genBuffers), 1u);
    const GLuint buffer = static_cast<GLuint>(fakegl::argsOf(c.genBuffers, 0)[1]);
    EXPECT_EQ(fakegl::argsOf(c.bufferData, 0),
              fakegl::args(GL_PIXEL_PACK_BUFFER, 2 * 3 * 4, 0, GL_STREAM_READ));
    // Into the buffer at offset 0, then the fence, then the flush that submits both.
    EXPECT_EQ(fakegl::argsOf("glReadPixels", 0),
              fakegl::args(1, 0, 2, 3, GL_RGBA, GL_UNSIGNED_BYTE, 0));
    const std::size_t readAt = fakegl::positionOf("glReadPixels", 0);
    EXPECT_LT(readAt, fakegl::positionOf("glFenceSync", 0));
    EXPECT_EQ(fakegl::argsOf("glFenceSync", 0)[0], GL_SYNC_GPU_COMMANDS_COMPLETE);
    EXPECT_LT(fakegl::positionOf("glFenceSync", 0), fakegl::positionOf("glFlush", 0));
    const std::vector<fakegl::Call> binds =
        fakegl::callsNamed(c.core ? "glBindBuffer" : "glBindBufferARB");
    bool boundForTheRead = false;
    for (const fakegl::Call& bind : binds) {
        boundForTheRead = boundForTheRead || bind.args[1] == buffer;
    }
    EXPECT_TRUE(boundForTheRead);
    EXPECT_EQ(fakegl::packBuffer(), callerPackBuffer);
    EXPECT_EQ(fakegl::liveFences(), 1u);

    fakegl::clearLog();
    EXPECT_EQ(fbo.finishRead(read, pixels, 5000), ReadState::done);
    EXPECT_FALSE(read.holdsRead());
    EXPECT_EQ(fakegl::argsOf("glClientWaitSync", 0)[2], 5000.0);
    EXPECT_EQ(fakegl::argsOf(c.getBufferSubData, 0), fakegl::args(GL_PIXEL_PACK_BUFFER, 0, 24));
    EXPECT_EQ(pixels[0], buffer & 0xFF);
    EXPECT_EQ(pixels[23], buffer & 0xFF);
    EXPECT_EQ(pixels[24], 0) << "copied past the region";
    EXPECT_EQ(fakegl::packBuffer(), callerPackBuffer);
    EXPECT_EQ(fakegl::liveFences(), 0u);
    EXPECT_EQ(fakegl::countOf("glReadPixels"), 0u);
}

// A buffer in flight is never handed to another read; a finished one is, at its size; a free
// one of another size is resized rather than a new one made.
TEST_P(AsyncRead, PoolReusesFreeBuffersBySize) {
    const AsyncContext& c = GetParam();
    PendingRead first = start();
    PendingRead second = start();
    ASSERT_EQ(fakegl::countOf(c.genBuffers), 2u);
    const GLuint firstBuffer = static_cast<GLuint>(fakegl::argsOf(c.genBuffers, 0)[1]);
    const GLuint secondBuffer = static_cast<GLuint>(fakegl::argsOf(c.genBuffers, 1)[1]);
    EXPECT_NE(firstBuffer, secondBuffer);

    // Finished out of order, each copies its own buffer.
    EXPECT_EQ(fbo.finishRead(second, pixels), ReadState::done);
    EXPECT_EQ(pixels[0], secondBuffer & 0xFF);
    EXPECT_EQ(fbo.finishRead(first, pixels), ReadState::done);
    EXPECT_EQ(pixels[0], firstBuffer & 0xFF);

    fakegl::clearLog();
    PendingRead same = start();
    EXPECT_EQ(fakegl::countOf(c.genBuffers), 0u);
    EXPECT_EQ(fakegl::countOf(c.bufferData), 0u);
    PendingRead larger = start(4, 4);
    EXPECT_EQ(fakegl::countOf(c.genBuffers), 0u);
    ASSERT_EQ(fakegl::countOf(c.bufferData), 1u);
    EXPECT_EQ(fakegl::argsOf(c.bufferData, 0)[1], 4 * 4 * 4);
    PendingRead third = start();
    EXPECT_EQ(fakegl::countOf(c.genBuffers), 1u);
    EXPECT_EQ(fakegl::liveBuffers(), 3u);
}

TEST_P(AsyncRead, PendingUntilTheFenceSignalsThenDone) {
    PendingRead read = start();
    fakegl::script().waitResults = {GL_TIMEOUT_EXPIRED, GL_TIMEOUT_EXPIRED, GL_CONDITION_SATISFIED};
    EXPECT_EQ(fbo.finishRead(read, pixels), ReadState::pending);
    EXPECT_TRUE(read.holdsRead());
    EXPECT_EQ(fbo.finishRead(read, pixels, 1000000), ReadState::pending);
    EXPECT_EQ(fakegl::argsOf("glClientWaitSync", 0)[2], 0.0);
    EXPECT_EQ(fakegl::argsOf("glClientWaitSync", 1)[2], 1000000.0);
    EXPECT_EQ(pixels[0], 0) << "a pending read copied";
    EXPECT_EQ(fbo.finishRead(read, pixels), ReadState::done);
    EXPECT_NE(pixels[0], 0);
    EXPECT_EQ(fakegl::liveFences(), 0u);
}

TEST_P(AsyncRead, FailedWaitEndsTheReadWithALine) {
    PendingRead read = start();
    fakegl::script().waitResults = {GL_WAIT_FAILED};
    EXPECT_EQ(printed([&] { EXPECT_EQ(fbo.finishRead(read, pixels), ReadState::failed); }),
              "ERROR: FramebufferObject::finishRead - waiting for the read failed\n");
    EXPECT_FALSE(read.holdsRead());
    EXPECT_EQ(fakegl::liveFences(), 0u);
    EXPECT_EQ(pixels[0], 0);
}

// A handle finishes only through the object that started it; a null destination keeps the read.
TEST_P(AsyncRead, HandlesOfOtherObjectsAndNoMemoryFail) {
    FramebufferObject other("rgba=8t");
    ASSERT_TRUE(other.initialize(objectWidth, objectHeight));
    PendingRead read = start();
    PendingRead none;
    EXPECT_EQ(printed([&] { EXPECT_EQ(other.finishRead(read, pixels), ReadState::failed); }),
              "ERROR: FramebufferObject::finishRead - the read was started by another object\n");
    EXPECT_EQ(printed([&] { EXPECT_EQ(fbo.finishRead(read, nullptr), ReadState::failed); }),
              "ERROR: FramebufferObject::finishRead - no memory to copy the pixels into\n");
    EXPECT_EQ(printed([&] { EXPECT_EQ(fbo.finishRead(none, pixels), ReadState::failed); }),
              "ERROR: FramebufferObject::finishRead - the handle holds no read (finished "
              "already, moved from, or its start was refused)\n");
    EXPECT_TRUE(read.holdsRead());
    EXPECT_EQ(fbo.finishRead(read, pixels), ReadState::done);
    EXPECT_EQ(printed([&] { EXPECT_EQ(fbo.finishRead(read, pixels), ReadState::failed); }),
              "ERROR: FramebufferObject::finishRead - the handle holds no read (finished "
              "already, moved from, or its start was refused)\n");
}

// A dropped handle makes no GL call; its fence goes with the object's next call, its buffer
// back to the pool at once. A moved handle carries its read.
TEST_P(AsyncRead, DroppedHandlesEndTheirReads) {
    const AsyncContext& c = GetParam();
    PendingRead kept;
    {
        PendingRead dropped = start();
        kept = start();
        fakegl::clearLog();
    }
    EXPECT_EQ(fakegl::calls().size(), 0u);
    EXPECT_EQ(fakegl::liveFences(), 2u);
    PendingRead moved = std::move(kept);
    EXPECT_FALSE(kept.holdsRead());
    PendingRead again = start();
    EXPECT_EQ(fakegl::countOf("glDeleteSync"), 1u);
    EXPECT_EQ(fakegl::countOf(c.genBuffers), 0u) << "the dropped read's buffer was not reused";
    EXPECT_EQ(fakegl::liveFences(), 2u);
    EXPECT_EQ(fbo.finishRead(moved, pixels), ReadState::done);
    // Assigning over a handle ends the read it held.
    moved = start();
    moved = std::move(again);
    fakegl::clearLog();
    // The finish deletes the fence of the read assigned over, and its own.
    EXPECT_EQ(fbo.finishRead(moved, pixels), ReadState::done);
    EXPECT_EQ(fakegl::countOf("glDeleteSync"), 2u);
    EXPECT_EQ(fakegl::liveFences(), 0u);
}

// reinitialize ends what is pending and gives back the pool; the destructor likewise. The
// handles then finish as failed, saying why, and copy nothing.
TEST_P(AsyncRead, ReinitializeAndTheDestructorEndPendingReads) {
    const AsyncContext& c = GetParam();
    PendingRead read = start();
    PendingRead depth = fbo.startReadDepthAttachment(0, 0, 1, 1, GL_FLOAT);
    ASSERT_TRUE(depth.holdsRead());
    EXPECT_EQ(fakegl::liveFences(), 2u);
    EXPECT_TRUE(fbo.reinitialize(objectWidth, objectHeight, "rgba=2x8t depth=24t"));
    EXPECT_EQ(fakegl::liveFences(), 0u);
    EXPECT_EQ(fakegl::liveBuffers(), 0u);
    EXPECT_EQ(fakegl::countOf(c.deleteBuffers), 2u);
    EXPECT_EQ(printed([&] { EXPECT_EQ(fbo.finishRead(read, pixels), ReadState::failed); }),
              "ERROR: FramebufferObject::finishRead - the read was ended by reinitialize before "
              "it was finished\n");
    EXPECT_FALSE(read.holdsRead());
    EXPECT_EQ(pixels[0], 0);

    FramebufferObject other("rgba=8t");
    {
        FramebufferObject doomed("rgba=8t");
        ASSERT_TRUE(doomed.initialize(objectWidth, objectHeight));
        read = doomed.startReadColorAttachment(0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT);
        ASSERT_TRUE(read.holdsRead());
        EXPECT_EQ(fakegl::liveFences(), 1u);
    }
    EXPECT_EQ(fakegl::liveFences(), 0u);
    EXPECT_EQ(fakegl::liveBuffers(), 0u);
    EXPECT_EQ(printed([&] { EXPECT_EQ(other.finishRead(read, pixels), ReadState::failed); }),
              "ERROR: FramebufferObject::finishRead - the object that started the read is gone, "
              "and the read with it\n");
    EXPECT_FALSE(read.holdsRead());
}

// A resize to another size ends what is pending, as a rebuild does; one to the same size, or
// one refused, changes nothing and ends nothing.
TEST_P(AsyncRead, ResizeToAnotherSizeEndsPendingReads) {
    PendingRead kept = start();
    EXPECT_TRUE(fbo.resize(objectWidth, objectHeight));
    quorlith::StdoutCapture refusal;
    EXPECT_FALSE(fbo.resize(0, objectHeight));
    refusal.finish();
    EXPECT_EQ(fakegl::liveFences(), 1u);
    EXPECT_EQ(fbo.finishRead(kept, pixels), ReadState::done);

    PendingRead ended = start();
    EXPECT_TRUE(fbo.resize(objectWidth * 2, objectHeight));
    EXPECT_EQ(fakegl::liveFences(), 0u);
    EXPECT_EQ(fakegl::liveBuffers(), 0u);
    EXPECT_EQ(printed([&] { EXPECT_EQ(fbo.finishRead(ended, pixels), ReadState::failed); }),
              "ERROR: FramebufferObject::finishRead - the read was ended by resize before it "
              "was finished\n");
}

// reset starts the object again from a string: what it read is ended with what it owned.
TEST_P(AsyncRead, ResetEndsPendingReads) {
    PendingRead read = start();
    fbo.reset("rgba=8t");
    EXPECT_EQ(fakegl::liveFences(), 0u);
    EXPECT_EQ(fakegl::liveBuffers(), 0u);
    EXPECT_EQ(printed([&] { EXPECT_EQ(fbo.finishRead(read, pixels), ReadState::failed); }),
              "ERROR: FramebufferObject::finishRead - the read was ended by reset before it was "
              "finished\n");
    EXPECT_EQ(pixels[0], 0);
}

// Destroyed while another context is current, the object deletes nothing (its names are not
// that context's) and prints the ownership line only.
TEST_P(AsyncRead, DestructorInAnotherContextDeletesNothing) {
    std::optional<FramebufferObject> object("rgba=8t");
    ASSERT_TRUE(object->initialize(objectWidth, objectHeight));
    PendingRead read = object->startReadColorAttachment(0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    ASSERT_TRUE(read.holdsRead());
    fakegl::script().glxContext = 2;
    fakegl::clearLog();
    EXPECT_EQ(printed([&] { object.reset(); }),
              "ERROR: FramebufferObject::~FramebufferObject - called outside the OpenGL context "
              "the object was built in; such calls do nothing\n");
    EXPECT_EQ(fakegl::calls().size(), 0u);
    EXPECT_EQ(fakegl::liveFences(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Contexts, AsyncRead, testing::Values(compatibility, core),
                         [](const testing::TestParamInfo<AsyncContext>& info) {
                             return std::string(info.param.what);
                         });

// ---------------------------------------------------------------------------------------------
// Without pixel buffer objects or fences

struct MissingCase {
    const char* what;
    bool pixelBufferObject;
    bool sync;
    const char* version;
    GLint contextFlags;
    bool version32;
};

std::ostream& operator<<(std::ostream& out, const MissingCase& c) {
    return out << c.what;
}

class SynchronousFallback : public FakeGlTest, public testing::WithParamInterface<MissingCase> {};

TEST_P(SynchronousFallback, StartReadsAtOnceAndTheFirstFinishIsDone) {
    const MissingCase& c = GetParam();
    fakegl::Extensions extensions;
    extensions.pixelBufferObject = c.pixelBufferObject;
    extensions.sync = c.sync;
    extensions.version32 = c.version32;
    fakegl::setExtensions(extensions);
    fakegl::script().version = c.version;
    fakegl::script().contextFlags = c.contextFlags;
    FramebufferObject fbo("rgba=8t depth=24t");
    ASSERT_TRUE(fbo.initialize(objectWidth, objectHeight));
    fakegl::clearLog();

    PendingRead first;
    PendingRead second;
    const std::string printed = printedBy([&] {
        first = fbo.startReadColorAttachment(0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE);
        second = fbo.startReadDepthAttachment(0, 0, 2, 2, GL_FLOAT);
    });
    EXPECT_EQ(printed, "WARNING: FramebufferObject::startReadColorAttachment - "
                       "GL_ARB_pixel_buffer_object or GL_ARB_sync not supported: reads are made "
                       "at their start\n");
    ASSERT_TRUE(first.holdsRead());
    ASSERT_TRUE(second.holdsRead());
    // Read into client memory at the start, no buffer or fence made.
    EXPECT_EQ(fakegl::countOf("glReadPixels"), 2u);
    EXPECT_EQ(fakegl::argsOf("glReadPixels", 0)[6], 1.0);
    EXPECT_EQ(fakegl::countOf("glFenceSync"), 0u);
    EXPECT_EQ(fakegl::countOf("glGenBuffersARB") + fakegl::countOf("glGenBuffers"), 0u);
    fakegl::clearLog();
    unsigned char pixels[64] = {};
    EXPECT_EQ(fbo.finishRead(second, pixels), FramebufferObject::ReadState::done);
    EXPECT_EQ(fbo.finishRead(first, pixels), FramebufferObject::ReadState::done);
    EXPECT_EQ(fakegl::calls().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, SynchronousFallback,
    testing::Values(MissingCase{"compatibility_without_either", false, false, "2.1 Mesa", 0, true},
                    MissingCase{"compatibility_without_sync", true, false, "2.1 Mesa", 0, true},
                    MissingCase{"compatibility_without_pbo", false, true, "2.1 Mesa", 0, true},
                    MissingCase{"forward_compatible_3_1_without_sync", true, false, "3.1 Mesa",
                                GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT, false}),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.what); });

} // namespace
} // namespace fakegltest
