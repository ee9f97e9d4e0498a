// Rebuilding and destroying on Mesa: reinitialize cycling one object through the viewer's modes
// as the space key does, and the destructor, must leave no framebuffer, texture, renderbuffer or
// program of the object alive.
#include "RealGlQueries.h"
#include "RealGlTest.h"
#include "StdoutCapture.h"
#include <quorlith/FramebufferObject.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace realgl {
namespace {

// The GL names an object holds at one moment, with the kind of each attachment.
struct HeldNames {
    GLuint framebuffer = 0;
    std::vector<GLuint> colors;
    bool colorsAreTextures = false;
    bool hasDepth = false;
    GLuint depthStencil = 0;
    bool depthIsTexture = false;
    GLuint program = 0;

    std::vector<GLuint> attachments() const {
        std::vector<GLuint> names = colors;
        if (hasDepth) {
            names.push_back(depthStencil);
        }
        return names;
    }
};

HeldNames namesHeldBy(const FramebufferObject& object) {
    HeldNames names;
    names.framebuffer = object.framebufferId;
    if (object.hasColor) {
        names.colors.assign(object.colorAttachmentIds,
                            object.colorAttachmentIds + object.colorAttachmentCount);
        names.colorsAreTextures = object.colorIsTexture;
    }
    names.hasDepth = object.hasDepth;
    names.depthStencil = object.depthStencilId;
    names.depthIsTexture = object.depthIsTexture;
    names.program = object.passThroughProgramId;
    return names;
}

bool isLiveObject(GLuint name) {
    return glIsTexture(name) || glIsRenderbufferEXT(name) || glIsFramebufferEXT(name);
}

void expectAlive(const HeldNames& names) {
    EXPECT_TRUE(glIsFramebufferEXT(names.framebuffer));
    for (const GLuint color : names.colors) {
        EXPECT_TRUE(names.colorsAreTextures ? glIsTexture(color) : glIsRenderbufferEXT(color))
            << "color attachment " << color;
    }
    if (names.hasDepth) {
        EXPECT_TRUE(names.depthIsTexture ? glIsTexture(names.depthStencil)
                                         : glIsRenderbufferEXT(names.depthStencil));
    }
    EXPECT_TRUE(glIsProgramARB(names.program));
}

// Names in `reused` may have been handed out again by the driver since they were deleted; Mesa
// does not reuse names, so on it every old name is checked.
void expectGone(const HeldNames& old, const std::vector<GLuint>& reused) {
    const auto wasReused = [&](GLuint name) {
        return std::find(reused.begin(), reused.end(), name) != reused.end();
    };
    EXPECT_FALSE(glIsFramebufferEXT(old.framebuffer)) << "framebuffer " << old.framebuffer;
    for (const GLuint name : old.attachments()) {
        if (!wasReused(name)) {
            EXPECT_FALSE(isLiveObject(name)) << "attachment " << name;
        }
    }
}

using ReinitializeCycleTest = RealGlTest;

// reset() ends the object's GL life in its own context, pass-through program included, and the
// object then builds as a new one would; the kind of context is the one the tool is told.
TEST_F(ReinitializeCycleTest, ResetFreesEveryNameAndBuildsAsANewObject) {
    EXPECT_EQ(FramebufferObject::currentContextKind(), quorlith::ContextKind::compatibility);
    FramebufferObject object("rgba=4x16t depth=24t stencil=t");
    ASSERT_TRUE(object.initialize(attachmentWidth, attachmentHeight));
    const HeldNames old = namesHeldBy(object);
    expectAlive(old);

    quorlith::StdoutCapture capture;
    object.reset("rgb=8 depth=16");
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    expectGone(old, {});
    EXPECT_FALSE(glIsProgramARB(old.program));
    EXPECT_FALSE(object.initialized);
    EXPECT_FALSE(object.passThroughProgramCreated);
    EXPECT_EQ(object.width(), 512u);
    EXPECT_EQ(object.colorAttachmentCount, 1);

    ASSERT_TRUE(object.initialize(64, 64));
    EXPECT_TRUE(object.isComplete());
    GLint format = 0;
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, object.depthStencilId);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_INTERNAL_FORMAT_EXT,
                                    &format);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    EXPECT_EQ(format, GL_DEPTH_COMPONENT16);
    EXPECT_EQ(object.describe(), "rgb=8 depth=16");
}

