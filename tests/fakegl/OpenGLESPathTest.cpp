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
    // A suffix test that is false when the name is no longer than the tail. The size check comes
    // first because name.size() - tail.size() is unsigned and would wrap around for a short name.
    const auto endsWith = [&](const std::string& tail) {
        return name.size() > tail.size() &&
               name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    // The glTexEnv test is a prefix test, so glTexEnvi and glTexEnvf both count, and the ARB and
    // EXT suffixes catch every entry point named that way. glDrawBuffer and the rest are compared
    // whole: glDrawBuffers, which ES does have, passes.
    if (name == "glPushAttrib" || name == "glPopAttrib" || name == "glPushClientAttrib" ||
        name == "glPopClientAttrib" || name.rfind("glTexEnv", 0) == 0 || endsWith("ARB") ||
        endsWith("EXT") || name == "glDrawBuffer" || name == "glGetBufferSubData") {
        return true;
    }
    // The rectangle enums are looked for in every position, as the target is the first argument of
    // some calls and a later one of others. Arguments are plain numbers here, so a size or id
    // equal to one of these enums would count as well; the tests keep to small values.
    for (const double argument : call.args) {
        if (argument == GL_TEXTURE_RECTANGLE || argument == GL_TEXTURE_BINDING_RECTANGLE) {
            return true;
        }
    }
    // A call without arguments gets 0, which equals none of the enums compared below, so it falls
    // through to false.
    const GLenum first = call.args.empty() ? 0 : static_cast<GLenum>(call.args[0]);
    // ES has glEnable and glDisable, but texturing is no capability there: GL_TEXTURE_2D is an
    // error for these two calls while it stays valid for glBindTexture and the like.
    if ((name == "glEnable" || name == "glDisable") && first == GL_TEXTURE_2D) {
        return true;
    }
    // These two calls exist in ES and are wrong only with certain parameters. GL_CONTEXT_FLAGS
    // counts as missing whatever version is scripted, although ES 3.2 knows it, so that one rule
    // holds for the whole range of versions used in the tests.
    return (name == "glPixelStorei" || name == "glGetIntegerv") &&
           (first == GL_PACK_SWAP_BYTES || first == GL_DRAW_BUFFER || first == GL_CONTEXT_FLAGS ||
            first == GL_CONTEXT_PROFILE_MASK);
}

// Fixture for an ES 3.2 context with both float color extensions and depth reads. Tests narrow it
// by calling useExtensions with a shorter list or by assigning another version to the script, and
// they must do so before initialize, which is where the formats get chosen.
class ESContext : public FakeGlTest {
  protected:
    // The base runs first, so the ES version and extensions written here are the last word on the
    // script when a test body starts.
    void SetUp() override {
        FakeGlTest::SetUp();
        useExtensions(
            {"GL_EXT_color_buffer_float", "GL_EXT_color_buffer_half_float", "GL_NV_read_depth"});
    }
    // Replaces the whole extension list, it does not add to it, and puts the version back to 3.2
    // on each call. A test that wants ES 3.0 or 3.1 therefore assigns the version after this call;
    // the other order would silently run on 3.2.
    static void useExtensions(std::vector<std::string> names) {
        fakegl::script().version = "OpenGL ES 3.2 Mesa 22.3.6";
        fakegl::script().extensionNames = std::move(names);
    }
};

// The parameter is the mode string handed to the FramebufferObject constructor.
class ESLayout : public ESContext, public testing::WithParamInterface<const char*> {};

TEST_P(ESLayout, MakesNoCallESLacks) {
    std::string printed;
    {
        // The object lives in an inner block so that its destructor has run, and its delete calls
        // are in the log, before the log is examined below.
        FramebufferObject fbo(GetParam());
        printed += printedBy([&] {
            fbo.initialize(16, 8);
            fbo.beginRendering(true);
            fbo.endRendering(true);
            fbo.bindColorTexture(0);
            fbo.bindDepthTexture();
            // Four floats for each of the 128 pixels, the largest read made here. Byte and depth
            // reads take the same memory as raw storage and fill less of it.
            std::vector<float> pixels(16 * 8 * 4);
            // The type follows the attachment: bytes for 8-bit color, GL_FLOAT for everything
            // else. Half float attachments are read as GL_FLOAT too, because ES guarantees RGBA
            // with FLOAT for float color and not HALF_FLOAT.
            fbo.readColorAttachment(0, GL_RGBA,
                                    fbo.colorType == GL_UNSIGNED_BYTE ? GL_UNSIGNED_BYTE : GL_FLOAT,
                                    pixels.data());
            // The result is not checked, since not every layout has a second color attachment. The
            // empty output required below still applies, so such a layout has to take this call
            // without a printed line.
            fbo.readColorAttachment(1, GL_RGBA,
                                    fbo.colorType == GL_UNSIGNED_BYTE ? GL_UNSIGNED_BYTE : GL_FLOAT,
                                    pixels.data());
            fbo.readDepthAttachment(GL_UNSIGNED_INT, pixels.data());
            // Building again with the same mode sends the teardown and the second build through
            // the same check for missing calls.
            fbo.reinitialize(16, 8, GetParam());
        });
        EXPECT_TRUE(fbo.usesOpenGLES());
        EXPECT_FALSE(fbo.usesCoreProfile());
        EXPECT_TRUE(fbo.isComplete());
        EXPECT_FALSE(fbo.passThroughProgramCreated);
        EXPECT_EQ(fbo.textureTarget, static_cast<GLenum>(GL_TEXTURE_2D));
    }
    EXPECT_EQ(printed, "");
    // The log covers the whole life of the object, from the first build through the reads and the
    // rebuild to the destructor.
    for (const fakegl::Call& call : fakegl::calls()) {
        EXPECT_FALSE(isMissingInES(call)) << call.name;
    }
    // Compares numbers of calls, not ids: each framebuffer generation has to be matched by a
    // deletion, for the first build as well as for the one made by reinitialize.
    EXPECT_EQ(fakegl::countOf("glGenFramebuffers"), fakegl::countOf("glDeleteFramebuffers"));
    // Guards against an empty success: if each read were refused early, the loop above would have
    // no read calls to judge.
    EXPECT_GT(fakegl::countOf("glReadPixels"), 0u);
}

