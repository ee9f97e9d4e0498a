// The OpenGL ES path on the fake GL: chosen on GL_VERSION "OpenGL ES", none of the calls ES lacks
// whatever the layout and the operation, the formats ES renders into chosen from the extensions
// the context lists (with a line for each change), reads only in the pairs ES allows, resolves
// through glDrawBuffers, and the status line's name for GL_FRAMEBUFFER_UNDEFINED.
#include "FakeGlTest.h"

namespace fakegltest {
namespace {

// Calls an ES context does not have, or queries and parameters it does not know.
bool isMissingInES(const fakegl::Call& call) {
    const std::string& name = call.name;
    const auto endsWith = [&](const std::string& tail) {
        return name.size() > tail.size() &&
               name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (name == "glPushAttrib" || name == "glPopAttrib" || name == "glPushClientAttrib" ||
        name == "glPopClientAttrib" || name.rfind("glTexEnv", 0) == 0 || endsWith("ARB") ||
        endsWith("EXT") || name == "glDrawBuffer" || name == "glGetBufferSubData") {
        return true;
    }
    for (const double argument : call.args) {
        if (argument == GL_TEXTURE_RECTANGLE || argument == GL_TEXTURE_BINDING_RECTANGLE) {
            return true;
        }
    }
    const GLenum first = call.args.empty() ? 0 : static_cast<GLenum>(call.args[0]);
    if ((name == "glEnable" || name == "glDisable") && first == GL_TEXTURE_2D) {
        return true;
    }
    return (name == "glPixelStorei" || name == "glGetIntegerv") &&
           (first == GL_PACK_SWAP_BYTES || first == GL_DRAW_BUFFER || first == GL_CONTEXT_FLAGS ||
            first == GL_CONTEXT_PROFILE_MASK);
}

class ESContext : public FakeGlTest {
  protected:
    void SetUp() override {
        FakeGlTest::SetUp();
        useExtensions(
            {"GL_EXT_color_buffer_float", "GL_EXT_color_buffer_half_float", "GL_NV_read_depth"});
    }
    static void useExtensions(std::vector<std::string> names) {
        fakegl::script().version = "OpenGL ES 3.2 Mesa 22.3.6";
        fakegl::script().extensionNames = std::move(names);
    }
};

class ESLayout : public ESContext, public testing::WithParamInterface<const char*> {};

TEST_P(ESLayout, MakesNoCallESLacks) {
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
            fbo.readColorAttachment(0, GL_RGBA,
                                    fbo.colorType == GL_UNSIGNED_BYTE ? GL_UNSIGNED_BYTE : GL_FLOAT,
                                    pixels.data());
            fbo.readColorAttachment(1, GL_RGBA,
                                    fbo.colorType == GL_UNSIGNED_BYTE ? GL_UNSIGNED_BYTE : GL_FLOAT,
                                    pixels.data());
            fbo.readDepthAttachment(GL_UNSIGNED_INT, pixels.data());
            fbo.reinitialize(16, 8, GetParam());
        });
        EXPECT_TRUE(fbo.usesOpenGLES());
        EXPECT_FALSE(fbo.usesCoreProfile());
        EXPECT_TRUE(fbo.isComplete());
        EXPECT_FALSE(fbo.passThroughProgramCreated);
        EXPECT_EQ(fbo.textureTarget, static_cast<GLenum>(GL_TEXTURE_2D));
    }
    EXPECT_EQ(printed, "");
    for (const fakegl::Call& call : fakegl::calls()) {
        EXPECT_FALSE(isMissingInES(call)) << call.name;
    }
    EXPECT_EQ(fakegl::countOf("glGenFramebuffers"), fakegl::countOf("glDeleteFramebuffers"));
    EXPECT_GT(fakegl::countOf("glReadPixels"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ESLayout,
                         testing::Values("rgba=4x32t depth=24t stencil=t", "rgba=16t depth=24t",
                                         "rgb=8t depth=24t target=2d", "rgba=2x16 depth=24 stencil",
                                         "rgba=4x8t depth=24t stencil=t samples=4",
                                         "rgba=2x32t samples=2 target=2d"));

// ---------------------------------------------------------------------------------------------
// Formats

struct FormatCase {
    const char* mode;
    std::vector<std::string> extensions;
    GLenum internalFormat; ///< the color attachment's (0: a depth-only case)
    GLenum format;
    GLenum type;
    GLenum depthInternalFormat; ///< the depth attachment's (0: none)
    GLenum depthType;
    std::string printed;
};

std::ostream& operator<<(std::ostream& out, const FormatCase& c) {
    out << '"' << c.mode << "\" with";
    for (const std::string& name : c.extensions) {
        out << ' ' << name;
    }
    return out;
}

const std::vector<std::string> floatOnly = {"GL_EXT_color_buffer_float"};
const std::vector<std::string> bothFloat = {"GL_EXT_color_buffer_float",
                                            "GL_EXT_color_buffer_half_float"};
const std::vector<std::string> halfOnly = {"GL_EXT_color_buffer_half_float"};
const std::vector<std::string> none = {};
constexpr char rgb32Line[] = "WARNING: FramebufferObject::initialize - OpenGL ES renders into no "
                             "GL_RGB32F here. Color attachments made as GL_RGBA32F!\n";
constexpr char rgb16Line[] = "WARNING: FramebufferObject::initialize - OpenGL ES renders into no "
                             "GL_RGB16F here. Color attachments made as GL_RGBA16F!\n";
constexpr char depth32Line[] = "WARNING: FramebufferObject::initialize - OpenGL ES has no 32 Bit "
                               "integer depth. Depth attachment made as GL_DEPTH_COMPONENT32F!\n";
constexpr char noFloatLine[] =
    "ERROR: FramebufferObject - GL_EXT_color_buffer_float not supported!\n";
constexpr char noHalfLine[] =
    "ERROR: FramebufferObject - GL_EXT_color_buffer_half_float not supported!\n";

class ESFormats : public ESContext, public testing::WithParamInterface<FormatCase> {};

TEST_P(ESFormats, AreWhatESRendersInto) {
    const FormatCase& c = GetParam();
    useExtensions(c.extensions);
    FramebufferObject fbo(c.mode);
    EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }), c.printed);
    EXPECT_EQ(fbo.colorInternalFormat, c.internalFormat);
    EXPECT_EQ(fbo.colorFormat, c.format);
    EXPECT_EQ(fbo.colorType, c.type);
    // Textures upload with those formats; renderbuffers take the sized internal format.
    const std::vector<GLenum> internalFormats = argumentColumn("glTexImage2D", 2);
    const std::vector<GLenum> storage = argumentColumn("glRenderbufferStorage", 1);
    if (fbo.colorIsTexture) {
        ASSERT_FALSE(internalFormats.empty());
        EXPECT_EQ(internalFormats.front(), c.internalFormat);
        EXPECT_EQ(argumentColumn("glTexImage2D", 6).front(), c.format);
        EXPECT_EQ(argumentColumn("glTexImage2D", 7).front(), c.type);
    } else {
        ASSERT_FALSE(storage.empty());
        EXPECT_EQ(storage.front(), c.internalFormat);
    }
    if (c.depthInternalFormat != 0) {
        EXPECT_EQ(fbo.depthInternalFormat, c.depthInternalFormat);
        EXPECT_EQ(fbo.depthType, c.depthType);
        const std::vector<GLenum>& made = fbo.depthIsTexture ? internalFormats : storage;
        EXPECT_EQ(made.back(), c.depthInternalFormat);
        if (fbo.depthIsTexture) {
            EXPECT_EQ(argumentColumn("glTexImage2D", 7).back(), c.depthType);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ESFormats,
    testing::Values(
        // Eight bits: sized, for renderbuffers too.
        FormatCase{"rgba=8t depth=24t", none, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE,
                   GL_DEPTH_COMPONENT24, GL_UNSIGNED_INT, ""},
        FormatCase{"rgb=8 depth=16", none, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, GL_DEPTH_COMPONENT16,
                   GL_UNSIGNED_SHORT, ""},
        FormatCase{"rgba=8 depth=16t", none, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE,
                   GL_DEPTH_COMPONENT16, GL_UNSIGNED_SHORT, ""},
        // Depth 32 is the float format, said; with stencil the packed one, said as everywhere.
        FormatCase{"rgba=8t depth=32t", none, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE,
                   GL_DEPTH_COMPONENT32F, GL_FLOAT, depth32Line},
        FormatCase{"rgba=8 depth=32", none, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE,
                   GL_DEPTH_COMPONENT32F, GL_FLOAT, depth32Line},
        FormatCase{"rgba=8t depth=32t stencil=t", none, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE,
                   GL_DEPTH24_STENCIL8, GL_UNSIGNED_INT_24_8,
                   "WARNING: reset internal depth attachment format to 24 Bit "
                   "[GL_DEPTH_STENCIL_EXT], otherwise stencil attachment won't work!\n"},
        // Float color as the extensions allow it.
        FormatCase{"rgba=16t", floatOnly, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 0, 0, ""},
        FormatCase{"rgba=16t", halfOnly, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 0, 0, ""},
        FormatCase{"rgba=32t", floatOnly, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, 0, ""},
        FormatCase{"rgb=16t", bothFloat, GL_RGB16F, GL_RGB, GL_HALF_FLOAT, 0, 0, ""},
        FormatCase{"rgb=16t", halfOnly, GL_RGB16F, GL_RGB, GL_HALF_FLOAT, 0, 0, ""},
        FormatCase{"rgb=16t", floatOnly, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 0, 0, rgb16Line},
        FormatCase{"rgb=32t", bothFloat, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, 0, rgb32Line},
        FormatCase{"rgb=32", floatOnly, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, 0, rgb32Line},
        // Without the extensions the line says what is missing, and the build goes on.
        FormatCase{"rgba=32t", halfOnly, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, 0, noFloatLine},
        FormatCase{"rgba=16t", none, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 0, 0, noHalfLine},
        FormatCase{"rgb=32t", none, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, 0,
                   std::string(noFloatLine) + rgb32Line}));

// ---------------------------------------------------------------------------------------------
// Texture target

TEST_F(ESContext, RectangleTargetNamedIsRefusedAndNothingBuilt) {
    FramebufferObject fbo("rgba=8t depth=24t target=rect");
    bool built = true;
    EXPECT_EQ(printedBy([&] { built = fbo.initialize(16, 8); }),
              "ERROR: FramebufferObject - target=rect: OpenGL ES has no rectangle textures, "
              "nothing built (target=2d builds 2D textures)\n");
    EXPECT_FALSE(built);
    EXPECT_FALSE(fbo.initialized);
    EXPECT_EQ(fakegl::countOf("glGenFramebuffers"), 0u);
    EXPECT_EQ(fakegl::countOf("glGenTextures"), 0u);

    // A later string without the key means 2D again; the last target token is the one named.
    for (const char* mode : {"rgba=8t depth=24t", "rgba=8t target=rect target=2d"}) {
        FramebufferObject other(mode);
        EXPECT_EQ(printedBy([&] { EXPECT_TRUE(other.initialize(16, 8)); }), "") << mode;
        EXPECT_EQ(other.textureTarget, static_cast<GLenum>(GL_TEXTURE_2D)) << mode;
    }
}

// ES 3 makes a depth texture sampled with a linear filter incomplete (and WebGL 2 enforces it):
// depth attachments get the nearest texel, color ones the members' filters.
TEST_F(ESContext, DepthTexturesAreSampledAtTheNearestTexel) {
    FramebufferObject fbo("rgba=8t depth=24t");
    printedBy([&] { fbo.initialize(16, 8); });
    ASSERT_EQ(fbo.minFilter, static_cast<GLenum>(GL_LINEAR));
    // The filters the bound texture is left with: the last of each that was set.
    const auto filtersSet = [] {
        std::vector<GLenum> filters = {GL_NONE, GL_NONE};
        for (const fakegl::Call& call : fakegl::callsNamed("glTexParameteri")) {
            if (call.args[1] == GL_TEXTURE_MIN_FILTER || call.args[1] == GL_TEXTURE_MAG_FILTER) {
                filters[call.args[1] == GL_TEXTURE_MIN_FILTER ? 0 : 1] =
                    static_cast<GLenum>(call.args[2]);
            }
        }
        return filters;
    };
    fakegl::clearLog();
    fbo.bindColorTexture(0);
    EXPECT_EQ(filtersSet(), (std::vector<GLenum>{GL_LINEAR, GL_LINEAR}));
    fakegl::clearLog();
    fbo.bindDepthTexture();
    EXPECT_EQ(filtersSet(), (std::vector<GLenum>{GL_NEAREST, GL_NEAREST}));
}

// ---------------------------------------------------------------------------------------------
// Reads

TEST_F(ESContext, ReadsOnlyThePairsESAllows) {
    fakegl::script().implementationReadFormat = GL_RGB;
    fakegl::script().implementationReadType = GL_UNSIGNED_SHORT_5_6_5;
    FramebufferObject fbo("rgba=8t rgb=16t depth=24t");
    FramebufferObject bytes("rgba=8t depth=24");
    printedBy([&] {
        fbo.initialize(16, 8);
        bytes.initialize(16, 8);
    });
    std::vector<float> pixels(16 * 8 * 4);
    struct Read {
        const FramebufferObject* object;
        GLenum format;
        GLenum type;
        bool allowed;
    };
    for (const Read& read :
         {Read{&fbo, GL_RGB, GL_HALF_FLOAT, false}, Read{&fbo, GL_RGBA, GL_FLOAT, true},
          Read{&bytes, GL_RGBA, GL_FLOAT, false}, Read{&bytes, GL_RGBA, GL_UNSIGNED_BYTE, true},
          Read{&bytes, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true}}) {
        fakegl::clearLog();
        bool result = !read.allowed;
        const std::string printed = printedBy([&] {
            result = read.object->readColorAttachment(0, read.format, read.type, pixels.data());
        });
        EXPECT_EQ(result, read.allowed) << std::hex << read.format << " " << read.type;
        EXPECT_EQ(fakegl::countOf("glReadPixels"), read.allowed ? 1u : 0u);
        EXPECT_EQ(printed.empty(), read.allowed) << printed;
        // Whatever the answer, the caller's state is put back, and no swap is set.
        EXPECT_EQ(fakegl::readFramebuffer(), 0u);
        EXPECT_EQ(fakegl::countOf("glPixelStorei"), read.allowed ? 8u : 4u);
    }
    fakegl::clearLog();
    EXPECT_EQ(printedBy([&] {
                  EXPECT_FALSE(fbo.readColorAttachment(0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data()));
              }),
              "ERROR: FramebufferObject::readColorAttachment - OpenGL ES reads this attachment "
              "as format 0x1908 type 0x1406 or 0x1907 0x8363, not 0x1907 0x1401\n");
}

TEST_F(ESContext, DepthReadsNeedNvReadDepthAndTheirOwnType) {
    FramebufferObject fbo("rgba=8t depth=16t");
    printedBy([&] { fbo.initialize(16, 8); });
    std::vector<float> pixels(16 * 8);
    EXPECT_EQ(
        printedBy([&] { EXPECT_TRUE(fbo.readDepthAttachment(GL_UNSIGNED_SHORT, pixels.data())); }),
        "");
    EXPECT_EQ(printedBy([&] { EXPECT_FALSE(fbo.readDepthAttachment(GL_FLOAT, pixels.data())); }),
              "ERROR: FramebufferObject::readDepthAttachment - OpenGL ES reads this attachment as "
              "type 0x1403, not 0x1406\n");

    // Without the extension: one line, and not a single GL call.
    useExtensions({});
    FramebufferObject strict("rgba=8t depth=24t");
    printedBy([&] { strict.initialize(16, 8); });
    fakegl::clearLog();
    EXPECT_EQ(printedBy([&] {
                  EXPECT_FALSE(strict.readDepthAttachment(GL_UNSIGNED_INT, pixels.data()));
              }),
              "ERROR: FramebufferObject::readDepthAttachment - OpenGL ES reads no depth without "
              "GL_NV_read_depth\n");
    EXPECT_EQ(fakegl::calls().size(), 0u);
}

// ES has no glGetBufferSubData: a read that did not wait is copied out of a mapping.
TEST_F(ESContext, ReadsThatDoNotWaitMapTheirBuffer) {
    FramebufferObject fbo("rgba=8t");
    printedBy([&] { fbo.initialize(16, 8); });
    FramebufferObject::PendingRead read =
        fbo.startReadColorAttachment(0, 0, 0, 16, 8, GL_RGBA, GL_UNSIGNED_BYTE);
    ASSERT_TRUE(read.holdsRead());
    std::vector<unsigned char> pixels(16 * 8 * 4);
    EXPECT_EQ(fbo.finishRead(read, pixels.data()), FramebufferObject::ReadState::done);
    EXPECT_EQ(fakegl::countOf("glMapBufferRange"), 1u);
    EXPECT_EQ(fakegl::countOf("glUnmapBuffer"), 1u);
    for (const fakegl::Call& call : fakegl::calls()) {
        EXPECT_FALSE(isMissingInES(call)) << call.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Resolves: draw buffer i of a framebuffer object names attachment i or none.

TEST_F(ESContext, ResolvesSelectEachAttachmentWithDrawBuffers) {
    FramebufferObject fbo("rgba=3x8t samples=4");
    printedBy([&] { fbo.initialize(16, 8); });
    ASSERT_TRUE(fbo.isMultisampled());
    const std::vector<GLenum> callers = {GL_COLOR_ATTACHMENT0, GL_NONE, GL_COLOR_ATTACHMENT2};
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.framebufferId);
    glDrawBuffers(3, callers.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fbo.beginRendering(false);
    fbo.endRendering(false);
    fakegl::clearLog();
    fbo.resolveColorAttachment(2);
    const std::vector<fakegl::Call> lists = fakegl::callsNamed("glDrawBuffers");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].args, fakegl::args(3, GL_NONE, GL_NONE, GL_COLOR_ATTACHMENT2));
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(fakegl::drawBufferSlotOf(fbo.framebufferId, slot), callers[slot]) << slot;
    }
    EXPECT_EQ(fakegl::countOf("glDrawBuffer"), 0u);
    EXPECT_EQ(fakegl::countOf("glBlitFramebuffer"), 1u);
}

