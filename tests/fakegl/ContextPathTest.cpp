// Which calls each kind of context gets. The kind is told from GL_VERSION, GL_CONTEXT_FLAGS and
// GL_CONTEXT_PROFILE_MASK, each asked only where the version defines it. A compatibility context
// gets, apart from those queries, exactly the call stream recorded in compatibility-calls.txt
// (written from the class as it was before it knew of core contexts); a core context gets
// none of the compatibility-only calls.
//
// To rewrite the recorded stream after a deliberate change of the compatibility calls, run the
// suite with QUORLITH_WRITE_CALL_STREAM set, and review the difference before committing it.
#include "FakeGlTest.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace fakegltest {
namespace {

bool isDetectionQuery(const fakegl::Call& call);

// ---------------------------------------------------------------------------------------------
// Telling the kind of context

struct DetectionCase {
    const char* version;
    GLint contextFlags;
    GLint profileMask;
    bool core;
    std::vector<GLenum> queried; ///< the glGetIntegerv queries made to tell
};

std::ostream& operator<<(std::ostream& out, const DetectionCase& c) {
    return out << (c.version != nullptr ? c.version : "(null)") << " flags " << c.contextFlags
               << " mask " << c.profileMask;
}

class Detection : public FakeGlTest, public testing::WithParamInterface<DetectionCase> {};

TEST_P(Detection, AsksOnlyWhatTheVersionDefines) {
    const DetectionCase& c = GetParam();
    fakegl::script().version = c.version;
    fakegl::script().contextFlags = c.contextFlags;
    fakegl::script().profileMask = c.profileMask;
    FramebufferObject fbo("rgba=8t");
    EXPECT_EQ(printedBy([&] { fbo.initialize(8, 8); }), "");
    EXPECT_EQ(fbo.usesCoreProfile(), c.core);

    EXPECT_EQ(argumentColumn("glGetString", 0), std::vector<GLenum>{GL_VERSION});
    std::vector<GLenum> queried;
    for (const GLenum name : argumentColumn("glGetIntegerv", 0)) {
        if (name == GL_CONTEXT_FLAGS || name == GL_CONTEXT_PROFILE_MASK) {
            queried.push_back(name);
        }
    }
    EXPECT_EQ(queried, c.queried);
    // The queries come first, before anything is made.
    EXPECT_EQ(fakegl::calls().front().name, "glGetString");
    EXPECT_EQ(fakegl::countOf(c.core ? "glGenFramebuffers" : "glGenFramebuffersEXT"), 1u);
}

constexpr GLint forwardCompatible = GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT;
constexpr GLint coreProfile = GL_CONTEXT_CORE_PROFILE_BIT;
constexpr GLint compatibilityProfile = GL_CONTEXT_COMPATIBILITY_PROFILE_BIT;
const std::vector<GLenum> flagsOnly = {GL_CONTEXT_FLAGS};
const std::vector<GLenum> flagsAndMask = {GL_CONTEXT_FLAGS, GL_CONTEXT_PROFILE_MASK};

INSTANTIATE_TEST_SUITE_P(
    Contexts, Detection,
    testing::Values(
        DetectionCase{"1.5 Mesa", 0, 0, false, {}},
        DetectionCase{"2.1 Mesa 22.3.6", 0, 0, false, {}},
        // Pre-3.0 answers are never asked for, whatever they would be.
        DetectionCase{"2.1", forwardCompatible, coreProfile, false, {}},
        DetectionCase{"3.0 Mesa", 0, 0, false, flagsOnly},
        DetectionCase{"3.0 Mesa", forwardCompatible, 0, true, flagsOnly},
        DetectionCase{"3.1 Mesa", forwardCompatible, 0, true, flagsOnly},
        DetectionCase{"3.1 Mesa", 0, coreProfile, false, flagsOnly},
        DetectionCase{"3.2 Core", 0, coreProfile, true, flagsAndMask},
        DetectionCase{"4.5 (Core Profile) Mesa 22.3.6", 0, coreProfile, true, flagsAndMask},
        DetectionCase{"4.5 (Compatibility Profile) Mesa 22.3.6", 0, compatibilityProfile, false,
                      flagsAndMask},
        DetectionCase{"4.6", forwardCompatible, compatibilityProfile, true, flagsAndMask},
        DetectionCase{"10.1", 0, coreProfile, true, flagsAndMask},
        // A GL that says nothing useful gets today's path.
        DetectionCase{nullptr, 0, 0, false, {}}, DetectionCase{"OpenGL", 0, 0, false, {}}));

// The choice belongs to the context: a rebuild in the context of the previous build asks
// nothing again (a context keeps its kind), and a build after reset, in whatever context is
// current then, takes that context's path.
TEST_F(FakeGlTest, EachContextTellsItsKindOnce) {
    fakegl::script().version = "4.5 (Core Profile)";
    fakegl::script().profileMask = coreProfile;
    FramebufferObject fbo("rgba=8t depth=24t");
    fbo.initialize(8, 8);
    EXPECT_TRUE(fbo.usesCoreProfile());

    // Were the version asked again, this answer would switch the path.
    fakegl::script().version = "2.1";
    fakegl::clearLog();
    printedBy([&] { fbo.reinitialize(8, 8, "rgba=8t depth=24t"); });
    EXPECT_EQ(fakegl::countOf("glGetString"), 0u);
    EXPECT_EQ(fakegl::countOf("glDeleteFramebuffers"), 1u);
    EXPECT_EQ(fakegl::countOf("glGenFramebuffers"), 1u);
    EXPECT_EQ(fakegl::countOf("glGenFramebuffersEXT"), 0u);
    EXPECT_TRUE(fbo.usesCoreProfile());

    // After reset the object belongs to no context: the teardown used the old path, the next
    // build, here in another context, asks its kind.
    fakegl::clearLog();
    fbo.reset("rgba=8t depth=24t");
    fakegl::script().glxContext = 2;
    printedBy([&] { fbo.initialize(8, 8); });
    EXPECT_EQ(fakegl::countOf("glDeleteFramebuffers"), 1u);
    EXPECT_LT(fakegl::positionOf("glDeleteFramebuffers", 0), fakegl::positionOf("glGetString", 0));
    EXPECT_FALSE(fbo.usesCoreProfile());
    EXPECT_EQ(fakegl::countOf("glGenFramebuffersEXT"), 1u);
    fbo.reset("rgba=8t");
    fakegl::script().glxContext = 1;
}

// ---------------------------------------------------------------------------------------------
// A core context: none of the compatibility-only calls, whatever the layout and the operation

// Calls a core context does not have; the EXT framebuffer entry points are there on Mesa, but
// the core ones are what a core program may count on.
bool isCompatibilityOnly(const fakegl::Call& call) {
    const std::string& name = call.name;
    const auto endsWith = [&](const std::string& tail) {
        return name.size() > tail.size() &&
               name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (name == "glPushAttrib" || name == "glPopAttrib" || name == "glPushClientAttrib" ||
        name == "glPopClientAttrib" || name.rfind("glTexEnv", 0) == 0 || endsWith("ARB") ||
        endsWith("EXT")) {
        return true;
    }
    // Texturing is enabled by shaders in core: no glEnable or glDisable of a texture target or
    // of the fragment program.
    const bool capabilityCall = name == "glEnable" || name == "glDisable";
    return capabilityCall && !call.args.empty() &&
           (call.args[0] == GL_TEXTURE_RECTANGLE || call.args[0] == GL_TEXTURE_2D ||
            call.args[0] == GL_FRAGMENT_PROGRAM_ARB);
}

// A 4.5 core context as Mesa makes it.
void scriptCoreContext() {
    fakegl::script().version = "4.5 (Core Profile) Mesa 22.3.6";
    fakegl::script().profileMask = coreProfile;
    // Mesa advertises these in core too; the core path must not care.
    fakegl::Extensions extensions;
    extensions.framebufferBlit = true;
    extensions.pixelBufferObject = true;
    extensions.framebufferMultisample = true;
    fakegl::setExtensions(extensions);
}

class CoreContext : public FakeGlTest, public testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        FakeGlTest::SetUp();
        scriptCoreContext();
    }
};