// The layouts mix textures (a trailing t) with renderbuffers, 8, 16 and 32 bit color, one and
// several attachments, packed stencil and multisampling, since each of these takes a different way
// through the build.
INSTANTIATE_TEST_SUITE_P(Layouts, ESLayout,
                         testing::Values("rgba=4x32t depth=24t stencil=t", "rgba=16t depth=24t",
                                         "rgb=8t depth=24t target=2d", "rgba=2x16 depth=24 stencil",
                                         "rgba=4x8t depth=24t stencil=t samples=4",
                                         "rgba=2x32t samples=2 target=2d"));

// ---------------------------------------------------------------------------------------------
// Formats

struct FormatCase {
    const char* mode;
    // The complete list the context reports for this case; the fixture's own three extensions do
    // not apply.
    std::vector<std::string> extensions;
    GLenum internalFormat; ///< the color attachment's (0: a depth-only case)
    // Upload format and type expected in the object's members; for a texture they must also be the
    // ones given to glTexImage2D.
    GLenum format;
    GLenum type;
    GLenum depthInternalFormat; ///< the depth attachment's (0: none)
    GLenum depthType;
    // The exact text of the build, newlines included. An empty string means that the build must
    // say nothing.
    std::string printed;
};

// Used by GoogleTest to print the parameter of a failing case, which would otherwise appear as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const FormatCase& c) {
    out << '"' << c.mode << "\" with";
    for (const std::string& name : c.extensions) {
        out << ' ' << name;
    }
    return out;
}

// The four lists are the four combinations of the two float extensions, so a format can be tried
// with either one, both or none.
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
    // Has to come before the object is initialized: it drops the extensions set by the fixture,
    // which would otherwise allow formats the case wants refused.
    useExtensions(c.extensions);
    FramebufferObject fbo(c.mode);
    // The whole output is compared, so a second or unexpected warning fails the case just as a
    // missing one does.
    EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }), c.printed);
    // The members must hold what was really made. For "rgb=16t" with only
    // GL_EXT_color_buffer_float the request is RGB16F, while the members have to read GL_RGBA16F,
    // GL_RGBA and GL_HALF_FLOAT.
    EXPECT_EQ(fbo.colorInternalFormat, c.internalFormat);
    EXPECT_EQ(fbo.colorFormat, c.format);
    EXPECT_EQ(fbo.colorType, c.type);
    // Textures upload with those formats; renderbuffers take the sized internal format.
    const std::vector<GLenum> internalFormats = argumentColumn("glTexImage2D", 2);
    // Columns are argument positions counted from 0: for glTexImage2D 2 is the internal format, 6
    // the format and 7 the type; for glRenderbufferStorage 1 is the internal format.
    const std::vector<GLenum> storage = argumentColumn("glRenderbufferStorage", 1);
    // Color images are made before depth, so the color attachment is the front of its column and
    // the depth attachment the back. In "rgba=8 depth=16t" the two land in different columns:
    // GL_RGBA8 in the storage one, GL_DEPTH_COMPONENT16 in the texture one.
    if (fbo.colorIsTexture) {
        // Fatal on purpose: front() on an empty vector is undefined, so the test has to stop here
        // if no texture was uploaded.
        ASSERT_FALSE(internalFormats.empty());
        EXPECT_EQ(internalFormats.front(), c.internalFormat);
        EXPECT_EQ(argumentColumn("glTexImage2D", 6).front(), c.format);
        EXPECT_EQ(argumentColumn("glTexImage2D", 7).front(), c.type);
    } else {
        ASSERT_FALSE(storage.empty());
        EXPECT_EQ(storage.front(), c.internalFormat);
    }
    // Cases with 0 have no depth attachment, and back() would then be the color image.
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

