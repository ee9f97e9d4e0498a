// Multisampled layouts on the fake GL: what a build without the "samples" key leaves alone, the
// second framebuffer a samples key adds, the sample limit, the missing extensions, an incomplete
// multisample framebuffer, the resolve on use and the teardown.
#include "FakeGlTest.h"

#include <algorithm>
#include <memory>
#include <tuple>

namespace fakegltest {
namespace {

constexpr int width = 64;
constexpr int height = 32;

// The default extensions with the two that multisampling needs present or not.
fakegl::Extensions multisampleExtensions(bool multisample, bool blit) {
    fakegl::Extensions extensions;
    extensions.framebufferMultisample = multisample;
    extensions.framebufferBlit = blit;
    return extensions;
}

// The calls that only multisampling makes.
bool isMultisampleCall(const fakegl::Call& call) {
    if (call.name == "glRenderbufferStorageMultisampleEXT" || call.name == "glBlitFramebufferEXT" ||
        call.name == "glDrawBuffer" || call.name == "glIsEnabled") {
        return true;
    }
    if (call.name == "glGetIntegerv") {
        const GLenum name = static_cast<GLenum>(call.args[0]);
        return name == GL_MAX_SAMPLES_EXT || name == GL_READ_BUFFER || name == GL_DRAW_BUFFER;
    }
    if (call.name == "glBindFramebufferEXT") {
        return static_cast<GLenum>(call.args[0]) != GL_FRAMEBUFFER_EXT;
    }
    return false;
}

std::size_t multisampleCallCount() {
    const std::vector<fakegl::Call>& log = fakegl::calls();
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), isMultisampleCall));
}

// One multisample renderbuffer as it was given storage: name, samples, internal format.
struct Storage {
    GLuint name;
    int samples;
    GLenum internalFormat;
    bool operator==(const Storage& other) const {
        return name == other.name && samples == other.samples &&
               internalFormat == other.internalFormat;
    }
};

std::ostream& operator<<(std::ostream& out, const Storage& s) {
    return out << "renderbuffer " << s.name << ": " << s.samples << " samples of 0x" << std::hex
               << s.internalFormat << std::dec;
}

// Every multisample storage call with the renderbuffer bound at the time; each must cover the
// attachment size.
std::vector<Storage> multisampleStorage() {
    std::vector<Storage> made;
    GLuint bound = 0;
    for (const fakegl::Call& call : fakegl::calls()) {
        if (call.name == "glBindRenderbufferEXT") {
            bound = static_cast<GLuint>(call.args[1]);
        } else if (call.name == "glRenderbufferStorageMultisampleEXT") {
            EXPECT_EQ(call.args[3], width);
            EXPECT_EQ(call.args[4], height);
            made.push_back(
                {bound, static_cast<int>(call.args[1]), static_cast<GLenum>(call.args[2])});
        }
    }
    return made;
}

// One blit of a resolve, with the framebuffers and buffers in force when it was made.
struct Blit {
    GLuint readFramebuffer;
    GLuint drawFramebuffer;
    GLenum readBuffer; ///< GL_NONE for a depth and stencil blit, where it does not matter
    GLenum drawBuffer; ///< likewise
    GLbitfield mask;
    bool operator==(const Blit& other) const {
        return readFramebuffer == other.readFramebuffer &&
               drawFramebuffer == other.drawFramebuffer && readBuffer == other.readBuffer &&
               drawBuffer == other.drawBuffer && mask == other.mask;
    }
};

std::ostream& operator<<(std::ostream& out, const Blit& b) {
    return out << std::hex << "blit 0x" << b.mask << " from " << b.readFramebuffer << " (0x"
               << b.readBuffer << ") to " << b.drawFramebuffer << " (0x" << b.drawBuffer << ")"
               << std::dec;
}

