// The probe on the real GL, in a surfaceless EGL context (no X at all): every layout of the
// plan gets the verdict its string calls for on this GL (a model written here from the string
// and the GL's limits), also with an extension hidden, and a planted wrong readback is reported
// as "complete but wrong". Run with --profile=core for a core-profile context, --profile=es for
// OpenGL ES 3.
#include "Probe.h"
#include "TemporaryDirectory.h"
#include "ToolContext.h"

#include <quorlith/FramebufferObject.h>
#include <quorlith/Layout.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The context the probe runs in: --profile=core on the command line asks for a core profile,
// --profile=es for OpenGL ES.
ContextProfile requestedProfile = ContextProfile::compatibility;

// What the test's context lacks: the main test runs with nothing hidden, the others each in a
// process of its own with MESA_EXTENSION_OVERRIDE set.
struct Hidden {
    bool textureFloat = false;
    bool multisample = false;
};

// The verdict the layout's string calls for on llvmpipe with its limits: built as asked and
// working, except where the class must adjust the string or the GL lacks what it needs.
Verdict expectedVerdict(const std::string& mode, const GlCapabilities& gl, Hidden hidden) {
    const quorlith::Layout asked = quorlith::parseLayout(mode);
    GLint maxDrawBuffers = 0;
    GLint maxSamples = 0;
    for (const auto& [name, value] : gl.limits) {
        maxDrawBuffers = name == "GL_MAX_DRAW_BUFFERS" ? value : maxDrawBuffers;
        maxSamples = name == "GL_MAX_SAMPLES_EXT" ? value : maxSamples;
    }
    // Float color of ARB_texture_float: r11g11b10f is EXT_packed_float's, which stays.
    bool textureFloatColor = false;
    for (int index = 0; index < asked.colorCount(); ++index) {
        textureFloatColor =
            textureFloatColor || (asked.colors[index].isFloat() &&
                                  asked.colors[index].internalFormat != GL_R11F_G11F_B10F);
    }
    if ((hidden.textureFloat && textureFloatColor) ||
        (hidden.multisample && asked.sampleCount != 0)) {
        return Verdict::unsupported;
    }
    // OpenGL ES refuses rectangle textures, renders into no RGB32F (RGB=32 and a listed rgb32f
    // are both made with alpha, said on a line) and has no 32-bit integer depth.
    const bool es = requestedProfile == ContextProfile::es;
    bool listedRgb32f = false;
    for (int index = 0; asked.hasColor && index < asked.colorCount(); ++index) {
        listedRgb32f = listedRgb32f || asked.colors[index].internalFormat == GL_RGB32F;
    }
    if (es && mode.find("target=rect") != std::string::npos) {
        return Verdict::incomplete;
    }
    const bool esAdjusts = es && ((asked.hasColor && listedRgb32f) ||
                                  (asked.hasDepth && !asked.hasStencil &&
                                   asked.depthInternalFormat == GL_DEPTH_COMPONENT32));
    if (asked.hasStencil && !asked.hasDepth) {
        // The class says it cannot make a stencil alone; with nothing else there is nothing.
        return asked.hasColor ? Verdict::adjusted : Verdict::incomplete;
    }
    const bool lowered = (asked.hasColor && asked.colorAttachmentCount > maxDrawBuffers) ||
                         asked.sampleCount > maxSamples;
    // A stencil packs with 24-bit depth, or with float depth after d32f.
    const bool depthReset = asked.hasStencil && asked.depthBits() != 24 && !asked.depthIsFloat();
    // A compare function needs a depth texture: said on a warning line, without effect.
    const bool compareDropped =
        asked.compareFunction != GL_NONE && !(asked.hasDepth && asked.depthIsTexture);
    return lowered || depthReset || compareDropped || esAdjusts ? Verdict::adjusted
                                                                : Verdict::working;
}

const Probe& wholeProbe() {
    static const Probe probe = runProbePlan("EGL");
    return probe;
}