// ---------------------------------------------------------------------------------------------
// Status line

TEST_F(ESContext, StatusLineNamesUndefinedOutsideCompatibilityContexts) {
    const std::string named = "FramebufferObject ERROR: GL_FRAMEBUFFER_UNDEFINED\n";
    struct Context {
        const char* version;
        GLint profileMask;
        std::string line;
    };
    for (const Context& context :
         {Context{"OpenGL ES 3.0", 0, named},
          Context{"4.5 (Core Profile)", GL_CONTEXT_CORE_PROFILE_BIT, named},
          Context{"4.5 (Compatibility Profile)", 0,
                  "FramebufferObject ERROR: unidentified error!\n"}}) {
        fakegl::script().version = context.version;
        fakegl::script().profileMask = context.profileMask;
        fakegl::script().statuses = {GL_FRAMEBUFFER_UNDEFINED};
        FramebufferObject fbo("rgba=8");
        EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }), context.line) << context.version;
    }
    EXPECT_STREQ(FramebufferObject::statusName(GL_FRAMEBUFFER_UNDEFINED),
                 "GL_FRAMEBUFFER_UNDEFINED");
    FramebufferObject::lastFramebufferStatus = 0;
}

// "OpenGL ES" is told before any desktop query: ES has neither GL_CONTEXT_FLAGS before 3.2 nor
// GL_CONTEXT_PROFILE_MASK at all.
TEST_F(ESContext, IsToldFromTheVersionAlone) {
    for (const char* version : {"OpenGL ES 3.0 Mesa 22.3.6", "OpenGL ES 3.2 Mesa 22.3.6"}) {
        fakegl::script().version = version;
        fakegl::clearLog();
        EXPECT_EQ(FramebufferObject::currentContextKind(), quorlith::ContextKind::openGLES);
        EXPECT_EQ(argumentColumn("glGetString", 0), std::vector<GLenum>{GL_VERSION});
        EXPECT_EQ(fakegl::countOf("glGetIntegerv"), 0u) << version;
    }
}