// Where two lines are due, the missing extension is named first and the replacement second, as in
// the last case. "rgb=16t" with floatOnly prints just the replacement, because
// GL_EXT_color_buffer_float already covers GL_RGBA16F and nothing is missing for it.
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
    // Starts as the opposite of the expected answer, so the check below cannot pass unless
    // initialize really returned false.
    bool built = true;
    EXPECT_EQ(printedBy([&] { built = fbo.initialize(16, 8); }),
              "ERROR: FramebufferObject - target=rect: OpenGL ES has no rectangle textures, "
              "nothing built (target=2d builds 2D textures)\n");
    EXPECT_FALSE(built);
    // A refusal has to leave the object uninitialized and come before the first object is
    // generated, so there is nothing to clean up afterwards.
    EXPECT_FALSE(fbo.initialized);
    EXPECT_EQ(fakegl::countOf("glGenFramebuffers"), 0u);
    EXPECT_EQ(fakegl::countOf("glGenTextures"), 0u);

    // A later string without the key means 2D again; the last target token is the one named.
    for (const char* mode : {"rgba=8t depth=24t", "rgba=8t target=rect target=2d"}) {
        // The second string names both targets, rect first and 2d last; a quiet build with
        // GL_TEXTURE_2D shows that the earlier token has no effect.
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
    // A precondition for what follows: only if the members ask for GL_LINEAR does GL_NEAREST on
    // the depth texture show that they were set aside for it.
    ASSERT_EQ(fbo.minFilter, static_cast<GLenum>(GL_LINEAR));
    // The filters the bound texture is left with: the last of each that was set.
    const auto filtersSet = [] {
        // Slot 0 is the minification filter and slot 1 the magnification filter. Both start at
        // GL_NONE, so a filter that the bind never sets shows up as a mismatch instead of passing
        // unnoticed.
        std::vector<GLenum> filters = {GL_NONE, GL_NONE};
        for (const fakegl::Call& call : fakegl::callsNamed("glTexParameteri")) {
            if (call.args[1] == GL_TEXTURE_MIN_FILTER || call.args[1] == GL_TEXTURE_MAG_FILTER) {
                filters[call.args[1] == GL_TEXTURE_MIN_FILTER ? 0 : 1] =
                    static_cast<GLenum>(call.args[2]);
            }
        }
        return filters;
    };
    // Drops the filter calls made during the build; only those of the bind that follows are to be
    // counted.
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
    // ES allows one further pair besides the fixed one for each kind of color: the pair the
    // implementation reports. It is scripted here as something neither object would otherwise
    // accept, so that its use can be told apart.
    fakegl::script().implementationReadFormat = GL_RGB;
    fakegl::script().implementationReadType = GL_UNSIGNED_SHORT_5_6_5;
    // Two color keys in one string: the pairs expected below are those of float color, so the
    // later rgb=16t decides and the earlier rgba=8t does not.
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
        // Cleared for each pair, so the glReadPixels count below belongs to this read alone.
        fakegl::clearLog();
        // Set to the wrong answer first, so a read that returns nothing useful cannot match by
        // chance.
        bool result = !read.allowed;
        const std::string printed = printedBy([&] {
            result = read.object->readColorAttachment(0, read.format, read.type, pixels.data());
        });
        EXPECT_EQ(result, read.allowed) << std::hex << read.format << " " << read.type;
        // A pair that is not allowed must be turned down before glReadPixels is reached, not
        // passed on for the GL to raise an error.
        EXPECT_EQ(fakegl::countOf("glReadPixels"), read.allowed ? 1u : 0u);
        EXPECT_EQ(printed.empty(), read.allowed) << printed;
        // Whatever the answer, the caller's state is put back, and no swap is set (ES has none).
        EXPECT_EQ(fakegl::readFramebuffer(), 0u);
        // 4 is the GL's initial pack alignment and so the caller's value here; the read may change
        // it for its own transfer but must put it back.
        EXPECT_EQ(fakegl::pixelStore(GL_PACK_ALIGNMENT), 4);
        for (const GLenum parameter : argumentColumn("glPixelStorei", 0)) {
            EXPECT_NE(parameter, static_cast<GLenum>(GL_PACK_SWAP_BYTES));
        }
    }
    fakegl::clearLog();
    // The line lists both pairs that would have worked, then the refused one, in hex: GL_RGBA with
    // GL_FLOAT, GL_RGB with GL_UNSIGNED_SHORT_5_6_5 from the script, and last GL_RGB with
    // GL_UNSIGNED_BYTE.
    EXPECT_EQ(printedBy([&] {
                  EXPECT_FALSE(fbo.readColorAttachment(0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data()));
              }),
              "ERROR: FramebufferObject::readColorAttachment - OpenGL ES reads this attachment "
              "as format 0x1908 type 0x1406 or 0x1907 0x8363, not 0x1907 0x1401\n");
}

// The attachments of a "colors" layout are read in their own kind's pair, a region as the whole:
// integers as RGBA_INTEGER with INT or UNSIGNED_INT, 16-bit normalized color as bytes or (with
// EXT_texture_norm16) UNSIGNED_SHORT, float as FLOAT; every other pair is refused with its line.
TEST_F(ESContext, ReadsOfEachKindOfEntryTakeTheirOwnPair) {
    useExtensions({"GL_EXT_color_buffer_float", "GL_EXT_texture_norm16"});
    // Entries become attachments 0 to 4 in this order, the index used in the table below. rgba16
    // has no trailing t and is a renderbuffer, so reads from both sorts of image are covered.
    FramebufferObject fbo("colors=r32uit,rg16i,r16t,rgba16,r11g11b10ft");
    ASSERT_EQ(printedBy([&] { fbo.initialize(16, 8); }), "");
    struct Read {
        int index;
        GLenum format;
        GLenum type;
        bool allowed;
    };
    std::vector<float> pixels(16 * 8 * 4);
    for (const Read& read :
         {Read{0, GL_RGBA_INTEGER, GL_UNSIGNED_INT, true}, Read{0, GL_RGBA_INTEGER, GL_INT, false},
          Read{0, GL_RGBA, GL_UNSIGNED_BYTE, false}, Read{1, GL_RGBA_INTEGER, GL_INT, true},
          Read{1, GL_RGBA_INTEGER, GL_UNSIGNED_INT, false},
          Read{2, GL_RGBA, GL_UNSIGNED_SHORT, true}, Read{2, GL_RGBA, GL_UNSIGNED_BYTE, true},
          Read{3, GL_RGBA, GL_UNSIGNED_SHORT, true}, Read{2, GL_RGBA, GL_FLOAT, false},
          Read{4, GL_RGBA, GL_FLOAT, true}, Read{4, GL_RGBA, GL_UNSIGNED_SHORT, false}}) {
        // Each pair is tried with both overloads, as the whole attachment and as a rectangle,
        // because the same rule has to hold in both.
        for (const bool region : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "attachment " << read.index << std::hex << " 0x" << read.format << " 0x"
                         << read.type << (region ? " region" : ""));
            fakegl::clearLog();
            bool result = !read.allowed;
            const std::string printed = printedBy([&] {
                // The region starts at (2, 3) and is 4 wide and 2 high, so it ends at (6, 5),
                // inside the 16 by 8 image. It is a true part of the image in both directions.
                result = region ? fbo.readColorAttachment(read.index, 2, 3, 4, 2, read.format,
                                                          read.type, pixels.data())
                                : fbo.readColorAttachment(read.index, read.format, read.type,
                                                          pixels.data());
            });
            EXPECT_EQ(result, read.allowed);
            EXPECT_EQ(fakegl::countOf("glReadPixels"), read.allowed ? 1u : 0u);
            // A refusal is one line: the kind's own, or ES's pair.
            EXPECT_EQ(printed.empty(), read.allowed) << printed;
            // rfind with position 0 asks whether the text starts with this prefix. Comparing that
            // with !allowed checks both ways at once: refused reads have the prefix, allowed ones
            // do not.
            EXPECT_EQ(printed.rfind("ERROR: FramebufferObject::readColorAttachment - ", 0) == 0,
                      !read.allowed)
                << printed;
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), read.allowed ? 0 : 1);
        }
    }
    // Without the extension there are no 16-bit normalized attachments to read as such: they
    // were made in 8 bits, which read as bytes only.
    useExtensions({});
    // A new object is needed: formats are chosen when an object is initialized, and the one above
    // was built with the extension listed.
    FramebufferObject eight("colors=r16t");
    printedBy([&] { eight.initialize(16, 8); });
    const std::string refused = printedBy([&] {
        EXPECT_FALSE(eight.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_SHORT, pixels.data()));
    });
    // Only the start of the line is compared; the pairs it goes on to list are left open here.
    EXPECT_EQ(refused.rfind("ERROR: FramebufferObject::readColorAttachment - OpenGL ES reads this "
                            "attachment as ",
                            0),
              0u)
        << refused;
    EXPECT_TRUE(eight.readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
}