// Walks the log keeping the bindings and buffers as the calls set them; every blit must copy
// the whole attachment size to the same place with GL_NEAREST.
std::vector<Blit> blitsMade() {
    std::vector<Blit> made;
    GLuint read = 0;
    GLuint draw = 0;
    GLenum readBuffer = GL_NONE;
    GLenum drawBuffer = GL_NONE;
    for (const fakegl::Call& call : fakegl::calls()) {
        if (call.name == "glBindFramebufferEXT") {
            const GLenum target = static_cast<GLenum>(call.args[0]);
            const GLuint name = static_cast<GLuint>(call.args[1]);
            read = target == GL_DRAW_FRAMEBUFFER_EXT ? read : name;
            draw = target == GL_READ_FRAMEBUFFER_EXT ? draw : name;
        } else if (call.name == "glReadBuffer") {
            readBuffer = static_cast<GLenum>(call.args[0]);
        } else if (call.name == "glDrawBuffer") {
            drawBuffer = static_cast<GLenum>(call.args[0]);
        } else if (call.name == "glBlitFramebufferEXT") {
            EXPECT_EQ(call.args, fakegl::args(0, 0, width, height, 0, 0, width, height,
                                              call.args[8], GL_NEAREST));
            const GLbitfield mask = static_cast<GLbitfield>(call.args[8]);
            const bool color = mask == GL_COLOR_BUFFER_BIT;
            made.push_back(
                {read, draw, color ? readBuffer : GL_NONE, color ? drawBuffer : GL_NONE, mask});
        }
    }
    return made;
}

// ---------------------------------------------------------------------------------------------
// Without the key nothing changes: not one call of a build, a frame or a teardown is added,
// whether the multisample extensions are there or not, and missing ones are not mentioned.

