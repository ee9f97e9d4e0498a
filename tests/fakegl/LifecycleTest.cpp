// The life of the GL objects on the fake GL: the pass-through program made once and deleted by
// the destructor, what the destructor and reinitialize delete and with which calls, and the two
// shortcuts (initialize on a built object, reinitialize on an unbuilt one).
#include "FakeGlTest.h"

#include <algorithm>
#include <set>

namespace fakegltest {
namespace {

const std::string passThroughText = "!!ARBfp1.0\nMOV result.color, fragment.color.primary;\nEND\n";

// The names passed to every call named `name`, one name per call as the class deletes them.
std::vector<GLuint> deletedNames(const std::string& name) {
    std::vector<GLuint> names;
    for (const fakegl::Call& call : fakegl::callsNamed(name)) {
        EXPECT_EQ(call.args.size(), 2u) << name << " should delete one name per call";
        EXPECT_EQ(call.args[0], 1.0) << name;
        names.insert(names.end(), call.args.begin() + 1, call.args.end());
    }
    return names;
}

struct Names {
    GLuint framebuffer;
    std::vector<GLuint> color;
    GLuint depth;
};

Names namesOf(const FramebufferObject& fbo) {
    return {fbo.framebufferId,
            std::vector<GLuint>(fbo.colorAttachmentIds,
                                fbo.colorAttachmentIds + fbo.colorAttachmentCount),
            fbo.depthStencilId};
}

// ---------------------------------------------------------------------------------------------
// The pass-through program.

class PassThroughProgram : public FakeGlTest, public testing::WithParamInterface<const char*> {};

TEST_P(PassThroughProgram, IsMadeOnceAndDeletedByTheDestructor) {
    GLuint program = 0;
    {
        FramebufferObject fbo(GetParam());
        EXPECT_TRUE(fbo.initialize(1024, 768));
        for (const char* next :
             {"rgba=16t", "rgb=8 depth=16", "rgba=4x32t depth=24t stencil=t", "rgba=8t"}) {
            EXPECT_TRUE(fbo.reinitialize(1024, 768, next));
        }
        EXPECT_TRUE(fbo.initialize(1024, 768));
        program = fbo.passThroughProgramId;
        EXPECT_TRUE(fbo.passThroughProgramCreated);

        ASSERT_EQ(fakegl::countOf("glGenProgramsARB"), 1u);
        EXPECT_EQ(fakegl::argsOf("glGenProgramsARB", 0), fakegl::args(1, program));
        EXPECT_EQ(fakegl::argsOf("glBindProgramARB", 0),
                  fakegl::args(GL_FRAGMENT_PROGRAM_ARB, program));
        ASSERT_EQ(fakegl::countOf("glProgramStringARB"), 1u);
        const fakegl::Call text = fakegl::callsNamed("glProgramStringARB")[0];
        EXPECT_EQ(text.args,
                  fakegl::args(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, 57));
        EXPECT_EQ(text.text, passThroughText);
        // Made and bound, never enabled by a build.
        const std::vector<GLenum> enabled = argumentColumn("glEnable", 0);
        EXPECT_EQ(std::count(enabled.begin(), enabled.end(), GL_FRAGMENT_PROGRAM_ARB), 0);
        EXPECT_EQ(fakegl::countOf("glDeleteProgramsARB"), 0u);
    }
    EXPECT_EQ(fakegl::callsNamed("glDeleteProgramsARB").size(), 1u);
    EXPECT_EQ(fakegl::argsOf("glDeleteProgramsARB", 0), fakegl::args(1, program));
}

// Whatever the color precision: the program is made by the first build.
INSTANTIATE_TEST_SUITE_P(FirstConfigurations, PassThroughProgram,
                         testing::Values("rgba=8t", "rgba=16t depth=24t", "depth=24"));

TEST_F(FakeGlTest, DestructorOfAnUnbuiltObjectMakesNoCall) {
    { FramebufferObject fbo("rgba=4x16t depth=24t stencil=t"); }
    EXPECT_EQ(fakegl::calls().size(), 0u);
}

// At exit after the window was closed there is no context any more: the destructor then makes
// no GL call at all, while with its own context current, made current through GLX or through EGL
// (a headless program), it deletes as usual.
TEST_F(FakeGlTest, DestructorWithoutCurrentContextMakesNoGlCall) {
    struct Case {
        int glx; // the contexts current at the build; the same or none at the destructor
        int egl;
        bool currentAtDestruction;
    };
    for (const Case c :
         {Case{1, 0, false}, Case{1, 0, true}, Case{0, 1, true}, Case{0, 1, false}}) {
        SCOPED_TRACE(std::string(c.glx != 0 ? "GLX" : "EGL") + " context, " +
                     (c.currentAtDestruction ? "current" : "gone") + " at destruction");
        fakegl::script().glxContext = c.glx;
        fakegl::script().eglContext = c.egl;
        {
            FramebufferObject fbo("rgba=4x8t depth=24t stencil=t");
            fbo.initialize(64, 64);
            fakegl::clearLog();
            if (!c.currentAtDestruction) {
                fakegl::script().glxContext = 0;
                fakegl::script().eglContext = 0;
            }
        }
        const std::size_t deletions = fakegl::countOf("glDeleteTextures") +
                                      fakegl::countOf("glDeleteFramebuffersEXT") +
                                      fakegl::countOf("glDeleteProgramsARB");
        if (c.currentAtDestruction) {
            EXPECT_EQ(deletions, 4u + 1u + 1u + 1u);
        } else {
            EXPECT_EQ(fakegl::calls().size(), 0u);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// What the destructor and reinitialize delete, and with which calls.

struct TeardownCase {
    const char* modeString;
    bool textures; // color and depth are textures, else renderbuffers
    std::size_t colorCount;
};

std::ostream& operator<<(std::ostream& out, const TeardownCase& c) {
    return out << c.modeString;
}

class Teardown : public FakeGlTest, public testing::WithParamInterface<TeardownCase> {};

TEST_P(Teardown, DestructorDeletesEveryName) {
    const TeardownCase& c = GetParam();
    Names names;
    GLuint program = 0;
    {
        FramebufferObject fbo(c.modeString);
        fbo.initialize(64, 64);
        names = namesOf(fbo);
        program = fbo.passThroughProgramId;
        fakegl::clearLog();
    }
    std::vector<GLuint> expected = names.color;
    expected.push_back(names.depth);
    ASSERT_EQ(names.color.size(), c.colorCount);
    EXPECT_EQ(deletedNames(c.textures ? "glDeleteTextures" : "glDeleteRenderbuffersEXT"), expected);
    EXPECT_EQ(fakegl::countOf(c.textures ? "glDeleteRenderbuffersEXT" : "glDeleteTextures"), 0u);
    EXPECT_EQ(deletedNames("glDeleteFramebuffersEXT"), std::vector<GLuint>{names.framebuffer});
    EXPECT_EQ(deletedNames("glDeleteProgramsARB"), std::vector<GLuint>{program});
}

// reinitialize deletes with the kinds and count of the configuration being torn down, before it
// reads the new string: every deletion comes before the new framebuffer is generated.
TEST_P(Teardown, ReinitializeDeletesTheOldConfigurationFirst) {
    const TeardownCase& c = GetParam();
    FramebufferObject fbo(c.modeString);
    fbo.initialize(64, 64);
    const Names old = namesOf(fbo);
    fakegl::clearLog();

    // The new string asks for the other kind and another count.
    EXPECT_TRUE(fbo.reinitialize(32, 16, c.textures ? "rgba=2x8 depth=24" : "rgba=3x8t depth=24t"));

    std::vector<GLuint> expected = old.color;
    expected.push_back(old.depth);
    EXPECT_EQ(deletedNames(c.textures ? "glDeleteTextures" : "glDeleteRenderbuffersEXT"), expected);
    EXPECT_EQ(fakegl::countOf(c.textures ? "glDeleteRenderbuffersEXT" : "glDeleteTextures"), 0u);
    EXPECT_EQ(deletedNames("glDeleteFramebuffersEXT"), std::vector<GLuint>{old.framebuffer});
    EXPECT_EQ(fakegl::countOf("glDeleteProgramsARB"), 0u);

    const std::size_t rebuild = fakegl::positionOf("glGenFramebuffersEXT", 0);
    ASSERT_LT(rebuild, fakegl::calls().size());
    for (std::size_t i = rebuild; i < fakegl::calls().size(); ++i) {
        EXPECT_EQ(fakegl::calls()[i].name.rfind("glDelete", 0), std::string::npos)
            << fakegl::calls()[i].name << " after the rebuild started";
    }
    EXPECT_TRUE(fbo.initialized);
    EXPECT_EQ(fbo.colorIsTexture, !c.textures);
    EXPECT_EQ(fbo.width(), 32u);
    EXPECT_EQ(fbo.height(), 16u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Teardown,
                         testing::Values(TeardownCase{"rgba=4x8t depth=24t stencil=t", true, 4},
                                         TeardownCase{"rgba=2x16 depth=16", false, 2}));

// The whole stream of a rebuild with no parse in between, call by call: the teardown of the old
// layout (framebuffer first, then its attachments one name a call) and the build of the new one.
// Names are the fake's, counted from 1 by the first build: program 1, framebuffer 2, then the
// attachments.
std::vector<NamedCall> colorTextureCalls(GLuint name, int index) {
    const GLenum target = GL_TEXTURE_RECTANGLE_ARB;
    return {call("glBindTexture", target, name),
            call("glTexParameteri", target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE),
            call("glTexParameteri", target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE),
            call("glTexParameteri", target, GL_TEXTURE_MIN_FILTER, GL_LINEAR),
            call("glTexParameteri", target, GL_TEXTURE_MAG_FILTER, GL_LINEAR),
            call("glTexEnvf", GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, 7681.0),
            call("glTexImage2D", target, 0, GL_RGBA8, 64, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, 0),
            call("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT,
                 FramebufferObject::colorAttachmentEnum(index), target, name, 0),
            call("glCheckFramebufferStatusEXT", GL_FRAMEBUFFER_EXT)};
}

// "rgba=8t" keeps the old count, so the new layout has as many color textures as the old one
// had color attachments; each but the first is followed by one error query. The context is the
// one of the first build, whose kind the object knows: nothing asks the version again.
std::vector<NamedCall> rebuildAsColorTextures(GLuint framebuffer, std::vector<GLuint> colors) {
    std::vector<NamedCall> calls{call("glGetIntegerv", GL_MAX_DRAW_BUFFERS),
                                 call("glPushAttrib", GL_TEXTURE_BIT),
                                 call("glGenFramebuffersEXT", 1, framebuffer),
                                 call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, framebuffer),
                                 call("glEnable", GL_TEXTURE_RECTANGLE_ARB)};
    for (std::size_t index = 0; index < colors.size(); ++index) {
        calls.push_back(call("glGenTextures", 1, colors[index]));
        for (const NamedCall& attach : colorTextureCalls(colors[index], static_cast<int>(index))) {
            calls.push_back(attach);
        }
        if (index > 0) {
            calls.push_back(call("glGetError"));
        }
    }
    calls.push_back(call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 0));
    calls.push_back(call("glPopAttrib"));
    return calls;
}

struct RebuildStreamCase {
    const char* modeString;
    std::vector<NamedCall> teardown;
    GLuint firstNewName;
};

std::ostream& operator<<(std::ostream& out, const RebuildStreamCase& c) {
    return out << c.modeString;
}

class RebuildStream : public FakeGlTest, public testing::WithParamInterface<RebuildStreamCase> {};

TEST_P(RebuildStream, IsTheTeardownThenTheBuild) {
    const RebuildStreamCase& c = GetParam();
    FramebufferObject fbo(c.modeString);
    fbo.initialize(64, 32);
    fakegl::clearLog();

    EXPECT_TRUE(fbo.reinitialize(64, 32, "rgba=8t"));

    std::vector<NamedCall> expected = c.teardown;
    std::vector<GLuint> colors;
    for (std::int32_t index = 0; index < fbo.colorAttachmentCount; ++index) {
        colors.push_back(c.firstNewName + 1 + static_cast<GLuint>(index));
    }
    for (const NamedCall& build : rebuildAsColorTextures(c.firstNewName, colors)) {
        expected.push_back(build);
    }
    EXPECT_EQ(loggedCalls(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RebuildStream,
    testing::Values(
        RebuildStreamCase{
            "rgba=2x8 depth=24",
            {call("glDeleteFramebuffersEXT", 1, 2), call("glDeleteRenderbuffersEXT", 1, 3),
             call("glDeleteRenderbuffersEXT", 1, 4), call("glDeleteRenderbuffersEXT", 1, 5)},
            6},
        RebuildStreamCase{"rgba=4x8t depth=24t stencil=t",
                          {call("glDeleteFramebuffersEXT", 1, 2), call("glDeleteTextures", 1, 3),
                           call("glDeleteTextures", 1, 4), call("glDeleteTextures", 1, 5),
                           call("glDeleteTextures", 1, 6), call("glDeleteTextures", 1, 7)},
                          8}));

// The destructor's stream: attachments first, then the framebuffer, then the program.
TEST_F(FakeGlTest, DestructorStreamIsAttachmentsFramebufferProgram) {
    {
        FramebufferObject fbo("rgba=2x8t depth=24");
        fbo.initialize(64, 32);
        fakegl::clearLog();
    }
    EXPECT_EQ(loggedCalls(), (std::vector<NamedCall>{call("glDeleteTextures", 1, 3),
                                                     call("glDeleteTextures", 1, 4),
                                                     call("glDeleteRenderbuffersEXT", 1, 5),
                                                     call("glDeleteFramebuffersEXT", 1, 2),
                                                     call("glDeleteProgramsARB", 1, 1)}));
}

// Every name generated over a run of rebuilds is deleted exactly once by the end, also when the
// GL answers 0 draw buffers (a GL without the query): attachment 0 is still made then.
std::multiset<GLuint> namesOfCalls(const std::vector<std::string>& callNames) {
    std::multiset<GLuint> names;
    for (const std::string& name : callNames) {
        for (const fakegl::Call& call : fakegl::callsNamed(name)) {
            names.insert(call.args.begin() + 1, call.args.end());
        }
    }
    return names;
}

class NoLeak : public FakeGlTest, public testing::WithParamInterface<GLint> {};

TEST_P(NoLeak, RebuildsAndDestructorDeleteEveryGeneratedName) {
    fakegl::script().maxDrawBuffers = GetParam();
    {
        FramebufferObject fbo("rgba=8t depth=24t");
        quorlith::StdoutCapture quiet;
        fbo.initialize(64, 64);
        for (const char* next :
             {"rgba=8 depth=16", "rgba=4x8t", "rgba=2x16", "rgba=8t depth=24t"}) {
            fbo.reinitialize(64, 64, next);
        }
        EXPECT_GE(fbo.colorAttachmentCount, 1);
    }
    const std::multiset<GLuint> generated = namesOfCalls(
        {"glGenTextures", "glGenRenderbuffersEXT", "glGenFramebuffersEXT", "glGenProgramsARB"});
    const std::multiset<GLuint> deleted =
        namesOfCalls({"glDeleteTextures", "glDeleteRenderbuffersEXT", "glDeleteFramebuffersEXT",
                      "glDeleteProgramsARB"});
    EXPECT_EQ(deleted, generated);
    EXPECT_GE(fakegl::countOf("glGenTextures"), 3u);
}

INSTANTIATE_TEST_SUITE_P(DrawBufferLimits, NoLeak, testing::Values(8, 2, 1, 0));

// ---------------------------------------------------------------------------------------------
// The two shortcuts.

TEST_F(FakeGlTest, SecondInitializeRebuildsAsHalfFloatRgbWithDepth) {
    FramebufferObject fbo("rgba=4x8t depth=24t stencil=t");
    ASSERT_TRUE(fbo.initialize(1024, 768));
    const Names old = namesOf(fbo);
    fakegl::clearLog();

    EXPECT_TRUE(fbo.initialize(800, 600));

    EXPECT_TRUE(fbo.initialized);
    EXPECT_EQ(fbo.colorFormatClass, 1);
    EXPECT_TRUE(fbo.hasColor && fbo.colorIsTexture && fbo.hasDepth && fbo.depthIsTexture);
    EXPECT_FALSE(fbo.hasStencil);
    EXPECT_TRUE(fbo.needsPassThroughProgram);
    EXPECT_EQ(fbo.colorAttachmentCount, 4); // "rgb=16t" names no count
    EXPECT_EQ(fbo.width(), 800u);
    EXPECT_EQ(deletedNames("glDeleteFramebuffersEXT"), std::vector<GLuint>{old.framebuffer});
    EXPECT_EQ(fakegl::countOf("glDeleteTextures"), 5u);
    // The new color textures start the half-float rgb list; the depth texture is 24-bit.
    const std::vector<GLenum> formats = argumentColumn("glTexImage2D", 2);
    EXPECT_EQ(formats, (std::vector<GLenum>{GL_RGB16F_ARB, GL_RGB16F_ARB, GL_RGB16F_ARB,
                                            GL_RGB16F_ARB, GL_DEPTH_COMPONENT24}));
}

TEST_F(FakeGlTest, ReinitializeOfAnUnbuiltObjectBuildsTheHeldConfiguration) {
    FramebufferObject fbo("rgba=8t");
    EXPECT_TRUE(fbo.reinitialize(640, 480, "rgb=32 depth=16 stencil"));

    EXPECT_TRUE(fbo.initialized);
    EXPECT_EQ(fbo.colorFormatClass, 3);
    EXPECT_TRUE(fbo.colorIsTexture);
    EXPECT_FALSE(fbo.hasDepth || fbo.hasStencil);
    EXPECT_EQ(fbo.width(), 640u);
    EXPECT_EQ(fbo.height(), 480u);
    EXPECT_EQ(argumentColumn("glTexImage2D", 2), std::vector<GLenum>{GL_RGBA8});
    EXPECT_EQ(fakegl::countOf("glRenderbufferStorageEXT"), 0u);
    for (const fakegl::Call& call : fakegl::calls()) {
        EXPECT_EQ(call.name.rfind("glDelete", 0), std::string::npos) << call.name;
    }
}

// What initialize settles on stays in the configuration for the next string that does not
// name color: the kept fallback format is used as it is.
TEST_F(FakeGlTest, SettledFormatCarriesOverAReparseWithoutColor) {
    fakegl::script().rejectedFormats = {GL_RGBA16F_ARB};
    FramebufferObject fbo("rgba=16t");
    fbo.initialize(64, 64);
    fbo.reinitialize(64, 64, "depth=24t");
    EXPECT_EQ(fbo.colorInternalFormat, static_cast<GLenum>(GL_FLOAT_RGBA16_NV));
    EXPECT_FALSE(fbo.hasColor);
    EXPECT_EQ(fbo.colorFormatClass, 4);
}

// ---------------------------------------------------------------------------------------------
// The caller's renderbuffer binding: a build that binds renderbuffers asks for it once, before
// its first bind, and binds it again once, last; a build of textures only leaves it unasked.

struct RenderbufferBindingCase {
    const char* name;
    const char* version; ///< the kind of context
    GLint contextFlags;
    GLint profileMask;
    bool core; ///< whether the class takes its core path there
    const char* mode;
    bool bindsRenderbuffers;
};

std::ostream& operator<<(std::ostream& out, const RenderbufferBindingCase& c) {
    return out << c.name << " \"" << c.mode << '"';
}

class RenderbufferBinding : public FakeGlTest,
                            public testing::WithParamInterface<RenderbufferBindingCase> {
  protected:
    void SetUp() override {
        FakeGlTest::SetUp();
        const RenderbufferBindingCase& c = GetParam();
        fakegl::script().version = c.version;
        fakegl::script().contextFlags = c.contextFlags;
        fakegl::script().profileMask = c.profileMask;
        fakegl::Extensions extensions;
        extensions.framebufferBlit = true;
        extensions.framebufferMultisample = true;
        fakegl::setExtensions(extensions);
    }
    bool core() const { return GetParam().core; }
    std::string bindName() const { return core() ? "glBindRenderbuffer" : "glBindRenderbufferEXT"; }

    // Checks the calls one build made since the log was cleared.
    void expectBuildPutBack(GLuint callers) {
        std::vector<std::size_t> queries;
        for (std::size_t i = 0; i < fakegl::calls().size(); ++i) {
            const fakegl::Call& call = fakegl::calls()[i];
            if (call.name == "glGetIntegerv" && call.args[0] == GL_RENDERBUFFER_BINDING_EXT) {
                queries.push_back(i);
            }
        }
        const std::size_t binds = fakegl::countOf(bindName());
        if (!GetParam().bindsRenderbuffers) {
            EXPECT_TRUE(queries.empty());
            EXPECT_EQ(binds, 0u);
            EXPECT_EQ(fakegl::boundRenderbuffer(), callers);
            return;
        }
        ASSERT_EQ(queries.size(), 1u);
        EXPECT_LT(queries[0], fakegl::positionOf(bindName(), 0));
        ASSERT_GE(binds, 2u);
        EXPECT_EQ(fakegl::argsOf(bindName(), binds - 1), fakegl::args(GL_RENDERBUFFER, callers));
        for (std::size_t i = 0; i + 1 < binds; ++i) {
            EXPECT_NE(fakegl::argsOf(bindName(), i)[1], static_cast<double>(callers)) << i;
        }
        // The put-back is the build's last renderbuffer call of any kind.
        for (std::size_t i = fakegl::positionOf(bindName(), binds - 1) + 1;
             i < fakegl::calls().size(); ++i) {
            EXPECT_EQ(fakegl::calls()[i].name.find("Renderbuffer"), std::string::npos)
                << fakegl::calls()[i].name;
        }
        EXPECT_EQ(fakegl::boundRenderbuffer(), callers);
    }
};

TEST_P(RenderbufferBinding, BuildAndRebuildPutTheCallersBack) {
    constexpr GLuint callers = 901;
    FramebufferObject fbo(GetParam().mode);
    (core() ? glBindRenderbuffer : glBindRenderbufferEXT)(GL_RENDERBUFFER, callers);
    fakegl::clearLog();
    EXPECT_EQ(printedBy([&] { EXPECT_TRUE(fbo.initialize(16, 8)); }), "");
    EXPECT_EQ(fbo.usesCoreProfile(), core());
    expectBuildPutBack(callers);

    fakegl::clearLog();
    EXPECT_EQ(printedBy([&] { EXPECT_TRUE(fbo.reinitialize(16, 8, GetParam().mode)); }), "");
    expectBuildPutBack(callers);
}

constexpr GLint coreBit = GL_CONTEXT_CORE_PROFILE_BIT;
constexpr GLint forwardBit = GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT;

std::vector<RenderbufferBindingCase> renderbufferBindingCases() {
    struct Context {
        const char* name;
        const char* version;
        GLint flags;
        GLint mask;
        bool core;
    };
    const Context contexts[] = {
        {"compatibility", "4.5 (Compatibility Profile) Mesa", 0,
         GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, false},
        {"gl-2.1", "2.1 Mesa", 0, 0, false},
        {"core-3.2", "3.2 Core", 0, coreBit, true},
        {"core-4.5", "4.5 (Core Profile) Mesa", 0, coreBit, true},
        {"forward-3.0", "3.0 Mesa", forwardBit, 0, true},
        {"forward-3.3", "3.3 (Core Profile) Mesa", forwardBit, coreBit, true},
    };
    const std::pair<const char*, bool> modes[] = {
        {"rgba=2x8 depth=24 stencil", true},      // color and depth-stencil renderbuffers
        {"rgba=8t depth=24", true},               // a depth renderbuffer only
        {"rgba=8t depth=24t samples=4", true},    // the multisample renderbuffers only
        {"rgba=4x8t depth=24t stencil=t", false}, // textures only
        {"rgba=16t", false},
    };
    std::vector<RenderbufferBindingCase> cases;
    for (const Context& context : contexts) {
        for (const auto& [mode, binds] : modes) {
            cases.push_back({context.name, context.version, context.flags, context.mask,
                             context.core, mode, binds});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Contexts, RenderbufferBinding,
                         testing::ValuesIn(renderbufferBindingCases()));

} // namespace
} // namespace fakegltest