TEST_F(ESContext, DepthReadsNeedNvReadDepthAndTheirOwnType) {
    FramebufferObject fbo("rgba=8t depth=16t");
    printedBy([&] { fbo.initialize(16, 8); });
    // One 4-byte float for each pixel, enough for 16-bit depth as well as for the 32-bit types
    // asked for below.
    std::vector<float> pixels(16 * 8);
    EXPECT_EQ(
        printedBy([&] { EXPECT_TRUE(fbo.readDepthAttachment(GL_UNSIGNED_SHORT, pixels.data())); }),
        "");
    // 0x1403 is GL_UNSIGNED_SHORT, the type of the 16-bit depth made above, and 0x1406 is
    // GL_FLOAT. ES does not convert depth while reading, so the type asked for has to be the
    // attachment's own.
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
    // The fake logs queries such as glGetString as well, so an empty log means that the answer
    // came from what the object already knew, without asking the context again.
    EXPECT_EQ(fakegl::calls().size(), 0u);
}

// ES has no glGetBufferSubData: a read that did not wait is copied out of a mapping.
TEST_F(ESContext, ReadsThatDoNotWaitMapTheirBuffer) {
    FramebufferObject fbo("rgba=8t");
    printedBy([&] { fbo.initialize(16, 8); });
    FramebufferObject::PendingRead read =
        fbo.startReadColorAttachment(0, 0, 0, 16, 8, GL_RGBA, GL_UNSIGNED_BYTE);
    // Fatal, because finishRead below has nothing to finish unless a read was really started.
    ASSERT_TRUE(read.holdsRead());
    std::vector<unsigned char> pixels(16 * 8 * 4);
    // With the fake GL the very first call finds the read finished, so no loop over a pending
    // state is needed here.
    EXPECT_EQ(fbo.finishRead(read, pixels.data()), FramebufferObject::ReadState::done);
    // Exactly one mapping and one unmapping: the buffer must not stay mapped once the pixels are
    // copied, since a mapped buffer cannot take the next read.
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
    // The caller's own selection has a gap at slot 1. It differs both from a list with all
    // attachments on and from the one the resolve sets, so a wrong restore cannot look like a
    // right one.
    const std::vector<GLenum> callers = {GL_COLOR_ATTACHMENT0, GL_NONE, GL_COLOR_ATTACHMENT2};
    // Draw buffers belong to the framebuffer object bound at the time, so the object's own
    // framebuffer is bound for the call and released again afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.framebufferId);
    glDrawBuffers(3, callers.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fbo.beginRendering(false);
    fbo.endRendering(false);
    // From here on the log holds the calls of the resolve alone, without the build, the caller's
    // glDrawBuffers or the rendering above.
    fakegl::clearLog();
    fbo.resolveColorAttachment(2);
    const std::vector<fakegl::Call> lists = fakegl::callsNamed("glDrawBuffers");
    // Two lists are expected: the first narrows drawing to the attachment being resolved, the
    // second puts the caller's selection back.
    ASSERT_EQ(lists.size(), 2u);
    // Slot i may name only attachment i or GL_NONE, so attachment 2 cannot be put into slot 0. It
    // takes a list of three with the first two slots off.
    EXPECT_EQ(lists[0].args, fakegl::args(3, GL_NONE, GL_NONE, GL_COLOR_ATTACHMENT2));
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(fakegl::drawBufferSlotOf(fbo.framebufferId, slot), callers[slot]) << slot;
    }
    EXPECT_EQ(fakegl::countOf("glDrawBuffer"), 0u);
    // One blit for the one attachment asked for; attachments 0 and 1 are not resolved along with
    // it.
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
    // The same status is scripted for three kinds of context. ES and core get the name, while the
    // compatibility context has to keep its older wording.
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
    // The static lookup does not depend on the context: it gives the name even though the loop
    // ended on the compatibility context.
    EXPECT_STREQ(FramebufferObject::statusName(GL_FRAMEBUFFER_UNDEFINED),
                 "GL_FRAMEBUFFER_UNDEFINED");
    // This member is static and outlives the objects above, so it is set back to 0 to keep the
    // scripted failure from reaching later tests.
    FramebufferObject::lastFramebufferStatus = 0;
}