// The checks of a layered layout: one a layer of every level for the color, and as many for
// a depth texture (a depth renderbuffer, shared by the layers, is not read per layer).
std::size_t layeredChecks(const FramebufferObject& asked) {
    std::size_t layers = 0;
    for (int level = 0; level < asked.levelCount; ++level) {
        switch (asked.textureTarget) {
        case GL_TEXTURE_CUBE_MAP:
            layers += 6;
            break;
        case GL_TEXTURE_CUBE_MAP_ARRAY:
            layers += static_cast<std::size_t>(6 * asked.layerCount);
            break;
        case GL_TEXTURE_3D:
            layers += static_cast<std::size_t>(std::max(1, asked.layerCount >> level));
            break;
        default:
            layers += static_cast<std::size_t>(asked.layerCount);
        }
    }
    return layers * (asked.hasDepth && asked.depthIsTexture ? 2 : 1);
}

bool isLayered(GLenum target) {
    return target == GL_TEXTURE_CUBE_MAP || target == GL_TEXTURE_2D_ARRAY ||
           target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP_ARRAY;
}

void expectModelVerdicts(Hidden hidden) {
    const Probe& probe = wholeProbe();
    ASSERT_GT(probe.layouts.size(), 100u);
    for (const ProbeRecord& record : probe.layouts) {
        SCOPED_TRACE(record.made.mode);
        EXPECT_EQ(verdictName(record.verdict),
                  std::string(verdictName(expectedVerdict(record.made.mode, probe.gl, hidden))));
        if (record.verdict == Verdict::working || record.verdict == Verdict::adjusted) {
            // Read back: each color attachment made, the depth, both halves of the stencil.
            const FramebufferObject asked(record.made.mode.c_str());
            const std::size_t expectedChecks =
                isLayered(asked.textureTarget)
                    ? layeredChecks(asked)
                    : static_cast<std::size_t>(asked.hasColor ? record.made.colorAttachments : 0) +
                          (asked.hasDepth ? 1 : 0) + (asked.hasDepth && asked.hasStencil ? 2 : 0);
            EXPECT_EQ(record.readback.size(), expectedChecks);
            for (const ReadbackCheck& check : record.readback) {
                EXPECT_TRUE(check.matches) << check.attachment;
            }
        }
    }
}

TEST(ProbeOnThisGl, EveryLayoutGetsTheVerdictItsStringCallsFor) {
    expectModelVerdicts({});
    EXPECT_EQ(wholeProbe().gl.windowSystem, "EGL");
    EXPECT_EQ(wholeProbe().gl.profile, profileName(requestedProfile));
}

TEST(ProbeOnThisGl, MultisampledLayoutsAreMadeWithTheirSamplesAndResolved) {
    int multisampled = 0;
    for (const ProbeRecord& record : wholeProbe().layouts) {
        const FramebufferObject asked(record.made.mode.c_str());
        if (asked.sampleCount != 0 && record.verdict == Verdict::working) {
            ++multisampled;
            // The GL may make more samples than asked (llvmpipe makes 4 of 2), never fewer.
            EXPECT_GE(record.made.colorSamples, asked.sampleCount) << record.made.mode;
            if (asked.hasDepth) {
                EXPECT_EQ(record.made.depthSamples, record.made.colorSamples) << record.made.mode;
            }
        }
    }
    EXPECT_GT(multisampled, 20);
}

TEST(WithoutTextureFloat, FloatColorLayoutsAreNotSupportedAndTheRestAsBefore) {
    expectModelVerdicts({true, false});
}

TEST(WithoutMultisampleExtension, MultisampledLayoutsAreNotSupportedAndTheRestAsBefore) {
    expectModelVerdicts({false, true});
}

// The seam plants one wrong value in one readback: the first channel of a pixel in the left
// half, where the stencil was drawn over.
std::string plantedAttachment;
void plantWrongValue(const std::string& attachment, std::vector<float>& pixels) {
    if (attachment == plantedAttachment) {
        pixels[pixels.size() / 2] += 0.5f;
    }
}