class WithoutSamples : public FakeGlTest,
                       public testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(WithoutSamples, NoMultisampleCallAndNoLine) {
    // Not a structured binding: clang 14 cannot capture one in the lambda below.
    const char* const modeString = std::get<0>(GetParam());
    const bool extensionsPresent = std::get<1>(GetParam());
    fakegl::setExtensions(multisampleExtensions(extensionsPresent, extensionsPresent));
    const std::string printed = printedBy([&] {
        FramebufferObject fbo(modeString);
        fbo.initialize(width, height);
        EXPECT_EQ(fakegl::countOf("glGenFramebuffersEXT"), 1u);
        fbo.beginRendering(true);
        fbo.endRendering(true);
        fbo.reinitialize(width, height, "rgba=4x8t depth=24t stencil=t");
        fbo.initialize(width, height);
        EXPECT_EQ(fbo.sampleCount, 0);
        EXPECT_FALSE(fbo.isMultisampled());
    });
    EXPECT_EQ(printed, "");
    EXPECT_EQ(multisampleCallCount(), 0u);
    EXPECT_EQ(fakegl::countOf("glGenFramebuffersEXT"), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WithoutSamples,
    testing::Combine(testing::Values("rgba=8t depth=24t", "rgba=4x16t depth=24t stencil=t",
                                     "rgb=8 depth=16", "rgba=8t samples=1", "rgba=8t samples=0"),
                     testing::Bool()));

// ---------------------------------------------------------------------------------------------
// The multisample framebuffer mirrors the layout.

class Multisampled : public FakeGlTest {
  protected:
    void SetUp() override {
        FakeGlTest::SetUp();
        fakegl::setExtensions(multisampleExtensions(true, true));
    }
    // Builds `modeString`; what the build printed is kept in `printed`.
    void build(const char* modeString) {
        fbo = std::make_unique<FramebufferObject>(modeString);
        printed = printedBy([&] { fbo->initialize(width, height); });
    }
    std::unique_ptr<FramebufferObject> fbo;
    std::string printed;
};

struct MirrorCase {
    const char* modeString;
    int samples;                ///< asked for, within the default limit of four
    int colorCount;             ///< 0 when the layout has no color
    GLenum colorInternalFormat; ///< as the layout's fallback settled on it
    GLenum depthInternalFormat; ///< GL_NONE without depth
    bool stencil;
};

std::ostream& operator<<(std::ostream& out, const MirrorCase& c) {
    return out << c.modeString;
}

class Mirror : public Multisampled, public testing::WithParamInterface<MirrorCase> {};

TEST_P(Mirror, SecondFramebufferHasTheLayoutsFormatsAndCount) {
    const MirrorCase& c = GetParam();
    // Half-float textures are refused: the color renderbuffers take the NV format settled on.
    fakegl::script().rejectedFormats = {GL_RGBA16F_ARB};
    build(c.modeString);
    EXPECT_EQ(printed, "");
    ASSERT_TRUE(fbo->isMultisampled());
    EXPECT_EQ(fbo->sampleCount, c.samples);
    EXPECT_TRUE(fbo->isComplete());

    // The layout is built first and exactly as without samples; the mirror follows.
    const std::size_t mirror = fakegl::positionOf("glGenFramebuffersEXT", 1);
    ASSERT_LT(mirror, fakegl::calls().size());
    EXPECT_EQ(fakegl::argsOf("glGenFramebuffersEXT", 1),
              fakegl::args(1, fbo->multisampleFramebufferId));
    EXPECT_LT(fakegl::positionOf("glPopAttrib", 0), mirror);
    for (std::size_t i = mirror; i < fakegl::calls().size(); ++i) {
        const std::string& name = fakegl::calls()[i].name;
        EXPECT_TRUE(name != "glTexImage2D" && name != "glRenderbufferStorageEXT") << name;
    }

    std::vector<Storage> expected;
    std::vector<Attachment> attached;
    for (int index = 0; index < c.colorCount; ++index) {
        const GLuint name = fbo->multisampleColorIds[index];
        EXPECT_NE(name, fbo->colorAttachmentIds[index]);
        expected.push_back({name, c.samples, c.colorInternalFormat});
        attached.push_back({false, FramebufferObject::colorAttachmentEnum(index), name});
    }
    if (c.depthInternalFormat != GL_NONE) {
        const GLuint name = fbo->multisampleDepthStencilId;
        expected.push_back({name, c.samples, c.depthInternalFormat});
        attached.push_back({false, GL_DEPTH_ATTACHMENT_EXT, name});
        if (c.stencil) {
            attached.push_back({false, GL_STENCIL_ATTACHMENT_EXT, name});
        }
    } else {
        EXPECT_EQ(fbo->multisampleDepthStencilId, 0u);
    }
    EXPECT_EQ(multisampleStorage(), expected);
    std::vector<Attachment> all = attachmentsMade();
    EXPECT_EQ(std::vector<Attachment>(all.end() - static_cast<long>(attached.size()), all.end()),
              attached);
    // Left with the window's framebuffer bound, as the layout's build leaves it.
    EXPECT_EQ(fakegl::drawFramebuffer(), 0u);
    EXPECT_EQ(fakegl::readFramebuffer(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Mirror,
    testing::Values(
        MirrorCase{"rgba=4x8t depth=24t stencil=t samples=4", 4, 4, GL_RGBA8, GL_DEPTH_STENCIL_EXT,
                   true},
        MirrorCase{"rgba=8t depth=24t samples=4", 4, 1, GL_RGBA8, GL_DEPTH_COMPONENT24, false},
        MirrorCase{"rgb=8 depth=16 samples=2", 2, 1, GL_RGB, GL_DEPTH_COMPONENT16, false},
        MirrorCase{"rgba=16t samples=3", 3, 1, GL_FLOAT_RGBA16_NV, GL_NONE, false},
        MirrorCase{"depth=32t samples=4", 4, 0, GL_NONE, GL_DEPTH_COMPONENT32, false}));

// ---------------------------------------------------------------------------------------------
// The sample limit, in the form of the draw-buffer warning.

struct LimitCase {
    GLint maxSamples;
    int asked;
    const char* line; ///< "" when the count is within the limit
    int made;         ///< 0 when no multisample framebuffer is made
};

std::ostream& operator<<(std::ostream& out, const LimitCase& c) {
    return out << c.asked << " of " << c.maxSamples;
}

class SampleLimit : public Multisampled, public testing::WithParamInterface<LimitCase> {};

TEST_P(SampleLimit, LowersTheCountToTheLimit) {
    const LimitCase& c = GetParam();
    fakegl::script().maxSamples = c.maxSamples;
    build(("rgba=8t depth=24t samples=" + std::to_string(c.asked)).c_str());
    EXPECT_EQ(printed, c.line);
    EXPECT_EQ(fbo->maxSamples, c.maxSamples);
    EXPECT_EQ(fbo->sampleCount, c.made);
    EXPECT_EQ(fbo->isMultisampled(), c.made != 0);
    std::vector<Storage> expected;
    if (c.made != 0) {
        expected = {{fbo->multisampleColorIds[0], c.made, GL_RGBA8},
                    {fbo->multisampleDepthStencilId, c.made, GL_DEPTH_COMPONENT24}};
    }
    EXPECT_EQ(multisampleStorage(), expected);
    EXPECT_EQ(fakegl::countOf("glGenFramebuffersEXT"), c.made != 0 ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SampleLimit,
    testing::Values(LimitCase{2, 8,
                              "WARNING: FramebufferObject::initialize - this machine only "
                              "supports up to 2 samples. Reset number of samples!\n",
                              2},
                    LimitCase{4, 2147483647,
                              "WARNING: FramebufferObject::initialize - this machine only "
                              "supports up to 4 samples. Reset number of samples!\n",
                              4},
                    LimitCase{4, 4, "", 4}, LimitCase{8, 2, "", 2},
                    // A limit below two leaves nothing to multisample with.
                    LimitCase{1, 4,
                              "WARNING: FramebufferObject::initialize - this machine only "
                              "supports up to 1 samples. Reset number of samples!\n",
                              0},
                    LimitCase{0, 2,
                              "WARNING: FramebufferObject::initialize - this machine only "
                              "supports up to 0 samples. Reset number of samples!\n",
                              0}));

// ---------------------------------------------------------------------------------------------
// Missing extensions, an incomplete multisample framebuffer and an incomplete layout: each
// leaves an object that renders into the plain attachments, as without samples.

void expectRendersIntoTheLayout(FramebufferObject& fbo) {
    EXPECT_FALSE(fbo.isMultisampled());
    EXPECT_EQ(fbo.sampleCount, 0);
    fakegl::clearLog();
    fbo.beginRendering(true);
    EXPECT_EQ(fakegl::drawFramebuffer(), fbo.framebufferId);
    fbo.endRendering(true);
    EXPECT_EQ(fakegl::drawFramebuffer(), 0u);
    EXPECT_EQ(multisampleCallCount(), 0u);
}

struct MissingCase {
    bool multisample;
    bool blit;
    const char* lines;
};

std::ostream& operator<<(std::ostream& out, const MissingCase& c) {
    return out << (c.multisample ? "" : "no multisample ") << (c.blit ? "" : "no blit");
}

class MissingExtension : public Multisampled, public testing::WithParamInterface<MissingCase> {};

TEST_P(MissingExtension, PrintsItsLineAndBuildsWithoutMultisampling) {
    const MissingCase& c = GetParam();
    fakegl::setExtensions(multisampleExtensions(c.multisample, c.blit));
    build("rgba=4x8t depth=24t stencil=t samples=4");
    EXPECT_EQ(printed, c.lines);
    EXPECT_EQ(multisampleCallCount(), 0u);
    EXPECT_EQ(fakegl::countOf("glGenFramebuffersEXT"), 1u);
    EXPECT_TRUE(fbo->initialized);
    expectRendersIntoTheLayout(*fbo);
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, MissingExtension,
    testing::Values(
        MissingCase{false, true,
                    "ERROR: FramebufferObject - GL_EXT_framebuffer_multisample not supported!\n"},
        MissingCase{true, false,
                    "ERROR: FramebufferObject - GL_EXT_framebuffer_blit not supported!\n"},
        MissingCase{false, false,
                    "ERROR: FramebufferObject - GL_EXT_framebuffer_multisample not supported!\n"
                    "ERROR: FramebufferObject - GL_EXT_framebuffer_blit not supported!\n"}));

TEST_F(Multisampled, IncompleteMultisampleFramebufferPrintsItsStatusAndIsDropped) {
    fakegl::script().multisampleStatus = GL_FRAMEBUFFER_UNSUPPORTED_EXT;
    build("rgba=4x8t depth=24t stencil=t samples=4");
    EXPECT_EQ(printed, "FramebufferObject ERROR: GL_FRAMEBUFFER_UNSUPPORTED_EXT\n");
    EXPECT_EQ(FramebufferObject::lastFramebufferStatus,
              static_cast<GLenum>(GL_FRAMEBUFFER_UNSUPPORTED_EXT));
    // The object itself renders into its complete layout.
    EXPECT_TRUE(fbo->isComplete());
    FramebufferObject::lastFramebufferStatus = 0;

    // What was made for the mirror is deleted again, and its names are forgotten.
    const std::vector<Storage> made = multisampleStorage();
    ASSERT_EQ(made.size(), 5u);
    const GLuint mirror = static_cast<GLuint>(fakegl::argsOf("glGenFramebuffersEXT", 1)[1]);
    EXPECT_EQ(fakegl::argsOf("glDeleteFramebuffersEXT", 0), fakegl::args(1, mirror));
    EXPECT_EQ(fakegl::argsOf("glDeleteRenderbuffersEXT", 0),
              fakegl::args(4, made[0].name, made[1].name, made[2].name, made[3].name));
    EXPECT_EQ(fakegl::argsOf("glDeleteRenderbuffersEXT", 1), fakegl::args(1, made[4].name));
    EXPECT_EQ(fbo->multisampleFramebufferId, 0u);
    EXPECT_EQ(fbo->multisampleDepthStencilId, 0u);
    EXPECT_EQ(fbo->multisampleColorIds[0], 0u);
    expectRendersIntoTheLayout(*fbo);
}

// A layout that never became complete cannot be resolved into: no mirror is made for it.
TEST_F(Multisampled, IncompleteLayoutGetsNoMultisampling) {
    fakegl::script().rejectedFormats = {GL_RGBA8};
    build("rgba=8t samples=4");
    EXPECT_EQ(printed, "FramebufferObject ERROR: GL_FRAMEBUFFER_UNSUPPORTED_EXT\n");
    EXPECT_EQ(fakegl::countOf("glRenderbufferStorageMultisampleEXT"), 0u);
    EXPECT_EQ(fakegl::countOf("glGenFramebuffersEXT"), 1u);
    expectRendersIntoTheLayout(*fbo);
    FramebufferObject::lastFramebufferStatus = 0;
}

// ---------------------------------------------------------------------------------------------
// Rendering: drawing goes to the mirror, and endRendering only binds the window again.

TEST_F(Multisampled, RenderingDrawsIntoTheMirrorAndEndRenderingResolvesNothing) {
    build("rgba=4x8t depth=24t stencil=t samples=4");
    ASSERT_TRUE(fbo->isMultisampled());
    fakegl::clearLog();
    // Without the pass-through program, so that binding the window is endRendering's last call.
    fbo->beginRendering(false);
    EXPECT_EQ(loggedCalls()[2],
              call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, fbo->multisampleFramebufferId));
    fbo->endRendering(false);
    EXPECT_EQ(fakegl::countOf("glBlitFramebufferEXT"), 0u);
    EXPECT_EQ(loggedCalls().back(), call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 0));
    EXPECT_EQ(multisampleCallCount(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Resolving on use: each access resolves what it uses when something was drawn into it since its
// last resolve, and nothing else.

// One thing a caller does with the object.
struct Step {
    enum Kind {
        pass,
        bindColor,
        bindDepth,
        readColor,
        readDepth,
        resolveColor,
        resolveDepth,
        resolveAll,
        rebuild
    } kind;
    int index; ///< color attachment of bindColor, readColor and resolveColor
};

// What a blit resolved: color attachment 0..15, or the depth (and stencil) attachment.
constexpr int depthStencil = -1;

struct UseCase {
    const char* name;
    const char* modeString;
    std::vector<Step> steps;
    std::vector<int> resolved; ///< in order
};

void PrintTo(const UseCase& c, std::ostream* out) {
    *out << c.name;
}

void perform(FramebufferObject& fbo, const Step& step, const char* modeString) {
    std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4);
    switch (step.kind) {
    case Step::pass:
        fbo.beginRendering(true);
        fbo.endRendering(true);
        break;
    case Step::bindColor:
        fbo.bindColorTexture(step.index);
        break;
    case Step::bindDepth:
        fbo.bindDepthTexture();
        break;
    case Step::readColor:
        EXPECT_TRUE(fbo.readColorAttachment(step.index, GL_RGBA, GL_FLOAT, pixels.data()));
        break;
    case Step::readDepth:
        EXPECT_TRUE(fbo.readDepthAttachment(GL_FLOAT, pixels.data()));
        break;
    case Step::resolveColor:
        fbo.resolveColorAttachment(step.index);
        break;
    case Step::resolveDepth:
        fbo.resolveDepthAttachment();
        break;
    case Step::resolveAll:
        fbo.resolveMultisample();
        break;
    case Step::rebuild:
        fbo.reinitialize(width, height, modeString);
        break;
    }
}

class ResolveOnUse : public Multisampled, public testing::WithParamInterface<UseCase> {};

TEST_P(ResolveOnUse, ResolvesWhatIsUsedOnceAfterEachDrawing) {
    const UseCase& c = GetParam();
    build(c.modeString);
    ASSERT_TRUE(fbo->isMultisampled());
    fakegl::clearLog();
    for (const Step& step : c.steps) {
        perform(*fbo, step, c.modeString);
    }
    // A rebuild makes new names: the blits go from the mirror to the layout of the time.
    const GLuint mirror = fbo->multisampleFramebufferId;
    const GLuint layout = fbo->framebufferId;
    std::vector<Blit> expected;
    for (const int image : c.resolved) {
        const GLenum point = FramebufferObject::colorAttachmentEnum(image);
        const GLbitfield depthMask =
            GL_DEPTH_BUFFER_BIT | (fbo->hasStencil ? GL_STENCIL_BUFFER_BIT : 0);
        expected.push_back(image == depthStencil
                               ? Blit{mirror, layout, GL_NONE, GL_NONE, depthMask}
                               : Blit{mirror, layout, point, point, GL_COLOR_BUFFER_BIT});
    }
    EXPECT_EQ(blitsMade(), expected);
}

constexpr const char* fourTargets = "rgba=4x8t depth=24t stencil=t samples=4";

Step bindColor(int index) {
    return {Step::bindColor, index};
}
Step readColor(int index) {
    return {Step::readColor, index};
}
Step resolveColor(int index) {
    return {Step::resolveColor, index};
}
const Step pass{Step::pass, 0};
const Step bindDepth{Step::bindDepth, 0};
const Step readDepth{Step::readDepth, 0};
const Step resolveDepth{Step::resolveDepth, 0};
const Step resolveAll{Step::resolveAll, 0};
const Step rebuild{Step::rebuild, 0};

INSTANTIATE_TEST_SUITE_P(
    Sequences, ResolveOnUse,
    testing::Values(
        // The single-target frame of a four-attachment layout.
        UseCase{"OnePassShowsColor0AndDepth",
                fourTargets,
                {pass, bindColor(0), bindDepth},
                {0, depthStencil}},
        // The multiple-target frame: its second pass redraws attachment 3 before anything is
        // shown.
        UseCase{"TwoPassesShowEveryAttachment",
                fourTargets,
                {pass, pass, bindColor(0), bindColor(1), bindColor(2), bindColor(3), bindDepth},
                {0, 1, 2, 3, depthStencil}},
        UseCase{"SecondBindWithoutDrawing",
                fourTargets,
                {pass, bindColor(1), bindDepth, bindColor(1), bindDepth, readColor(1), readDepth},
                {1, depthStencil}},
        UseCase{"DrawingAgain",
                fourTargets,
                {pass, bindColor(0), bindDepth, pass, bindColor(0), bindDepth},
                {0, depthStencil, 0, depthStencil}},
        UseCase{"ReadsAfterEndRendering",
                fourTargets,
                {pass, readColor(2), readDepth, readColor(2), bindColor(2)},
                {2, depthStencil}},
        UseCase{"ResolveMultisampleResolvesWhatIsLeft",
                fourTargets,
                {pass, bindColor(2), resolveAll, bindColor(0), bindDepth, resolveAll},
                {2, 0, 1, 3, depthStencil}},
        UseCase{"NothingBeforeTheFirstDrawing",
                fourTargets,
                {bindColor(0), bindDepth, readColor(3), readDepth, resolveAll},
                {}},
        UseCase{"ReinitializeDropsTheMarks",
                fourTargets,
                {pass, rebuild, bindColor(0), bindDepth, readColor(3), resolveAll},
                {}},
        UseCase{"IndexOfNoAttachment",
                fourTargets,
                {pass, bindColor(4), bindColor(-1), bindColor(16), resolveAll},
                {0, 1, 2, 3, depthStencil}},
        UseCase{"OneColorAttachment",
                "rgba=8t depth=24t samples=4",
                {pass, bindColor(0), bindDepth, bindColor(0)},
                {0, depthStencil}},
        UseCase{
            "DepthOnly", "depth=24t samples=2", {pass, bindColor(0), bindDepth}, {depthStencil}},
        // The frames as the viewer draws them: what the window shows is resolved after the
        // last pass, and the binds that follow resolve nothing more.
        UseCase{"EarlyResolveOfColor0AndDepth",
                fourTargets,
                {pass, resolveColor(0), resolveDepth, bindColor(0), bindDepth},
                {0, depthStencil}},
        UseCase{"EarlyResolveAfterTwoPasses",
                fourTargets,
                {pass, pass, resolveColor(0), resolveColor(1), resolveColor(2), resolveColor(3),
                 resolveDepth, bindColor(0), bindColor(1), bindColor(2), bindColor(3), bindDepth,
                 resolveAll},
                {0, 1, 2, 3, depthStencil}},
        UseCase{"EarlyResolveOnceAndOnlyOfAttachments",
                fourTargets,
                {pass, resolveColor(4), resolveColor(-1), resolveColor(16), resolveColor(40),
                 resolveColor(2), resolveColor(2), resolveDepth, resolveDepth, readColor(2),
                 resolveAll},
                {2, depthStencil, 0, 1, 3}},
        UseCase{"EarlyResolveOfNothingDrawn",
                fourTargets,
                {resolveColor(0), resolveDepth, pass, rebuild, resolveColor(0), resolveDepth},
                {}},
        UseCase{"EarlyResolveAgainAfterDrawingAgain",
                fourTargets,
                {pass, resolveColor(0), resolveDepth, bindColor(0), pass, resolveColor(0),
                 resolveDepth, bindDepth},
                {0, depthStencil, 0, depthStencil}},
        UseCase{"EarlyResolveOfDepthOnly",
                "depth=24t samples=2",
                {pass, resolveColor(0), resolveDepth, bindDepth, resolveAll},
                {depthStencil}},
        UseCase{"ColorOnly",
                "rgba=3x16 samples=2",
                {pass, bindDepth, readColor(1), resolveAll},
                {1, 0, 2}}),
    [](const testing::TestParamInfo<UseCase>& info) { return std::string(info.param.name); });

// Without samples nothing is ever marked: no access makes a call that only multisampling makes,
// and the resolve calls make none at all.
TEST_F(FakeGlTest, WithoutSamplesAccessesResolveNothing) {
    FramebufferObject object("rgba=4x8t depth=24t stencil=t");
    object.initialize(width, height);
    fakegl::clearLog();
    for (const Step& step : {pass, bindColor(0), bindDepth, readColor(3), readDepth,
                             resolveColor(0), resolveDepth, resolveAll, pass}) {
        perform(object, step, nullptr);
    }
    EXPECT_EQ(multisampleCallCount(), 0u);
    EXPECT_EQ(fakegl::countOf("glIsEnabled"), 0u);
    fakegl::clearLog();
    object.resolveMultisample();
    object.resolveColorAttachment(0);
    object.resolveDepthAttachment();
    EXPECT_TRUE(fakegl::calls().empty());
}

// A resolve may come while the caller has its own framebuffers bound and a scissor set: it
// resolves the whole attachment, and leaves the bindings, the buffers and the scissor test as
// they were. The caller's draw buffers are those of the mirror while it is bound, and its read
// buffer too.
TEST_F(Multisampled, ResolveLeavesTheCallersBindingsBuffersAndScissorAsTheyWere) {
    build(fourTargets);
    const GLuint mirror = fbo->multisampleFramebufferId;
    constexpr GLuint callerRead = 900;
    constexpr GLuint callerDraw = 901;
    for (const GLenum callerBuffer : {GL_COLOR_ATTACHMENT3_EXT, GL_COLOR_ATTACHMENT1_EXT}) {
        fbo->beginRendering(true);
        glDrawBuffer(callerBuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT2_EXT);
        fbo->endRendering(true);
        glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, callerRead);
        glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, callerDraw);
        glEnable(GL_SCISSOR_TEST);
        fakegl::clearLog();

        fbo->bindColorTexture(1);
        fbo->bindDepthTexture();

        ASSERT_EQ(fakegl::countOf("glBlitFramebufferEXT"), 2u);
        // Each blit runs with the scissor test off, and it is on again after each resolve.
        for (std::size_t blit = 0; blit < 2; ++blit) {
            const std::size_t at = fakegl::positionOf("glBlitFramebufferEXT", blit);
            EXPECT_LT(fakegl::positionOf("glDisable", blit), at);
            EXPECT_EQ(fakegl::argsOf("glDisable", blit), fakegl::args(GL_SCISSOR_TEST));
            EXPECT_GT(fakegl::positionOf("glEnable", blit * 2), at);
            EXPECT_EQ(fakegl::argsOf("glEnable", blit * 2), fakegl::args(GL_SCISSOR_TEST));
        }
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
        EXPECT_EQ(fakegl::readFramebuffer(), callerRead);
        EXPECT_EQ(fakegl::drawFramebuffer(), callerDraw);
        EXPECT_EQ(fakegl::drawBufferOf(mirror), callerBuffer);
        EXPECT_EQ(fakegl::readBufferOf(mirror), static_cast<GLenum>(GL_COLOR_ATTACHMENT2_EXT));
        EXPECT_EQ(fakegl::drawBufferOf(fbo->framebufferId),
                  static_cast<GLenum>(GL_COLOR_ATTACHMENT0_EXT));
        EXPECT_EQ(fakegl::drawBufferOf(0), static_cast<GLenum>(GL_BACK));
        EXPECT_EQ(fakegl::readBufferOf(0), static_cast<GLenum>(GL_BACK));
        glDisable(GL_SCISSOR_TEST);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Teardown: reinitialize and the destructor delete the mirror with the layout.

struct MirrorNames {
    GLuint framebuffer;
    std::vector<double> colorDeletion; ///< the one glDeleteRenderbuffersEXT of the colors
    GLuint depth;
};

MirrorNames mirrorNamesOf(const FramebufferObject& fbo) {
    MirrorNames names{fbo.multisampleFramebufferId, {4}, fbo.multisampleDepthStencilId};
    for (int index = 0; index < 4; ++index) {
        names.colorDeletion.push_back(fbo.multisampleColorIds[index]);
    }
    return names;
}

void expectMirrorDeleted(const MirrorNames& names) {
    const std::vector<fakegl::Call> framebuffers = fakegl::callsNamed("glDeleteFramebuffersEXT");
    EXPECT_TRUE(std::any_of(framebuffers.begin(), framebuffers.end(), [&](const fakegl::Call& c) {
        return c.args == fakegl::args(1, names.framebuffer);
    }));
    EXPECT_EQ(fakegl::callsNamed("glDeleteRenderbuffersEXT").size(), 2u);
    EXPECT_EQ(fakegl::argsOf("glDeleteRenderbuffersEXT", 0), names.colorDeletion);
    EXPECT_EQ(fakegl::argsOf("glDeleteRenderbuffersEXT", 1), fakegl::args(1, names.depth));
}

TEST_F(Multisampled, ReinitializeDeletesTheMirrorBeforeTheRebuild) {
    build("rgba=4x8t depth=24t stencil=t samples=4");
    const MirrorNames names = mirrorNamesOf(*fbo);
    fakegl::clearLog();

    fbo->reinitialize(width, height, "rgba=4x8t depth=24t stencil=t");

    expectMirrorDeleted(names);
    EXPECT_LT(fakegl::positionOf("glDeleteRenderbuffersEXT", 1),
              fakegl::positionOf("glGenFramebuffersEXT", 0));
    // The new string has no samples key: the rebuild makes no mirror.
    EXPECT_FALSE(fbo->isMultisampled());
    EXPECT_EQ(fakegl::countOf("glGenFramebuffersEXT"), 1u);
    EXPECT_EQ(fakegl::countOf("glRenderbufferStorageMultisampleEXT"), 0u);
}

TEST_F(Multisampled, DestructorDeletesTheMirror) {
    build("rgba=4x8t depth=24t stencil=t samples=4");
    const MirrorNames names = mirrorNamesOf(*fbo);
    const GLuint layout = fbo->framebufferId;
    fakegl::clearLog();

    fbo.reset();

    expectMirrorDeleted(names);
    EXPECT_EQ(fakegl::callsNamed("glDeleteFramebuffersEXT").size(), 2u);
    EXPECT_EQ(fakegl::argsOf("glDeleteFramebuffersEXT", 0), fakegl::args(1, layout));
}

} // namespace
} // namespace fakegltest