// "OpenGL ES" is told before any desktop query: ES has neither GL_CONTEXT_FLAGS before 3.2 nor
// GL_CONTEXT_PROFILE_MASK at all.
TEST_F(ESContext, IsToldFromTheVersionAlone) {
    for (const char* version : {"OpenGL ES 3.0 Mesa 22.3.6", "OpenGL ES 3.2 Mesa 22.3.6"}) {
        fakegl::script().version = version;
        fakegl::clearLog();
        EXPECT_EQ(FramebufferObject::currentContextKind(), quorlith::ContextKind::openGLES);
        // The comparison with a one-element vector demands exactly one glGetString call, for
        // GL_VERSION. Asking for further strings, or for the same one twice, would fail.
        EXPECT_EQ(argumentColumn("glGetString", 0), std::vector<GLenum>{GL_VERSION});
        EXPECT_EQ(fakegl::countOf("glGetIntegerv"), 0u) << version;
    }
}

// ES 3.0 has no integer multisampling (and no GL_MAX_INTEGER_SAMPLES to ask); 3.1 asks.
TEST_F(ESContext, IntegerColorIsMultisampledFromES31On) {
    // A lambda called on the spot, so that two flags can be set on a default Extensions value:
    // multisampled storage and the blit that resolves it.
    fakegl::setExtensions([] {
        fakegl::Extensions extensions;
        extensions.framebufferMultisample = true;
        extensions.framebufferBlit = true;
        return extensions;
    }());
    // Integer entries of either kind, first or not.
    struct Run {
        const char* mode;
        const char* version;
    };
    // All attachments of a framebuffer need the same number of samples, so a single integer entry
    // settles the matter for the whole layout, also where the other entry is plain rgba8.
    for (const Run& run : {Run{"colors=rgba8t,r32uit samples=4", "OpenGL ES 3.0 Mesa"},
                           Run{"colors=rgba8t,r32uit samples=4", "OpenGL ES 3.1 Mesa"},
                           Run{"colors=rg16i,rgba8 samples=4", "OpenGL ES 3.0 Mesa"},
                           Run{"colors=rg16i,rgba8 samples=4", "OpenGL ES 3.1 Mesa"}}) {
        const char* version = run.version;
        const char* mode = run.mode;
        SCOPED_TRACE(mode);
        // The order matters: reset clears what the previous run left, useExtensions then sets
        // version 3.2, and only after that can the run's own version be assigned.
        fakegl::reset();
        useExtensions({});
        fakegl::script().version = version;
        const bool es31 = std::string(version).find("3.1") != std::string::npos;
        FramebufferObject fbo(mode);
        const std::string printed = printedBy([&] { fbo.initialize(16, 8); });
        // True if any glGetIntegerv call asked for GL_MAX_INTEGER_SAMPLES. Other queries are
        // ignored, since the build may make several.
        bool askedIntegerSamples = false;
        for (const GLenum name : argumentColumn("glGetIntegerv", 0)) {
            askedIntegerSamples = askedIntegerSamples || name == GL_MAX_INTEGER_SAMPLES;
        }
        EXPECT_EQ(askedIntegerSamples, es31) << version;
        // The fake's GL_MAX_INTEGER_SAMPLES allows the four asked.
        EXPECT_EQ(fbo.isMultisampled(), es31) << version;
        // In 3.0 the limit counts as 0 without a query, so samples=4 is reset with this warning
        // and the layout is built single-sampled. In 3.1 the four samples are kept and nothing is
        // printed.
        EXPECT_EQ(printed, es31 ? ""
                                : "WARNING: FramebufferObject::initialize - this machine only "
                                  "supports up to 0 samples for integer color. Reset number of "
                                  "samples!\n")
            << version;
    }
}

// ES 2 has too little to build anything: one line, nothing made.
TEST_F(ESContext, ES2IsNotEnough) {
    // Assigned directly, after the fixture's set-up has put 3.2 in place; the extensions stay
    // listed, so the version alone has to cause the refusal.
    fakegl::script().version = "OpenGL ES 2.0 Mesa";
    FramebufferObject fbo("rgba=8t");
    bool built = true;
    EXPECT_EQ(printedBy([&] { built = fbo.initialize(16, 8); }),
              "ERROR: FramebufferObject - OpenGL ES 3.0 not supported!\n");
    EXPECT_FALSE(built);
    EXPECT_EQ(fakegl::countOf("glGenFramebuffers"), 0u);
}

// ---------------------------------------------------------------------------------------------
// "colors" entries: screened one by one as the "rgb" and "rgba" classes are

// What the build gave the GL for one color attachment: a texture's internal format, upload
// format and type, or a renderbuffer's internal format (format and type 0).
struct Made {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    // Needed to compare whole vectors of Made with EXPECT_EQ.
    bool operator==(const Made& other) const {
        return internalFormat == other.internalFormat && format == other.format &&
               type == other.type;
    }
};

std::ostream& operator<<(std::ostream& out, const Made& m) {
    // The stream is put back to decimal at the end, because hex would otherwise stick to the
    // numbers printed after it.
    return out << std::hex << "0x" << m.internalFormat << " 0x" << m.format << " 0x" << m.type
               << std::dec;
}

// The color images of a build without depth, in the order they were made.
std::vector<Made> colorImagesMade() {
    // Reads the whole log, so it must be clear of earlier builds. Depth images would be listed
    // too, and multisampled storage is not recognized: it suits single-sampled layouts without
    // depth.
    std::vector<Made> made;
    for (const fakegl::Call& call : fakegl::calls()) {
        if (call.name == "glTexImage2D") {
            made.push_back({static_cast<GLenum>(call.args[2]), static_cast<GLenum>(call.args[6]),
                            static_cast<GLenum>(call.args[7])});
        } else if (call.name == "glRenderbufferStorage" ||
                   call.name == "glRenderbufferStorageEXT") {
            // Position 1 is the internal format. The EXT spelling is accepted because desktop
            // builds use this helper as well; in ES that name would count as a missing call.
            made.push_back({static_cast<GLenum>(call.args[1]), 0, 0});
        }
    }
    return made;
}