// The viewer starts with the four-target layout, and its space key then selects entries 1..9, 0,
// 1 of its list. Every step must free the previous objects and build a complete framebuffer;
// the count of four color attachments carries over to the strings that name none.
TEST_F(ReinitializeCycleTest, EachModeReplacesThePreviousObjects) {
    const char* const modesInKeyOrder[] = {
        "rgba=8t depth=24t",
        "rgba=16t depth=24t",
        "rgba=32t depth=24t",
        "rgba=8t",
        "rgba=16t",
        "rgba=32t",
        "rgba=4x8t depth=24t stencil=t",
        "rgba=4x16t depth=24t stencil=t",
        "rgba=4x32t depth=24t stencil=t",
        "rgb=8t depth=32t",
        "rgba=8t depth=24t",
    };
    FramebufferObject object("rgba=4x8t depth=24t stencil=t");
    ASSERT_TRUE(object.initialize(attachmentWidth, attachmentHeight));
    const GLuint program = object.passThroughProgramId;

    for (const char* mode : modesInKeyOrder) {
        SCOPED_TRACE(mode);
        const HeldNames old = namesHeldBy(object);

        quorlith::StdoutCapture capture;
        EXPECT_TRUE(object.reinitialize(attachmentWidth, attachmentHeight, mode));
        EXPECT_EQ(capture.finishLines(), std::vector<std::string>{});
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        const HeldNames now = namesHeldBy(object);
        std::vector<GLuint> reused = now.attachments();
        reused.push_back(now.framebuffer);
        expectGone(old, reused);

        EXPECT_TRUE(object.initialized);
        EXPECT_EQ(object.colorAttachmentCount, 4);
        expectAlive(now);
        EXPECT_EQ(framebufferStatus(object.framebufferId),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
        // The pass-through program survives every rebuild.
        EXPECT_EQ(object.passThroughProgramId, program);
    }
}

struct DestroyedLayout {
    const char* modeString;
    const char* reinitializeModeString; ///< nullptr: destroyed straight after initialize
};

void PrintTo(const DestroyedLayout& layout, std::ostream* out) {
    *out << layout.modeString;
    if (layout.reinitializeModeString != nullptr) {
        *out << " then " << layout.reinitializeModeString;
    }
}

const DestroyedLayout destroyedLayouts[] = {
    {"rgba=4x8t depth=24t stencil=t", nullptr},
    {"rgb=8t depth=32t", nullptr},
    {"rgba=2x16 depth stencil", nullptr},
    {"rgba=4x32t depth=24t stencil=t", "rgba=8 depth=24"},
};

class DestructorTest : public RealGlTest, public testing::WithParamInterface<DestroyedLayout> {};

TEST_P(DestructorTest, DeletesEveryObjectItOwns) {
    const DestroyedLayout& layout = GetParam();
    auto object = std::make_unique<FramebufferObject>(layout.modeString);
    ASSERT_TRUE(object->initialize(attachmentWidth, attachmentHeight));
    if (layout.reinitializeModeString != nullptr) {
        ASSERT_TRUE(
            object->reinitialize(attachmentWidth, attachmentHeight, layout.reinitializeModeString));
    }
    const HeldNames names = namesHeldBy(*object);
    expectAlive(names);

    object.reset();

    expectGone(names, {});
    EXPECT_FALSE(glIsProgramARB(names.program));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Layouts, DestructorTest, testing::ValuesIn(destroyedLayouts));

// A caller's renderbuffer stays bound across a build and a rebuild, so that its next
// glRenderbufferStorage reaches its own renderbuffer and leaves the object's attachments whole.
class CallersRenderbufferTest : public RealGlTest,
                                public testing::WithParamInterface<const char*> {};

TEST_P(CallersRenderbufferTest, StaysBoundAcrossBuildAndRebuild) {
    GLuint callers = 0;
    glGenRenderbuffersEXT(1, &callers);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, callers);
    const auto bound = [] {
        GLint name = -1;
        glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &name);
        return static_cast<GLuint>(name);
    };
    {
        FramebufferObject object(GetParam());
        quorlith::StdoutCapture capture;
        ASSERT_TRUE(object.initialize(64, 48));
        EXPECT_EQ(bound(), callers) << "after initialize";
        ASSERT_TRUE(object.reinitialize(64, 48, GetParam()));
        EXPECT_EQ(bound(), callers) << "after reinitialize";
        EXPECT_EQ(capture.finishLines(), std::vector<std::string>{});

        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, 3, 5);
        GLint width = 0;
        glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_WIDTH_EXT, &width);
        EXPECT_EQ(width, 3);
        EXPECT_EQ(framebufferStatus(object.framebufferId),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    glDeleteRenderbuffersEXT(1, &callers);
}

// Color and depth-stencil renderbuffers, a depth renderbuffer alone, the multisample ones alone,
// and textures only.
INSTANTIATE_TEST_SUITE_P(Layouts, CallersRenderbufferTest,
                         testing::Values("rgba=2x8 depth=24 stencil", "rgba=8t depth=24",
                                         "rgba=8t depth=24t samples=4",
                                         "rgba=4x8t depth=24t stencil=t"));

} // namespace
} // namespace realgl
