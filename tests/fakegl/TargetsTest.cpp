// Cube-map layouts on the fake GL: every face of every texture specified at build, and the
// selection attached only when it changed, every texture attachment at once, as a cube face.
// (Array, 3D and layered targets take entry points the fake loads only where a test asks for
// them, as the OpenGL ES tests do; the real-GL tests cover them.) And which desktop GLs build a
// cube-map array at all.
#include "FakeGlTest.h"

#include <memory>

namespace fakegltest {
namespace {

constexpr int size = 32;

// The glFramebufferTexture2DEXT calls: attachment point, texture target, name and level.
struct Attached {
    GLenum point;
    GLenum target;
    GLuint name;
    int level;
    bool operator==(const Attached& other) const {
        return point == other.point && target == other.target && name == other.name &&
               level == other.level;
    }
};

std::ostream& operator<<(std::ostream& out, const Attached& a) {
    return out << std::hex << "0x" << a.point << " <- 0x" << a.target << std::dec << " " << a.name
               << " level " << a.level;
}

std::vector<Attached> textureAttachments() {
    std::vector<Attached> made;
    for (const fakegl::Call& call : fakegl::callsNamed("glFramebufferTexture2DEXT")) {
        made.push_back({static_cast<GLenum>(call.args[1]), static_cast<GLenum>(call.args[2]),
                        static_cast<GLuint>(call.args[3]), static_cast<int>(call.args[4])});
    }
    return made;
}

class CubeTargets : public FakeGlTest {
  protected:
    void build(const char* modeString) {
        fbo = std::make_unique<FramebufferObject>(modeString);
        EXPECT_EQ(printedBy([&] { fbo->initialize(size, size); }), "");
    }
    std::unique_ptr<FramebufferObject> fbo;
};

TEST_F(CubeTargets, EveryFaceOfEveryTextureIsSpecifiedAndFaceZeroAttached) {
    build("rgba=2x8t depth=24t stencil=t target=cube levels=2");
    // Two color cubes and the depth cube (twice: once for the stencil point), six faces each,
    // two levels each.
    std::vector<GLenum> faces;
    for (const fakegl::Call& call : fakegl::callsNamed("glTexImage2D")) {
        faces.push_back(static_cast<GLenum>(call.args[0]));
    }
    ASSERT_EQ(faces.size(), 4u * 6u * 2u);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(faces[i], GL_TEXTURE_CUBE_MAP_POSITIVE_X + (i % 6)) << i;
    }
    for (const Attached& attached : textureAttachments()) {
        EXPECT_EQ(attached.target, static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X));
        EXPECT_EQ(attached.level, 0);
    }
}

TEST_F(CubeTargets, TheSelectionIsAttachedOnceWhenItChanges) {
    build("rgba=2x8t depth=24t stencil=t target=cube levels=3");
    const FramebufferObject& o = *fbo;

    // Unchanged: a pass makes no attachment call.
    fakegl::clearLog();
    fbo->beginRendering(false);
    fbo->endRendering(false);
    EXPECT_TRUE(textureAttachments().empty());

    // Face 3 of level 2: every texture attachment once, before anything is drawn.
    fakegl::clearLog();
    fbo->setRenderLayer(3);
    fbo->setRenderLevel(2);
    EXPECT_TRUE(fakegl::calls().empty()); // choosing makes no GL call
    fbo->beginRendering(false);
    const GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3;
    EXPECT_EQ(textureAttachments(),
              (std::vector<Attached>{{GL_COLOR_ATTACHMENT0_EXT, face, o.colorAttachmentIds[0], 2},
                                     {GL_COLOR_ATTACHMENT1_EXT, face, o.colorAttachmentIds[1], 2},
                                     {GL_DEPTH_ATTACHMENT_EXT, face, o.depthStencilId, 2},
                                     {GL_STENCIL_ATTACHMENT_EXT, face, o.depthStencilId, 2}}));
    EXPECT_EQ(fakegl::argsOf("glViewport", 0), fakegl::args(0, 0, size >> 2, size >> 2));
    fbo->endRendering(false);

    // The same selection again: nothing to attach.
    fakegl::clearLog();
    fbo->setRenderLayer(3);
    fbo->beginRendering(false);
    fbo->endRendering(false);
    EXPECT_TRUE(textureAttachments().empty());
}

// The fake GL has no entry point to attach one layer of a texture, nor every layer at once: an
// array target is refused at build, and a cube's every layer at once when it is asked for.
TEST_F(CubeTargets, WithoutTheLayerEntryPointsNothingCallsThem) {
    FramebufferObject array("rgba=8t target=2darray layers=2");
    bool built = true;
    EXPECT_EQ(printedBy([&] { built = array.initialize(size, size); }),
              "ERROR: FramebufferObject - GL_EXT_texture_array not supported!\n");
    EXPECT_FALSE(built);
    EXPECT_FALSE(array.initialized);
    EXPECT_EQ(fakegl::countOf("glGenFramebuffersEXT"), 0u);

    build("rgba=8t depth=24t target=cube");
    EXPECT_EQ(printedBy([&] { fbo->setRenderLayer(FramebufferObject::allLayers); }),
              "ERROR: FramebufferObject::setRenderLayer - all layers refused: this GL cannot "
              "attach every layer at once (OpenGL 3.2); nothing changed\n");
    EXPECT_EQ(fbo->renderLayer(), 0);
}