struct ListedCase {
    const char* mode;
    std::vector<std::string> extensions;
    // One element for each attachment in build order, not for each entry in the string:
    // "2xrgba32ft" stands for two.
    std::vector<Made> made;
    std::string printed;
};

std::ostream& operator<<(std::ostream& out, const ListedCase& c) {
    out << '"' << c.mode << "\" with";
    for (const std::string& name : c.extensions) {
        out << ' ' << name;
    }
    return out;
}

// The line for one entry of a "colors" list. Unlike the lines for the "rgb" class it names the
// attachment: for index 1 it says "Color attachment 1 made as GL_RGBA32F!".
std::string madeAsLine(const char* asked, int index, const char* made) {
    return "WARNING: FramebufferObject::initialize - OpenGL ES renders into no " +
           std::string(asked) + " here. Color attachment " + std::to_string(index) + " made as " +
           made + "!\n";
}

class ESListedFormats : public ESContext, public testing::WithParamInterface<ListedCase> {};

TEST_P(ESListedFormats, AreWhatESRendersIntoEntryByEntry) {
    const ListedCase& c = GetParam();
    useExtensions(c.extensions);
    FramebufferObject fbo(c.mode);
    EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }), c.printed);
    // Compares number, order, formats and types in one go, textures and renderbuffers mixed.
    EXPECT_EQ(colorImagesMade(), c.made);
    // The members and the record say what was made, not what was asked.
    ASSERT_EQ(static_cast<std::size_t>(fbo.colorAttachmentCount), c.made.size());
    // The single colorInternalFormat member describes the first attachment; the others can be seen
    // only through layout(), checked next.
    EXPECT_EQ(fbo.colorInternalFormat, c.made[0].internalFormat);
    // The record must hold the replacement for each attachment. For "colors=rgba8t,rgb32ft" that
    // is GL_RGBA8 at 0 and GL_RGBA32F at 1, not the GL_RGB32F asked for.
    for (std::size_t index = 0; index < c.made.size(); ++index) {
        EXPECT_EQ(fbo.layout().colors[index].internalFormat, c.made[index].internalFormat) << index;
    }
}

// Shorthands for the textures that recur in the cases. Renderbuffers are written out there with
// format and type 0, as colorImagesMade reports them.
const Made rgba8Texture = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
const Made rgba16fTexture = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
const Made rgba32fTexture = {GL_RGBA32F, GL_RGBA, GL_FLOAT};
const Made r32fTexture = {GL_R32F, GL_RED, GL_FLOAT};
const Made r11g11b10fTexture = {GL_R11F_G11F_B10F, GL_RGB, GL_FLOAT};