double farthestChannel(const ReadbackCheck& check) {
    double distance = 0.0;
    for (std::size_t c = 0; c < check.read.size() && c < check.expected.size(); ++c) {
        distance = std::max(distance, std::abs(check.read[c] - check.expected[c]));
    }
    return distance;
}

TEST(ProbeReadback, APlantedWrongValueMakesACompleteLayoutCompleteButWrong) {
    const struct {
        const char* mode;
        const char* attachment; // the readback planted
        const char* check;      // the check that must fail
    } cases[] = {
        {"rgba=2x16t", "color 1", "color 1"},
        {"rgba=8t depth=24t", "depth", "depth"},
        {"rgba=8 depth=24 stencil", "stencil", "stencil left"},
        {"rgba=4x32t depth=24t stencil=t samples=4", "color 3", "color 3"},
        // Each attachment of a "colors" layout as its own kind: integers, float beyond 0..1.
        {"colors=rgba8t,r16it depth=24t", "color 1", "color 1"},
        {"colors=rg16ft,r32ui samples=4", "color 0", "color 0"},
        {"colors=r32ui,rgba16i", "color 1", "color 1"},
        {"rgba=8t depthstencil=d32fs8t", "stencil", "stencil left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const PlannedLayout layout{c.mode, {}};
        probeReadbackFault = nullptr;
        ASSERT_EQ(probeLayout(layout, requestedProfile).verdict, Verdict::working);

        plantedAttachment = c.attachment;
        probeReadbackFault = plantWrongValue;
        const ProbeRecord record = probeLayout(layout, requestedProfile);
        probeReadbackFault = nullptr;
        EXPECT_TRUE(record.made.complete());
        EXPECT_EQ(record.verdict, Verdict::wrong);
        for (const ReadbackCheck& check : record.readback) {
            EXPECT_EQ(check.matches, check.attachment != c.check) << check.attachment;
            if (check.attachment == c.check) {
                // The pixel reported is the planted one.
                ASSERT_EQ(check.read.size(), check.expected.size());
                EXPECT_NEAR(farthestChannel(check), 0.5, 0.02) << check.attachment;
            }
        }
    }
}

// The probe's exit status: 3 when a layout is complete but wrong, and that before the 4 of a
// worse verdict than the baseline's, since the lowest status that applies wins.
TEST(ProbeExitStatus, CompleteButWrongIsThreeAndWinsOverAWorseVerdict) {
    const testsupport::TemporaryDirectory scratch;
    const std::string baseline = (scratch / "baseline.json").string();
    std::ofstream(baseline) << "{\"layouts\": [{\"mode\": \"rgb=8t\", "
                               "\"verdict\": \"complete and working\"}]}\n";
    const struct {
        bool planted;
        const char* baselineFile;
        int status;
    } cases[] = {
        {false, nullptr, 0},
        {false, baseline.c_str(), 0},
        {true, nullptr, probeWrongExitCode},
        {true, baseline.c_str(), probeWrongExitCode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.planted ? "planted" : "clean") + ", baseline " +
                     (c.baselineFile != nullptr ? "yes" : "no"));
        plantedAttachment = "color 0";
        probeReadbackFault = c.planted ? plantWrongValue : nullptr;
        const int status = runProbe((scratch / "probe").c_str(), "EGL", {false, c.baselineFile});
        probeReadbackFault = nullptr;
        EXPECT_EQ(status, c.status);
    }
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--profile=core") == 0) {
            requestedProfile = ContextProfile::core;
        } else if (std::strcmp(argv[i], "--profile=es") == 0) {
            requestedProfile = ContextProfile::es;
        }
    }
    if (!openToolContext(argc, argv, {}, requestedProfile, false)) {
        return 1;
    }
    return RUN_ALL_TESTS();
}