// ES 3.0 has no integer multisampling (and no GL_MAX_INTEGER_SAMPLES to ask); 3.1 asks.
TEST_F(ESContext, IntegerColorIsMultisampledFromES31On) {
    fakegl::setExtensions([] {
        fakegl::Extensions extensions;
        extensions.framebufferMultisample = true;
        extensions.framebufferBlit = true;
        return extensions;
    }());
    for (const char* version : {"OpenGL ES 3.0 Mesa", "OpenGL ES 3.1 Mesa"}) {
        fakegl::reset();
        useExtensions({});
        fakegl::script().version = version;
        const bool es31 = std::string(version).find("3.1") != std::string::npos;
        FramebufferObject fbo("colors=rgba8t,r32uit samples=4");
        const std::string printed = printedBy([&] { fbo.initialize(16, 8); });
        bool askedIntegerSamples = false;
        for (const GLenum name : argumentColumn("glGetIntegerv", 0)) {
            askedIntegerSamples = askedIntegerSamples || name == GL_MAX_INTEGER_SAMPLES;
        }
        EXPECT_EQ(askedIntegerSamples, es31) << version;
        // The fake's GL_MAX_INTEGER_SAMPLES allows the four asked.
        EXPECT_EQ(fbo.isMultisampled(), es31) << version;
        EXPECT_EQ(printed, es31 ? ""
                                : "WARNING: FramebufferObject::initialize - this machine only "
                                  "supports up to 0 samples for integer color. Reset number of "
                                  "samples!\n")
            << version;
    }
}

// ES 2 has too little to build anything: one line, nothing made.
TEST_F(ESContext, ES2IsNotEnough) {
    fakegl::script().version = "OpenGL ES 2.0 Mesa";
    FramebufferObject fbo("rgba=8t");
    bool built = true;
    EXPECT_EQ(printedBy([&] { built = fbo.initialize(16, 8); }),
              "ERROR: FramebufferObject - OpenGL ES 3.0 not supported!\n");
    EXPECT_FALSE(built);
    EXPECT_EQ(fakegl::countOf("glGenFramebuffers"), 0u);
}

} // namespace
} // namespace fakegltest
