// A long run of rebuilds on Mesa: one object cycles the viewer's ten layouts a hundred times in
// one context. Every name a rebuild gives up is gone from the GL at once, the names alive at the
// end are exactly the ones the object holds, and nothing raises a GL error or prints a line.
// Mesa hands out fresh name values rather than recycling freed ones, so the values climb; what
// must stay bounded is how many are alive.
#include "RealGlTest.h"
#include "StdoutCapture.h"
#include "Viewer.h"
#include <quorlith/FramebufferObject.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace realgl {
namespace {

constexpr int rebuilds = 1000;
// Small attachments: the names and their deletion are under test here, not the pixels.
constexpr int soakWidth = 64;
constexpr int soakHeight = 48;
// Every name from 1 to `highest` that `isName` still knows.
std::set<GLuint> liveNames(GLboolean(GLAPIENTRY* isName)(GLuint), GLuint highest) {
    std::set<GLuint> live;
    for (GLuint name = 1; name <= highest; ++name) {
        if (isName(name) == GL_TRUE) {
            live.insert(name);
        }
    }
    return live;
}

GLboolean GLAPIENTRY isTexture(GLuint name) {
    return glIsTexture(name);
}
GLboolean GLAPIENTRY isFramebuffer(GLuint name) {
    return glIsFramebufferEXT(name);
}
GLboolean GLAPIENTRY isRenderbuffer(GLuint name) {
    return glIsRenderbufferEXT(name);
}

struct HeldNames {
    std::set<GLuint> textures;
    GLuint framebuffer = 0;
};

HeldNames namesHeldBy(const FramebufferObject& object) {
    HeldNames held;
    held.framebuffer = object.framebufferId;
    for (int index = 0; index < object.colorAttachmentCount; ++index) {
        held.textures.insert(object.colorAttachmentIds[index]);
    }
    if (object.hasDepth) {
        held.textures.insert(object.depthStencilId);
    }
    return held;
}

using SoakTest = RealGlTest;

TEST_F(SoakTest, ThousandRebuildsThroughTheTenLayoutsKeepNamesBoundedAndDeleted) {
    quorlith::StdoutCapture output;
    // The viewer's own start layout and list, in its order.
    FramebufferObject object(modeList[7]);
    object.initialize(soakWidth, soakHeight);
    HeldNames held = namesHeldBy(object);
    GLuint highest = 0;
    // Failures are gathered, not reported at once: standard output is being captured.
    std::vector<std::string> failures;
    for (int rebuild = 1; rebuild <= rebuilds && failures.size() < 5; ++rebuild) {
        const char* layout = modeList[rebuild % modeListSize];
        object.reinitialize(soakWidth, soakHeight, layout);
        const HeldNames now = namesHeldBy(object);
        const GLenum error = glGetError();
        const std::string step = "rebuild " + std::to_string(rebuild) + " (" + layout + "): ";
        if (error != GL_NO_ERROR || !object.isComplete()) {
            failures.push_back(step + "GL error " + std::to_string(error) + ", status " +
                               std::to_string(object.status()));
        }
        // A name given up may be handed out again at once; only the others must be gone.
        for (GLuint name : held.textures) {
            if (now.textures.count(name) == 0 && glIsTexture(name) == GL_TRUE) {
                failures.push_back(step + "texture " + std::to_string(name) + " still exists");
            }
        }
        if (held.framebuffer != now.framebuffer && glIsFramebufferEXT(held.framebuffer)) {
            failures.push_back(step + "framebuffer " + std::to_string(held.framebuffer) +
                               " still exists");
        }
        for (GLuint name : now.textures) {
            highest = std::max(highest, name);
        }
        highest = std::max(highest, now.framebuffer);
        held = now;
    }
    EXPECT_EQ(output.finish(), "");
    EXPECT_EQ(failures, std::vector<std::string>{});
    // Alive at the end: the five textures and the framebuffer of the last layout (the start
    // layout again), no renderbuffer, and nothing else of all the names handed out.
    EXPECT_EQ(liveNames(isTexture, highest), held.textures);
    EXPECT_EQ(held.textures.size(), 5u);
    EXPECT_EQ(liveNames(isFramebuffer, highest), std::set<GLuint>{held.framebuffer});
    EXPECT_EQ(liveNames(isRenderbuffer, highest), std::set<GLuint>{});
    EXPECT_EQ(glIsProgramARB(object.passThroughProgramId), GL_TRUE);
    RecordProperty("highest_name", static_cast<int>(highest));
}

// The renderbuffer kinds, which the viewer's list does not use, the same way.
TEST_F(SoakTest, RenderbufferRebuildsDeleteEveryRenderbuffer) {
    constexpr const char* renderbufferLayouts[] = {"rgba=4x8 depth=24 stencil", "rgb=16 depth=16",
                                                   "rgba=2x32 depth=32", "rgba=8"};
    FramebufferObject object(renderbufferLayouts[0]);
    quorlith::StdoutCapture output;
    object.initialize(soakWidth, soakHeight);
    GLuint highest = 0;
    for (int rebuild = 1; rebuild <= rebuilds / 4; ++rebuild) {
        object.reinitialize(soakWidth, soakHeight,
                            renderbufferLayouts[rebuild % std::size(renderbufferLayouts)]);
        std::set<GLuint> now(object.colorAttachmentIds,
                             object.colorAttachmentIds + object.colorAttachmentCount);
        if (object.hasDepth) {
            now.insert(object.depthStencilId);
        }
        highest = std::max(highest, *now.rbegin());
        if (glGetError() != GL_NO_ERROR || liveNames(isRenderbuffer, highest) != now) {
            output.finish();
            FAIL() << "rebuild " << rebuild << ": a GL error, or renderbuffers other than the "
                   << now.size() << " held are alive";
        }
    }
    EXPECT_EQ(output.finish(), "");
    EXPECT_EQ(liveNames(isTexture, highest), std::set<GLuint>{});
}

} // namespace
} // namespace realgl