TEST_P(CoreContext, MakesNoCompatibilityOnlyCall) {
    std::string printed;
    {
        FramebufferObject fbo(GetParam());
        printed += printedBy([&] {
            fbo.initialize(16, 8);
            fbo.beginRendering(true);
            fbo.endRendering(true);
            fbo.bindColorTexture(0);
            fbo.bindDepthTexture();
            std::vector<float> pixels(16 * 8 * 4);
            fbo.readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data());
            fbo.readDepthAttachment(GL_FLOAT, pixels.data());
            fbo.reinitialize(16, 8, GetParam());
        });
        EXPECT_TRUE(fbo.usesCoreProfile());
        EXPECT_TRUE(fbo.isComplete());
        EXPECT_FALSE(fbo.passThroughProgramCreated);
    }
    EXPECT_EQ(printed, "");
    for (const fakegl::Call& call : fakegl::calls()) {
        EXPECT_FALSE(isCompatibilityOnly(call)) << call.name;
    }
    EXPECT_EQ(fakegl::countOf("glGenFramebuffers"), fakegl::countOf("glDeleteFramebuffers"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, CoreContext,
                         testing::Values("rgba=4x32t depth=24t stencil=t", "rgba=16t depth=24t",
                                         "rgb=8t depth=32t target=2d", "rgba=2x16 depth=24 stencil",
                                         "rgba=4x8t depth=24t stencil=t samples=4",
                                         "rgba=32t samples=2 target=2d"));

// What core needs instead: sized formats, the packed depth-stencil format with its own upload
// format and type, a single format per float class.
TEST_F(CoreContext, TakesSizedFormats) {
    FramebufferObject fbo("rgba=16t depth=16t stencil=t");
    printedBy([&] { fbo.initialize(16, 8); });
    EXPECT_EQ(argumentColumn("glTexImage2D", 2),
              (std::vector<GLenum>{GL_RGBA16F, GL_DEPTH24_STENCIL8, GL_DEPTH24_STENCIL8}));
    EXPECT_EQ(argumentColumn("glTexImage2D", 6),
              (std::vector<GLenum>{GL_RGBA, GL_DEPTH_STENCIL, GL_DEPTH_STENCIL}));
    EXPECT_EQ(argumentColumn("glTexImage2D", 7),
              (std::vector<GLenum>{GL_HALF_FLOAT, GL_UNSIGNED_INT_24_8, GL_UNSIGNED_INT_24_8}));
    EXPECT_EQ(fbo.depthInternalFormat, static_cast<GLenum>(GL_DEPTH24_STENCIL8));
}

// Each color format class gets its one sized format in core, for attachment 0 and the others.
struct CoreFormatCase {
    const char* mode;
    GLenum internalFormat;
};

std::ostream& operator<<(std::ostream& out, const CoreFormatCase& c) {
    return out << '"' << c.mode << '"';
}

class CoreColorFormat : public FakeGlTest, public testing::WithParamInterface<CoreFormatCase> {
  protected:
    void SetUp() override {
        FakeGlTest::SetUp();
        scriptCoreContext();
    }
};

TEST_P(CoreColorFormat, IsTheClassesSizedFormat) {
    FramebufferObject fbo(GetParam().mode);
    EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }), "");
    const GLenum format = GetParam().internalFormat;
    EXPECT_EQ(argumentColumn("glTexImage2D", 2), (std::vector<GLenum>{format, format}));
    EXPECT_EQ(fbo.colorInternalFormat, format);
}