// Missing extensions are printed in a fixed order, float before half float, whatever the order of
// the entries: "rgba16ft,r32ft" without extensions names GL_EXT_color_buffer_float first although
// the half float entry leads. The two formats are still made as asked.
INSTANTIATE_TEST_SUITE_P(
    Entries, ESListedFormats,
    testing::Values(
        // Float entries as the extensions allow them, the missing one said once for the layout.
        ListedCase{"colors=rgba16ft,r32ft", bothFloat, {rgba16fTexture, r32fTexture}, ""},
        ListedCase{"colors=rgba16ft,rg16ft",
                   halfOnly,
                   {rgba16fTexture, {GL_RG16F, GL_RG, GL_HALF_FLOAT}},
                   ""},
        ListedCase{"colors=rgba8t,2xrgba32ft",
                   halfOnly,
                   {rgba8Texture, rgba32fTexture, rgba32fTexture},
                   noFloatLine},
        ListedCase{"colors=rgba16ft,r32ft",
                   none,
                   {rgba16fTexture, r32fTexture},
                   std::string(noFloatLine) + noHalfLine},
        ListedCase{"colors=r11g11b10ft", halfOnly, {r11g11b10fTexture}, noFloatLine},
        ListedCase{"colors=r11g11b10ft", floatOnly, {r11g11b10fTexture}, ""},
        // RGB float is made with alpha where ES renders into no RGB of it: 32 bits never.
        ListedCase{"colors=rgba8t,rgb32ft",
                   bothFloat,
                   {rgba8Texture, rgba32fTexture},
                   madeAsLine("GL_RGB32F", 1, "GL_RGBA32F")},
        ListedCase{"colors=rgb16f,rgb16ft",
                   floatOnly,
                   {{GL_RGBA16F, 0, 0}, rgba16fTexture},
                   madeAsLine("GL_RGB16F", 0, "GL_RGBA16F") +
                       madeAsLine("GL_RGB16F", 1, "GL_RGBA16F")},
        ListedCase{"colors=rgb16ft", halfOnly, {{GL_RGB16F, GL_RGB, GL_HALF_FLOAT}}, ""},
        ListedCase{"colors=rgb32ft",
                   none,
                   {rgba32fTexture},
                   std::string(noFloatLine) + madeAsLine("GL_RGB32F", 0, "GL_RGBA32F")},
        // 16-bit normalized color only with EXT_texture_norm16, else 8 bits of it.
        ListedCase{"colors=r16t,rg16,rgba16t",
                   none,
                   {{GL_R8, GL_RED, GL_UNSIGNED_BYTE}, {GL_RG8, 0, 0}, rgba8Texture},
                   madeAsLine("GL_R16", 0, "GL_R8") + madeAsLine("GL_RG16", 1, "GL_RG8") +
                       madeAsLine("GL_RGBA16", 2, "GL_RGBA8")},
        ListedCase{"colors=r16t,rgba16",
                   {"GL_EXT_texture_norm16"},
                   {{GL_R16, GL_RED, GL_UNSIGNED_SHORT}, {GL_RGBA16, 0, 0}},
                   ""},
        // What ES 3.0 renders into without any extension stays as asked.
        ListedCase{"colors=rgb10a2t,srgba8t,r32uit,rg8i",
                   none,
                   {{GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
                    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
                    {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT},
                    {GL_RG8I, 0, 0}},
                   ""}));

// A desktop context makes every entry as asked: the screening is ES's alone.
using DesktopContext = FakeGlTest;
TEST_F(DesktopContext, MakesEveryColorsEntryAsAsked) {
    for (const char* version : {"4.5 (Compatibility Profile) Mesa", "4.5 (Core Profile) Mesa"}) {
        // Clears the log of the previous version's build, since colorImagesMade reads all of it.
        fakegl::reset();
        fakegl::script().version = version;
        // The profile mask has to agree with the version string, as both take part in telling a
        // core context from a compatibility one.
        fakegl::script().profileMask = std::string(version).find("Core") != std::string::npos
                                           ? GL_CONTEXT_CORE_PROFILE_BIT
                                           : 0;
        FramebufferObject fbo("colors=rgb32ft,r16t,rgb16f");
        EXPECT_EQ(printedBy([&] { fbo.initialize(16, 8); }), "") << version;
        const std::vector<Made> made = colorImagesMade();
        ASSERT_FALSE(made.empty()) << version;
        // The first entry is a texture with all three values, the last a renderbuffer with the
        // internal format alone. Both keep the RGB formats that an ES context would have replaced.
        EXPECT_EQ(made.front(), (Made{GL_RGB32F, GL_RGB, GL_FLOAT})) << version;
        EXPECT_EQ(made.back(), (Made{GL_RGB16F, 0, 0})) << version;
    }
}

// ---------------------------------------------------------------------------------------------
// Layered targets: what each ES version offers

class ESTargets : public ESContext {
  protected:
    void SetUp() override {
        ESContext::SetUp();
        // As through epoxy, whose entry points are never null: the version must decide.
        fakegl::Extensions extensions;
        // With the entry points present in each version scripted below, a refusal has to come from
        // the version or the extension list.
        extensions.layeredTargets = true;
        fakegl::setExtensions(extensions);
    }
};

struct LayeredCase {
    const char* version;
    std::vector<std::string> extensions;
    const char* mode;
    // Decides every expectation of the test: the return value, the initialized flag and the number
    // of objects generated.
    bool built;
    std::string printed;
};

std::ostream& operator<<(std::ostream& out, const LayeredCase& c) {
    return out << '"' << c.mode << "\" in " << c.version;
}

class ESTargetBuild : public ESTargets, public testing::WithParamInterface<LayeredCase> {};

// A build on a target the context lacks makes not a single object and says why in one line.
TEST_P(ESTargetBuild, BuildsOnlyTargetsTheContextHas) {
    const LayeredCase& c = GetParam();
    useExtensions(c.extensions);
    // Goes after useExtensions, which has just set the version to 3.2.
    fakegl::script().version = c.version;
    FramebufferObject fbo(c.mode);
    bool built = !c.built;
    // The size is square because the faces of a cube map must be; the same size then serves every
    // target.
    EXPECT_EQ(printedBy([&] { built = fbo.initialize(16, 16); }), c.printed);
    EXPECT_EQ(built, c.built);
    EXPECT_EQ(fbo.initialized, c.built);
    // A successful build takes one framebuffer and one glGenTextures call each for color and
    // depth. A refused one makes none of them, so the target has to be judged before anything is
    // generated.
    EXPECT_EQ(fakegl::countOf("glGenFramebuffers"), c.built ? 1u : 0u);
    EXPECT_EQ(fakegl::countOf("glGenTextures"), c.built ? 2u : 0u);
    for (const fakegl::Call& call : fakegl::calls()) {
        EXPECT_FALSE(isMissingInES(call)) << call.name;
    }
}

// Names the OES extension even though the EXT one is accepted in its place, as one of the cases
// below shows.
constexpr char noCubeArrayLine[] =
    "ERROR: FramebufferObject - GL_OES_texture_cube_map_array not supported!\n";

// Cube map arrays are tried on both sides of the rule: refused in 3.0 and 3.1 with no extension,
// built there with either the OES or the EXT one, and built in 3.2 without any.
INSTANTIATE_TEST_SUITE_P(
    Targets, ESTargetBuild,
    testing::Values(
        LayeredCase{"OpenGL ES 3.0 Mesa", none, "rgba=8t depth=24t target=cubearray layers=2",
                    false, noCubeArrayLine},
        LayeredCase{"OpenGL ES 3.1 Mesa", none, "rgba=8t depth=24t target=cubearray", false,
                    noCubeArrayLine},
        LayeredCase{"OpenGL ES 3.0 Mesa",
                    {"GL_OES_texture_cube_map_array"},
                    "rgba=8t depth=24t target=cubearray layers=2",
                    true,
                    ""},
        LayeredCase{"OpenGL ES 3.1 Mesa",
                    {"GL_EXT_texture_cube_map_array"},
                    "rgba=8t depth=24t target=cubearray",
                    true,
                    ""},
        LayeredCase{"OpenGL ES 3.2 Mesa", none, "rgba=8t depth=24t target=cubearray layers=2", true,
                    ""},
        // Cube maps, 2D arrays, 3D textures (with a 2D array of depth) and mip chains are ES 3.0's.
        LayeredCase{"OpenGL ES 3.0 Mesa", none, "rgba=8t depth=24t target=cube levels=all", true,
                    ""},
        LayeredCase{"OpenGL ES 3.0 Mesa", none, "rgba=8t depth=24t target=2darray layers=3", true,
                    ""},
        LayeredCase{"OpenGL ES 3.0 Mesa", none, "rgba=8t depth=24t target=3d layers=4 levels=2",
                    true, ""}));

struct AllLayersCase {
    const char* version;
    const char* mode;
    std::string printed; ///< empty where every layer is attached
};

std::ostream& operator<<(std::ostream& out, const AllLayersCase& c) {
    return out << '"' << c.mode << "\" in " << c.version;
}

class ESAllLayers : public ESTargets, public testing::WithParamInterface<AllLayersCase> {};

// Layered attachments are ES 3.2's (with its geometry shaders): before, setRenderLayer refuses
// them with one line, and rendering attaches the layer that stays selected.
TEST_P(ESAllLayers, AreAttachedFromES32On) {
    const AllLayersCase& c = GetParam();
    fakegl::script().version = c.version;
    FramebufferObject fbo(c.mode);
    // The inner ASSERT_TRUE leaves just the lambda, not the test. It is the outer comparison of
    // the printed text that ends the test when the build has complained.
    ASSERT_EQ(printedBy([&] { ASSERT_TRUE(fbo.initialize(16, 16)); }), "");
    fakegl::clearLog();
    EXPECT_EQ(printedBy([&] { fbo.setRenderLayer(FramebufferObject::allLayers); }), c.printed);
    const bool attached = c.printed.empty();
    // After a refusal the selection is still layer 0, the one a fresh object starts with.
    EXPECT_EQ(fbo.renderLayer(), attached ? FramebufferObject::allLayers : 0);
    // setRenderLayer only records the choice. The attachments change in beginRendering, which is
    // why a rendering pass follows before the attach calls are counted.
    EXPECT_EQ(fakegl::calls().size(), 0u) << "setRenderLayer makes no GL call";
    fbo.beginRendering(false);
    fbo.endRendering(false);
    // Color and depth, every layer of each.
    EXPECT_EQ(fakegl::countOf("glFramebufferTexture"), attached ? 2u : 0u);
}

#define ES_ALL_LAYERS_REFUSED                                                                      \
    "ERROR: FramebufferObject::setRenderLayer - all layers refused: this GL cannot attach every "  \
    "layer at once (OpenGL ES 3.2); nothing changed\n"

// Both sides of the 3.2 boundary, with cube, 2D array and 3D targets among them, as the version
// and not the target has to decide.
INSTANTIATE_TEST_SUITE_P(
    Targets, ESAllLayers,
    testing::Values(
        AllLayersCase{"OpenGL ES 3.0 Mesa", "rgba=8t depth=24t target=cube", ES_ALL_LAYERS_REFUSED},
        AllLayersCase{"OpenGL ES 3.1 Mesa", "rgba=8t depth=24t target=2darray layers=3",
                      ES_ALL_LAYERS_REFUSED},
        AllLayersCase{"OpenGL ES 3.2 Mesa", "rgba=8t depth=24t target=cube", ""},
        AllLayersCase{"OpenGL ES 3.2 Mesa", "rgba=8t depth=24t target=3d layers=4", ""}));

// Through GLEW a missing entry point is null: ES 3.2 without it refuses too, and never calls it.
TEST_F(ESContext, AllLayersNeedTheEntryPointAsWell) {
    // The plain ESContext fixture scripts ES 3.2 but does not switch on the layeredTargets entry
    // points, unlike ESTargets. The cube itself can still be built, because attaching one face at
    // a time does not need them.
    FramebufferObject fbo("rgba=8t depth=24t target=cube");
    ASSERT_EQ(printedBy([&] { ASSERT_TRUE(fbo.initialize(16, 16)); }), "");
    EXPECT_EQ(printedBy([&] { fbo.setRenderLayer(FramebufferObject::allLayers); }),
              ES_ALL_LAYERS_REFUSED);
    EXPECT_EQ(fbo.renderLayer(), 0);
}

// Every operation on a layered or mipmapped layout takes only calls ES has.
TEST_F(ESTargets, OperationsOnLayersAndLevelsMakeNoCallESLacks) {
    fakegl::script().version = "OpenGL ES 3.0 Mesa";
    for (const char* mode :
         {"rgba=8t depth=24t stencil=t target=cube levels=all",
          "colors=rgba8t,r32uit depth=24t target=2darray layers=3 levels=2",
          "rgba=16t depth=32t target=3d layers=4", "rgba=8t depth=24t target=cube samples=4"}) {
        SCOPED_TRACE(mode);
        // Cleared for each layout, so a call that ES lacks is reported under the mode that made
        // it.
        fakegl::clearLog();
        FramebufferObject fbo(mode);
        const std::string printed = printedBy([&] {
            ASSERT_TRUE(fbo.initialize(16, 16));
            // Layer 2 exists in every layout of the list: a cube has faces 0 to 5, the 2D array
            // here layers 0 to 2 and the 3D texture layers 0 to 3.
            fbo.setRenderLayer(2);
            fbo.beginRendering(false);
            fbo.endRendering(false);
            fbo.generateMipmaps();
            std::vector<float> pixels(16 * 16 * 4);
            // Attachment 0 is a normalized or float format in each layout, so RGBA with bytes or
            // floats is allowed. The region runs from (1, 1) to (5, 5) and fills 64 values at
            // most.
            EXPECT_TRUE(fbo.readColorAttachment(
                0, 1, 1, 4, 4, GL_RGBA,
                fbo.colorType == GL_UNSIGNED_BYTE ? GL_UNSIGNED_BYTE : GL_FLOAT, pixels.data()));
            // The rebuild belongs to the same captured output, so the line about 32-bit depth has
            // to appear once in total, not again when the images are made anew. The new size stays
            // square for the cube maps.
            EXPECT_TRUE(fbo.resize(8, 8));
            fbo.bindColorTexture(0);
            fbo.bindDepthTexture();
        });
        // Only depth=32's own line.
        EXPECT_EQ(printed,
                  std::string(mode).find("depth=32") != std::string::npos ? depth32Line : "");
        EXPECT_TRUE(fbo.isComplete());
        // The object is still alive here, so this covers the build, the operations and the resize,
        // but not the destructor.
        for (const fakegl::Call& call : fakegl::calls()) {
            EXPECT_FALSE(isMissingInES(call)) << call.name;
        }
    }
}

} // namespace
} // namespace fakegltest