// ---------------------------------------------------------------------------------------------
// Cube-map arrays: OpenGL 4.0's, ARB_texture_cube_map_array's before

struct CubeArrayCase {
    const char* version;
    bool textureCubeMapArray; ///< GLEW_ARB_texture_cube_map_array
    const char* mode;
    std::string printed;      ///< empty where the layout is built
    std::size_t versionReads; ///< glGetString(GL_VERSION) calls: the kind, and the version
};

std::ostream& operator<<(std::ostream& out, const CubeArrayCase& c) {
    return out << '"' << c.mode << "\" in " << c.version
               << (c.textureCubeMapArray ? " with the extension" : "");
}

class CubeArrays : public FakeGlTest, public testing::WithParamInterface<CubeArrayCase> {};

// A GL without them takes the target for an invalid enumerant: the build is refused with the
// line naming the extension before any object is made, so the only calls are the ones that
// tell the kind of context and the version. Every other target builds there as before, and
// asks nothing more than it did.
TEST_P(CubeArrays, AreBuiltOnlyWhereTheDesktopGLHasThem) {
    const CubeArrayCase& c = GetParam();
    fakegl::script().version = c.version;
    const bool core = std::string(c.version).find("Core") != std::string::npos;
    fakegl::script().profileMask = core ? GL_CONTEXT_CORE_PROFILE_BIT : 0;
    fakegl::Extensions extensions;
    extensions.layeredTargets = true;
    extensions.textureCubeMapArray = c.textureCubeMapArray;
    fakegl::setExtensions(extensions);

    FramebufferObject fbo(c.mode);
    bool built = false;
    EXPECT_EQ(printedBy([&] { built = fbo.initialize(size, size); }), c.printed);
    const bool refused = !c.printed.empty();
    EXPECT_EQ(built, !refused);
    EXPECT_EQ(fbo.initialized, !refused);
    EXPECT_EQ(fbo.usesCoreProfile(), core);
    EXPECT_EQ(argumentColumn("glGetString", 0), std::vector<GLenum>(c.versionReads, GL_VERSION));
    EXPECT_EQ(fakegl::countOf("glGenTextures"), refused ? 0u : 2u);
    EXPECT_EQ(fakegl::countOf(core ? "glGenFramebuffers" : "glGenFramebuffersEXT"),
              refused ? 0u : 1u);
    if (refused) {
        for (const fakegl::Call& call : fakegl::calls()) {
            EXPECT_TRUE(call.name == "glGetString" || call.name == "glGetIntegerv") << call.name;
        }
        EXPECT_EQ(fbo.latestBuildMessages(),
                  std::vector<quorlith::Message>{quorlith::Message::missingDesktopCubeMapArray});
        EXPECT_EQ(fbo.colorAttachmentIds[0], 0u);
        EXPECT_EQ(fbo.depthStencilId, 0u);
    }
}

constexpr char noDesktopCubeArrayLine[] =
    "ERROR: FramebufferObject - GL_ARB_texture_cube_map_array not supported!\n";
constexpr char compatibility33[] = "3.3 (Compatibility Profile) Mesa";
constexpr char core33[] = "3.3 (Core Profile) Mesa";
constexpr char cubeArray[] = "rgba=8t depth=24t target=cubearray layers=2";

INSTANTIATE_TEST_SUITE_P(
    Targets, CubeArrays,
    testing::Values(
        CubeArrayCase{compatibility33, false, cubeArray, noDesktopCubeArrayLine, 2},
        CubeArrayCase{core33, false, cubeArray, noDesktopCubeArrayLine, 2},
        // The extension listed, the version is not read.
        CubeArrayCase{compatibility33, true, cubeArray, "", 1},
        CubeArrayCase{core33, true, cubeArray, "", 1},
        CubeArrayCase{"4.0 (Compatibility Profile) Mesa", false, cubeArray, "", 2},
        CubeArrayCase{"4.6 (Core Profile) Mesa", false, cubeArray, "", 2},
        // Only the cube-map array needs them, and only its build asks.
        CubeArrayCase{compatibility33, false, "rgba=8t depth=24t target=cube", "", 1},
        CubeArrayCase{core33, false, "rgba=8t depth=24t target=2darray layers=3", "", 1},
        CubeArrayCase{compatibility33, false, "rgba=8t depth=24t target=3d layers=4", "", 1}));

} // namespace
} // namespace fakegltest