INSTANTIATE_TEST_SUITE_P(Classes, CoreColorFormat,
                         testing::Values(CoreFormatCase{"rgb=2x8t", GL_RGB8},
                                         CoreFormatCase{"rgb=2x16t", GL_RGB16F},
                                         CoreFormatCase{"rgb=2x32t", GL_RGB32F},
                                         CoreFormatCase{"rgba=2x8t", GL_RGBA8},
                                         CoreFormatCase{"rgba=2x16t", GL_RGBA16F},
                                         CoreFormatCase{"rgba=2x32t", GL_RGBA32F}));

// The NV float formats are no core enumerants: a rejected float format is tried once and
// reported, not walked through names the core GL would refuse.
TEST_F(CoreContext, RejectedFloatFormatIsReportedWithoutNvFormats) {
    fakegl::script().rejectedFormats = {GL_RGBA32F};
    FramebufferObject fbo("rgba=32t");
    EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }),
              "FramebufferObject ERROR: GL_FRAMEBUFFER_UNSUPPORTED_EXT\n");
    EXPECT_EQ(argumentColumn("glTexImage2D", 2), std::vector<GLenum>{GL_RGBA32F});
}

// The texture binding a build changes and the pack state a read sets are put back by query.
TEST_F(CoreContext, PutsBackWhatItChangesByQuery) {
    constexpr GLuint callersTexture = 77;
    glBindTexture(GL_TEXTURE_RECTANGLE, callersTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_ROW_LENGTH, 100);
    FramebufferObject fbo("rgba=2x8t depth=24t stencil=t");
    fbo.initialize(16, 8);
    EXPECT_EQ(fakegl::argsOf("glBindTexture", fakegl::countOf("glBindTexture") - 1),
              fakegl::args(GL_TEXTURE_RECTANGLE, callersTexture));

    std::vector<unsigned char> pixels(16 * 8 * 4);
    ASSERT_TRUE(fbo.readColorAttachment(1, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
    EXPECT_EQ(fakegl::pixelStore(GL_PACK_ALIGNMENT), 8);
    EXPECT_EQ(fakegl::pixelStore(GL_PACK_ROW_LENGTH), 100);
    EXPECT_EQ(fakegl::countOf("glBindBuffer"), 2u);
}

// A read packs rows tightly whatever the caller set, in a core and in an OpenGL ES context
// (which has no byte swap), and sets and puts back only the parameters that differ: a caller
// with GL's defaults pays one set and one restore, not five of each.
struct CallersPacking {
    const char* description;
    std::vector<std::pair<GLenum, GLint>> set;
};

std::ostream& operator<<(std::ostream& out, const CallersPacking& c) {
    return out << c.description;
}

class PackingRead : public FakeGlTest,
                    public testing::WithParamInterface<std::tuple<bool, CallersPacking>> {};

TEST_P(PackingRead, PacksTightlyAndRestoresOnlyWhatItChanged) {
    const bool openGLES = std::get<0>(GetParam());
    const CallersPacking& caller = std::get<1>(GetParam());
    if (openGLES) {
        fakegl::script().version = "OpenGL ES 3.2 Mesa 22.3.6";
    } else {
        scriptCoreContext();
    }
    FramebufferObject fbo("rgba=8t");
    ASSERT_TRUE(fbo.initialize(16, 8));
    std::vector<GLenum> parameters = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS,
                                      GL_PACK_SKIP_PIXELS};
    if (!openGLES) {
        parameters.push_back(GL_PACK_SWAP_BYTES);
    }
    const std::map<GLenum, GLint> tight = {{GL_PACK_ALIGNMENT, 1}, {GL_PACK_ROW_LENGTH, 0},
                                           {GL_PACK_SKIP_ROWS, 0}, {GL_PACK_SKIP_PIXELS, 0},
                                           {GL_PACK_SWAP_BYTES, GL_FALSE}};
    for (const auto& [parameter, value] : caller.set) {
        glPixelStorei(parameter, value);
    }
    std::map<GLenum, GLint> callers;
    std::size_t differing = 0;
    for (const GLenum parameter : parameters) {
        callers[parameter] = fakegl::pixelStore(parameter);
        differing += callers[parameter] != tight.at(parameter) ? 1 : 0;
    }
    fakegl::clearLog();

    std::vector<unsigned char> pixels(16 * 8 * 4);
    ASSERT_TRUE(fbo.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
    for (const GLenum parameter : parameters) {
        SCOPED_TRACE(parameter);
        EXPECT_EQ(fakegl::pixelStoreAtLastRead(parameter), tight.at(parameter));
        EXPECT_EQ(fakegl::pixelStore(parameter), callers[parameter]);
    }
    EXPECT_EQ(fakegl::countOf("glPixelStorei"), 2 * differing);
}

INSTANTIATE_TEST_SUITE_P(
    Callers, PackingRead,
    testing::Combine(
        testing::Bool(),
        testing::Values(CallersPacking{"GL's defaults", {}},
                        CallersPacking{"tight already", {{GL_PACK_ALIGNMENT, 1}}},
                        CallersPacking{"aligned to 8, rows of 100",
                                       {{GL_PACK_ALIGNMENT, 8}, {GL_PACK_ROW_LENGTH, 100}}},
                        CallersPacking{"every offset",
                                       {{GL_PACK_ALIGNMENT, 2},
                                        {GL_PACK_ROW_LENGTH, 32},
                                        {GL_PACK_SKIP_ROWS, 3},
                                        {GL_PACK_SKIP_PIXELS, 5}}})),
    [](const testing::TestParamInfo<std::tuple<bool, CallersPacking>>& info) {
        std::string name = std::string(std::get<0>(info.param) ? "ES_" : "Core_") +
                           std::get<1>(info.param).description;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// The byte swap exists on the desktop only: a core read turns a caller's swap off and on again.
TEST_F(FakeGlTest, CoreReadTurnsTheCallersByteSwapOffForTheRead) {
    scriptCoreContext();
    FramebufferObject fbo("rgba=8t");
    ASSERT_TRUE(fbo.initialize(16, 8));
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_TRUE);
    std::vector<unsigned char> pixels(16 * 8 * 4);
    ASSERT_TRUE(fbo.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
    EXPECT_EQ(fakegl::pixelStoreAtLastRead(GL_PACK_SWAP_BYTES), GL_FALSE);
    EXPECT_EQ(fakegl::pixelStore(GL_PACK_SWAP_BYTES), GL_TRUE);
}

// Without the core entry points (GLEW not told to load them) nothing is built, and the line
// says what is missing.
TEST_F(CoreContext, MissingEntryPointsStopTheBuild) {
    fakegl::Extensions extensions;
    extensions.coreFramebufferEntryPoints = false;
    fakegl::setExtensions(extensions);
    FramebufferObject fbo("rgba=8t");
    bool built = true;
    EXPECT_EQ(printedBy([&] { built = fbo.initialize(16, 8); }),
              "ERROR: FramebufferObject - GL_ARB_framebuffer_object not supported!\n");
    EXPECT_FALSE(built);
    EXPECT_FALSE(fbo.initialized);
}

// Each core entry point the class calls, missing alone (GLEW leaves the entry points of what it
// did not find null): every one stops the build, since any one of them would be called.
struct EntryPointCase {
    const char* name;
    void** pointer; ///< GLEW's variable for it
};

std::ostream& operator<<(std::ostream& out, const EntryPointCase& c) {
    return out << c.name;
}

template <typename Function> void** glewVariable(Function& variable) {
    return reinterpret_cast<void**>(&variable);
}

const EntryPointCase coreEntryPoints[] = {
    {"glGenFramebuffers", glewVariable(__glewGenFramebuffers)},
    {"glDeleteFramebuffers", glewVariable(__glewDeleteFramebuffers)},
    {"glBindFramebuffer", glewVariable(__glewBindFramebuffer)},
    {"glFramebufferTexture2D", glewVariable(__glewFramebufferTexture2D)},
    {"glFramebufferRenderbuffer", glewVariable(__glewFramebufferRenderbuffer)},
    {"glCheckFramebufferStatus", glewVariable(__glewCheckFramebufferStatus)},
    {"glGenRenderbuffers", glewVariable(__glewGenRenderbuffers)},
    {"glDeleteRenderbuffers", glewVariable(__glewDeleteRenderbuffers)},
    {"glBindRenderbuffer", glewVariable(__glewBindRenderbuffer)},
    {"glRenderbufferStorage", glewVariable(__glewRenderbufferStorage)},
    {"glRenderbufferStorageMultisample", glewVariable(__glewRenderbufferStorageMultisample)},
    {"glBlitFramebuffer", glewVariable(__glewBlitFramebuffer)},
    {"glBindBuffer", glewVariable(__glewBindBuffer)},
};

class CoreEntryPoint : public FakeGlTest, public testing::WithParamInterface<EntryPointCase> {
  protected:
    void SetUp() override {
        FakeGlTest::SetUp();
        scriptCoreContext();
    }
};

TEST_P(CoreEntryPoint, MissingAloneStopsTheBuild) {
    *GetParam().pointer = nullptr;
    FramebufferObject fbo("rgba=8t depth=24 stencil samples=4");
    bool built = true;
    EXPECT_EQ(printedBy([&] { built = fbo.initialize(16, 8); }),
              "ERROR: FramebufferObject - GL_ARB_framebuffer_object not supported!\n");
    EXPECT_FALSE(built);
    EXPECT_FALSE(fbo.initialized);
    for (const fakegl::Call& call : fakegl::calls()) {
        EXPECT_TRUE(isDetectionQuery(call)) << call.name;
    }
}

// With all of them the same layout builds: the table's cases fail for the one they remove.
TEST_F(CoreContext, BuildsWithEveryEntryPointOfTheTable) {
    for (const EntryPointCase& entry : coreEntryPoints) {
        EXPECT_NE(*entry.pointer, nullptr) << entry.name;
    }
    FramebufferObject fbo("rgba=8t depth=24 stencil samples=4");
    EXPECT_EQ(printedBy([&] { EXPECT_TRUE(fbo.initialize(16, 8)); }), "");
    EXPECT_TRUE(fbo.isMultisampled());
}

INSTANTIATE_TEST_SUITE_P(EachAlone, CoreEntryPoint, testing::ValuesIn(coreEntryPoints),
                         [](const testing::TestParamInfo<EntryPointCase>& info) {
                             return std::string(info.param.name);
                         });

// A forward-compatible 3.0 context has rectangle textures only as ARB_texture_rectangle (they are
// core from 3.1): a rectangle layout there reports it and is built anyway; a 2D one needs it not.
struct RectangleCase {
    const char* mode;
    bool version31;
    bool textureRectangle;
    bool reported;
};

std::ostream& operator<<(std::ostream& out, const RectangleCase& c) {
    return out << '"' << c.mode << "\" 3.1 " << c.version31 << " extension " << c.textureRectangle;
}

class CoreRectangleTextures : public FakeGlTest,
                              public testing::WithParamInterface<RectangleCase> {};

TEST_P(CoreRectangleTextures, AreReportedWhereNeitherCoreNorTheExtensionHasThem) {
    const RectangleCase& c = GetParam();
    fakegl::script().version = c.version31 ? "3.1 Mesa" : "3.0 Mesa";
    fakegl::script().contextFlags = forwardCompatible;
    fakegl::Extensions extensions;
    extensions.version31 = c.version31;
    extensions.textureRectangle = c.textureRectangle;
    fakegl::setExtensions(extensions);
    FramebufferObject fbo(c.mode);
    EXPECT_EQ(printedBy([&] { EXPECT_TRUE(fbo.initialize(16, 8)); }),
              c.reported ? "ERROR: FramebufferObject - GL_ARB_texture_rectangle not supported!\n"
                         : "");
    EXPECT_TRUE(fbo.usesCoreProfile());
    EXPECT_TRUE(fbo.initialized);
}

INSTANTIATE_TEST_SUITE_P(Versions, CoreRectangleTextures,
                         testing::Values(RectangleCase{"rgba=8t depth=24t", false, false, true},
                                         RectangleCase{"rgba=8t depth=24t", false, true, false},
                                         RectangleCase{"rgba=8t depth=24t", true, false, false},
                                         RectangleCase{"rgba=8t depth=24t target=2d", false, false,
                                                       false}));

// ---------------------------------------------------------------------------------------------
// "target=2d" in both kinds of context: every texture call of a session names GL_TEXTURE_2D

struct TargetCase {
    const char* name;
    const char* version;
    GLint profileMask;
};

std::ostream& operator<<(std::ostream& out, const TargetCase& c) {
    return out << c.name;
}

class TextureTarget2d : public FakeGlTest, public testing::WithParamInterface<TargetCase> {};

TEST_P(TextureTarget2d, EveryTextureCallNamesTheTarget) {
    fakegl::script().version = GetParam().version;
    fakegl::script().profileMask = GetParam().profileMask;
    {
        FramebufferObject fbo("rgba=2x16t depth=24t stencil=t target=2d");
        printedBy([&] {
            fbo.initialize(16, 8);
            fbo.bindColorTexture(1);
            fbo.bindDepthTexture();
        });
        EXPECT_EQ(fbo.usesCoreProfile(), GetParam().profileMask == coreProfile);
    }
    // Where each call takes its texture target.
    const std::pair<const char*, std::size_t> targetArguments[] = {{"glBindTexture", 0},
                                                                   {"glTexParameteri", 0},
                                                                   {"glTexImage2D", 0},
                                                                   {"glFramebufferTexture2DEXT", 2},
                                                                   {"glFramebufferTexture2D", 2}};
    std::size_t textureCalls = 0;
    for (const auto& [name, index] : targetArguments) {
        for (const GLenum target : argumentColumn(name, index)) {
            EXPECT_EQ(target, static_cast<GLenum>(GL_TEXTURE_2D)) << name;
            ++textureCalls;
        }
    }
    // Two color textures and the depth-stencil one, attached, bound again and destroyed.
    EXPECT_GE(textureCalls, 3u * 4u);
    for (const GLenum capability : argumentColumn("glEnable", 0)) {
        EXPECT_NE(capability, static_cast<GLenum>(GL_TEXTURE_RECTANGLE));
    }
    for (const GLenum binding : argumentColumn("glGetIntegerv", 0)) {
        EXPECT_NE(binding, static_cast<GLenum>(GL_TEXTURE_BINDING_RECTANGLE));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, TextureTarget2d,
    testing::Values(TargetCase{"compatibility", "2.1 Mesa", 0},
                    TargetCase{"core", "4.5 (Core Profile) Mesa 22.3.6", coreProfile}),
    [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A compatibility context: today's calls

// Layouts of every kind, operations of every kind; the modes of the viewer's list first, a layout
// without color (no draw or read buffer) last.
const char* const streamLayouts[] = {"rgb=8t depth=32t",
                                     "rgba=8t depth=24t",
                                     "rgba=16t depth=24t",
                                     "rgba=32t depth=24t",
                                     "rgba=8t",
                                     "rgba=16t",
                                     "rgba=32t",
                                     "rgba=4x8t depth=24t stencil=t",
                                     "rgba=4x16t depth=24t stencil=t",
                                     "rgba=4x32t depth=24t stencil=t",
                                     "rgba=2x16 depth=16 stencil",
                                     "rgb=32 depth=24",
                                     "rgba=12x8t depth=16t stencil=t",
                                     "depth=24t"};

std::string format(const fakegl::Call& call) {
    std::ostringstream line;
    line << call.name << "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        line << (i == 0 ? "" : ", ") << call.args[i];
    }
    line << ")";
    return line.str();
}

bool isDetectionQuery(const fakegl::Call& call) {
    return call.name == "glGetString" ||
           (call.name == "glGetIntegerv" &&
            (call.args[0] == GL_CONTEXT_FLAGS || call.args[0] == GL_CONTEXT_PROFILE_MASK));
}

// Every call of a session per layout, the detection queries left out: build, render, bind,
// read both ways (with and without a separate read binding), rebuild, destroy.
std::string compatibilityStream() {
    std::string stream;
    int detectionQueries = 0;
    for (const char* layout : streamLayouts) {
        fakegl::reset();
        fakegl::script().version = "4.5 (Compatibility Profile) Mesa 22.3.6";
        fakegl::script().profileMask = compatibilityProfile;
        fakegl::script().maxDrawBuffers = 8;
        {
            FramebufferObject fbo(layout);
            printedBy([&] {
                fbo.initialize(16, 8);
                fbo.beginRendering(true);
                fbo.endRendering(true);
                fbo.bindColorTexture(0);
                fbo.bindDepthTexture();
                std::vector<float> pixels(16 * 8 * 4);
                fbo.readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data());
                fbo.readDepthAttachment(GL_FLOAT, pixels.data());
                fakegl::Extensions extensions;
                extensions.framebufferBlit = true;
                extensions.pixelBufferObject = true;
                fakegl::setExtensions(extensions);
                fbo.readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data());
                fbo.reinitialize(16, 8, "rgba=2x16t depth=24t");
                fbo.initialize(16, 8);
            });
        }
        stream += std::string("# ") + layout + "\n";
        for (const fakegl::Call& call : fakegl::calls()) {
            if (isDetectionQuery(call)) {
                ++detectionQueries;
            } else {
                stream += format(call) + "\n";
            }
        }
    }
    // Three builds per layout in one context: the first asks the version, the flags and the
    // profile, the rebuilds know them.
    EXPECT_EQ(detectionQueries, 3 * static_cast<int>(std::size(streamLayouts)));
    return stream;
}

TEST_F(FakeGlTest, CompatibilityContextMakesTheRecordedCalls) {
    const std::string stream = compatibilityStream();
    if (std::getenv("QUORLITH_WRITE_CALL_STREAM") != nullptr) {
        std::ofstream(QUORLITH_CALL_STREAM_FILE) << stream;
        GTEST_SKIP() << "wrote " << QUORLITH_CALL_STREAM_FILE;
    }
    std::ifstream file(QUORLITH_CALL_STREAM_FILE);
    ASSERT_TRUE(file) << QUORLITH_CALL_STREAM_FILE;
    std::stringstream recorded;
    recorded << file.rdbuf();
    // Line by line, so that a difference shows where it starts.
    const std::vector<std::string> expected = quorlith::splitLines(recorded.str());
    const std::vector<std::string> actual = quorlith::splitLines(stream);
    for (std::size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
        ASSERT_EQ(actual[i], expected[i]) << "call " << i;
    }
    EXPECT_EQ(actual.size(), expected.size());
}

} // namespace
} // namespace fakegltest
