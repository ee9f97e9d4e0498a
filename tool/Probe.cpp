// The probe (see Probe.h): building each layout of the plan, asking the GL what it made, using
// it and reading it back, and the verdicts; ProbeOutput.cpp prints them.
#include "Probe.h"

#include "Baseline.h"

#include "Console.h"
#include "Options.h"

#include "SaveFile.h"
#include "ToolContext.h"
#include "Viewer.h"

#include "OutputFiles.h"

#include <quorlith/Layout.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

void (*probeReadbackFault)(const std::string& attachment, std::vector<float>& pixels) = nullptr;

namespace {

// What every layout is cleared to. Blue is above 1 so that a float attachment that holds only
// 0..1 is caught; the rest is exact in 8 bits and in half float.
constexpr GLfloat clearColor[4] = {0.25f, 0.5f, 1.5f, 0.75f};
constexpr GLclampd clearDepth = 0.5;
// The left half of the stencil is cleared to this, then a draw that passes only where the
// stencil equals it increments it; the right half stays 0, where the draw failed the test.
constexpr GLint stencilCleared = 1;
constexpr double stencilDrawnOver = 2.0;
// Within these a readback matches: a step of 8 bits is 0.004, one of a 16-bit depth 0.00002.
constexpr double colorTolerance = 0.01;
constexpr double depthTolerance = 0.001;

struct FormatTraits {
    bool isFloat;
    bool hasAlpha;
};

// What the internal format the GL reports holds; for a format not listed, what the mode asked.
FormatTraits traitsOf(GLint internalFormat, const FramebufferObject& object) {
    switch (internalFormat) {
    case GL_RGB:
    case GL_RGB8:
        return {false, false};
    case GL_RGBA:
    case GL_RGBA8:
        return {false, true};
    case GL_RGB16F_ARB:
    case GL_RGB32F_ARB:
    case GL_FLOAT_RGB16_NV:
    case GL_FLOAT_RGB32_NV:
        return {true, false};
    case GL_RGBA16F_ARB:
    case GL_RGBA32F_ARB:
    case GL_FLOAT_RGBA16_NV:
    case GL_FLOAT_RGBA32_NV:
        return {true, true};
    default:
        return {object.layout().colorIsFloat(), object.layout().colorHasAlpha()};
    }
}

// The expected color of an attachment of `traits`: clamped where it holds only 0..1, alpha 1
// where it has none.
std::vector<double> expectedColor(const FormatTraits& traits) {
    std::vector<double> expected;
    for (int channel = 0; channel < 4; ++channel) {
        const double value = clearColor[channel];
        expected.push_back(channel == 3 && !traits.hasAlpha ? 1.0
                           : traits.isFloat                 ? value
                                                            : std::clamp(value, 0.0, 1.0));
    }
    return expected;
}

// Compares the columns [x0, x1) of `pixels` (`channels` floats each, rows of probeSize) with
// `expected`; the pixel farthest from it is the one reported.
ReadbackCheck compare(const std::string& attachment, const std::vector<float>& pixels, int channels,
                      int x0, int x1, const std::vector<double>& expected, double tolerance) {
    ReadbackCheck check;
    check.attachment = attachment;
    check.expected = expected;
    double worst = -1.0;
    for (int y = 0; y < probeSize; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * probeSize + x) * channels;
            double distance = 0.0;
            for (int c = 0; c < channels; ++c) {
                const double difference = std::abs(pixels[at + c] - expected[c]);
                // A NaN is as far as it gets.
                distance = std::isnan(difference) ? INFINITY : std::max(distance, difference);
            }
            if (distance > worst) {
                worst = distance;
                check.read.assign(pixels.begin() + static_cast<std::ptrdiff_t>(at),
                                  pixels.begin() + static_cast<std::ptrdiff_t>(at + channels));
            }
        }
    }
    check.matches = worst <= tolerance;
    return check;
}

void planted(const std::string& attachment, std::vector<float>& pixels) {
    if (probeReadbackFault != nullptr) {
        probeReadbackFault(attachment, pixels);
    }
}

// A full-viewport draw for the stencil test, with color writes off: fixed-function in a
// compatibility context, a program of its own (made once) in a core one.
void drawFullViewport(bool core) {
    if (!core) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
        return;
    }
    static GLuint program = 0;
    static GLuint vertexArray = 0;
    if (program == 0) {
        // One triangle that covers the viewport, from the vertex number alone; GLSL 1.30 where
        // the GL is a forward-compatible 3.0 or newer without 3.3.
        const std::string version = GLEW_VERSION_3_3 ? "#version 330 core\n" : "#version 130\n";
        const std::string vertexText =
            version + "void main() {\n"
                      "    gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1),\n"
                      "                       float((gl_VertexID >> 1) * 4 - 1), 0.0, 1.0);\n"
                      "}\n";
        const std::string fragmentText = version + "out vec4 color;\n"
                                                   "void main() { color = vec4(1.0); }\n";
        const char* vertexSource = vertexText.c_str();
        const char* fragmentSource = fragmentText.c_str();
        program = glCreateProgram();
        for (const auto& [type, source] :
             {std::pair{GL_VERTEX_SHADER, vertexSource}, {GL_FRAGMENT_SHADER, fragmentSource}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        glGenVertexArrays(1, &vertexArray);
    }
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Clears every attachment to the known values, writes the stencil through a stencil-tested
// draw, resolves, and reads every attachment back.
std::vector<ReadbackCheck> useAndReadBack(FramebufferObject& object, GLint colorInternalFormat,
                                          bool core) {
    const bool hasStencil = object.hasStencil && object.hasDepth;
    object.beginRendering(false);
    // Set up: every color attachment drawn (the default is the first one only), every mask
    // open.
    const int colorCount = object.hasColor ? object.colorAttachmentCount : 0;
    std::vector<GLenum> drawBuffers;
    for (int index = 0; index < colorCount; ++index) {
        drawBuffers.push_back(FramebufferObject::colorAttachmentEnum(index));
    }
    if (drawBuffers.empty()) {
        glDrawBuffer(GL_NONE);
    } else if (glDrawBuffers != nullptr) {
        glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClearDepth(clearDepth);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (hasStencil) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, probeSize / 2, probeSize);
        glClearStencil(stencilCleared);
        glClear(GL_STENCIL_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);

        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, stencilCleared, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        drawFullViewport(core);
        // Restore what the next layout expects.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_STENCIL_TEST);
        glClearStencil(0);
    }
    object.endRendering(false);

    std::vector<ReadbackCheck> checks;
    const std::size_t pixelCount = static_cast<std::size_t>(probeSize) * probeSize;
    const FormatTraits traits = traitsOf(colorInternalFormat, object);
    for (int index = 0; index < colorCount; ++index) {
        const std::string name = "color " + std::to_string(index);
        std::vector<float> pixels(pixelCount * 4, NAN);
        object.readColorAttachment(index, GL_RGBA, GL_FLOAT, pixels.data());
        planted(name, pixels);
        checks.push_back(
            compare(name, pixels, 4, 0, probeSize, expectedColor(traits), colorTolerance));
    }
    if (object.hasDepth) {
        std::vector<float> pixels(pixelCount, NAN);
        object.readDepthAttachment(GL_FLOAT, pixels.data());
        planted("depth", pixels);
        checks.push_back(compare("depth", pixels, 1, 0, probeSize, {clearDepth}, depthTolerance));
    }
    if (hasStencil) {
        std::vector<GLubyte> values(pixelCount, 0xFF);
        bindObjectFramebuffer(objectReadTarget(), object.framebufferId);
        if (!object.hasColor) {
            glReadBuffer(GL_NONE);
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, probeSize, probeSize, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, values.data());
        bindObjectFramebuffer(objectReadTarget(), 0);
        std::vector<float> pixels(values.begin(), values.end());
        planted("stencil", pixels);
        checks.push_back(
            compare("stencil left", pixels, 1, 0, probeSize / 2, {stencilDrawnOver}, 0.0));
        checks.push_back(compare("stencil right", pixels, 1, probeSize / 2, probeSize, {0.0}, 0.0));
    }
    return checks;
}

// The layers setRenderLayer addresses at `level` of a layered layout.
int layersAt(const FramebufferObject& object, int level) {
    switch (object.textureTarget) {
    case GL_TEXTURE_CUBE_MAP:
        return 6;
    case GL_TEXTURE_2D_ARRAY:
        return object.layerCount;
    case GL_TEXTURE_CUBE_MAP_ARRAY:
        return 6 * object.layerCount;
    case GL_TEXTURE_3D:
        return std::max(1, object.layerCount >> level);
    default:
        return 1;
    }
}

bool isLayeredTarget(GLenum target) {
    return target == GL_TEXTURE_CUBE_MAP || target == GL_TEXTURE_2D_ARRAY ||
           target == GL_TEXTURE_3D || target == GL_TEXTURE_CUBE_MAP_ARRAY;
}

// A red for each layer of each level, distinct in 8 bits and below 1; the depth is the same.
double layerLevelValue(int layer, int level) {
    return (1.0 + layer + 16.0 * level) / 64.0;
}

// The worst pixel of a w x h read against `expected`, as compare() reports it.
ReadbackCheck compareAll(const std::string& attachment, const std::vector<float>& pixels,
                         int channels, const std::vector<double>& expected, double tolerance) {
    ReadbackCheck check;
    check.attachment = attachment;
    check.expected = expected;
    double worst = -1.0;
    for (std::size_t at = 0; at + static_cast<std::size_t>(channels) <= pixels.size();
         at += static_cast<std::size_t>(channels)) {
        double distance = 0.0;
        for (int c = 0; c < channels; ++c) {
            const double difference = std::abs(pixels[at + c] - expected[c]);
            distance = std::isnan(difference) ? INFINITY : std::max(distance, difference);
        }
        if (distance > worst) {
            worst = distance;
            check.read.assign(pixels.begin() + static_cast<std::ptrdiff_t>(at),
                              pixels.begin() + static_cast<std::ptrdiff_t>(at + channels));
        }
    }
    check.matches = worst <= tolerance;
    return check;
}

// Every layer of every level of a layered layout drawn on its own (a clear to its value), then
// each read back on its own: a layer drawn into another's place, a neighbour cleared with it, a
// face out of order or a level of the wrong size shows as a wrong value. The depth is checked
// where it is a texture; a depth renderbuffer is one image that every layer shares.
std::vector<ReadbackCheck> layersAndLevelsReadBack(FramebufferObject& object) {
    // Layer 0 exists at every level: chosen first, the level is never refused for a 3D slice
    // that its level does not have.
    for (int level = 0; level < object.levelCount; ++level) {
        object.setRenderLayer(0);
        object.setRenderLevel(level);
        for (int layer = 0; layer < layersAt(object, level); ++layer) {
            object.setRenderLayer(layer);
            object.beginRendering(false);
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
            const auto value = static_cast<GLfloat>(layerLevelValue(layer, level));
            glClearColor(value, 0.0f, 0.0f, 1.0f);
            glClearDepth(value);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            object.endRendering(false);
        }
    }
    std::vector<ReadbackCheck> checks;
    for (int level = 0; level < object.levelCount; ++level) {
        object.setRenderLayer(0);
        object.setRenderLevel(level);
        const std::size_t pixelCount =
            static_cast<std::size_t>(object.levelWidth(level)) * object.levelHeight(level);
        for (int layer = 0; layer < layersAt(object, level); ++layer) {
            object.setRenderLayer(layer);
            const std::string where =
                " layer " + std::to_string(layer) + " level " + std::to_string(level);
            const double value = layerLevelValue(layer, level);
            std::vector<float> pixels(pixelCount * 4, NAN);
            object.readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data());
            planted("color 0" + where, pixels);
            checks.push_back(
                compareAll("color 0" + where, pixels, 4, {value, 0.0, 0.0, 1.0}, colorTolerance));
            if (object.hasDepth && object.depthIsTexture) {
                std::vector<float> depth(pixelCount, NAN);
                object.readDepthAttachment(GL_FLOAT, depth.data());
                planted("depth" + where, depth);
                checks.push_back(compareAll("depth" + where, depth, 1, {value}, depthTolerance));
            }
        }
    }
    object.setRenderLayer(0);
    object.setRenderLevel(0);
    return checks;
}

bool lineStarts(const std::string& line, const char* start) {
    return line.rfind(start, 0) == 0;
}

// The extension each of the class's missing-extension lines names, as the line names it.
struct MissingExtensionMessage {
    quorlith::Message message;
    const char* extension;
};
constexpr MissingExtensionMessage missingExtensionMessages[] = {
    {quorlith::Message::missingFramebufferObject, "GL_EXT_framebuffer_object"},
    {quorlith::Message::missingPackedDepthStencil, "GL_EXT_packed_depth_stencil"},
    {quorlith::Message::missingMultiDrawArrays, "GLEW_EXT_multi_draw_arrays"},
    {quorlith::Message::missingTextureRectangle, "GL_ARB_texture_rectangle"},
    {quorlith::Message::missingFragmentProgram, "GL_ARB_fragment_program"},
    {quorlith::Message::missingFramebufferMultisample, "GL_EXT_framebuffer_multisample"},
    {quorlith::Message::missingFramebufferBlit, "GL_EXT_framebuffer_blit"},
    {quorlith::Message::missingCoreFramebuffer, "GL_ARB_framebuffer_object"},
};

// The extension a message of the class says is missing, or null for any other message.
const char* missingExtensionOf(quorlith::Message message) {
    for (const MissingExtensionMessage& entry : missingExtensionMessages) {
        if (entry.message == message) {
            return entry.extension;
        }
    }
    return nullptr;
}

// What the layout needs that the GL lacks: the extensions the class named as missing, in the
// order it printed them, and in a compatibility context the ones its extension path relies on
// for this layout.
std::vector<std::string> missingExtensions(const quorlith::Layout& asked,
                                           const std::vector<quorlith::Message>& messages,
                                           bool core) {
    std::vector<std::string> missing;
    const auto add = [&missing](const std::string& name) {
        if (std::find(missing.begin(), missing.end(), name) == missing.end()) {
            missing.push_back(name);
        }
    };
    for (const quorlith::Message message : messages) {
        if (const char* extension = missingExtensionOf(message); extension != nullptr) {
            add(extension);
        }
    }
    if (core) {
        return missing;
    }
    const bool anyTexture = (asked.hasColor && asked.firstColor().isTexture) ||
                            (asked.hasDepth && asked.depthIsTexture);
    const struct {
        bool needed;
        GLboolean present;
        const char* name;
    } needs[] = {
        {true, GLEW_EXT_framebuffer_object, "GL_EXT_framebuffer_object"},
        {asked.hasColor && asked.colorIsFloat(), GLEW_ARB_texture_float, "GL_ARB_texture_float"},
        {asked.hasStencil, GLEW_EXT_packed_depth_stencil, "GL_EXT_packed_depth_stencil"},
        {asked.sampleCount != 0, GLEW_EXT_framebuffer_multisample,
         "GL_EXT_framebuffer_multisample"},
        {asked.sampleCount != 0, GLEW_EXT_framebuffer_blit, "GL_EXT_framebuffer_blit"},
        {anyTexture && asked.textureTarget == GL_TEXTURE_RECTANGLE_ARB, GLEW_ARB_texture_rectangle,
         "GL_ARB_texture_rectangle"},
    };
    for (const auto& need : needs) {
        if (need.needed && !need.present) {
            add(need.name);
        }
    }
    return missing;
}

GLint limitOf(const GlCapabilities& gl, const std::string& name) {
    for (const auto& [limit, value] : gl.limits) {
        if (limit == name) {
            return value;
        }
    }
    return 0;
}

} // namespace

Verdict verdictOf(const ProbeRecord& record) {
    const bool readsBack = std::all_of(record.readback.begin(), record.readback.end(),
                                       [](const ReadbackCheck& check) { return check.matches; });
    // The class saying an extension is missing means it built something else than asked (or
    // nothing). An extension only the probe found missing decides unless the GL made the
    // layout work all the same: the row says what the GL made.
    const bool classNamedOne = record.classNamedMissing;
    const bool works = record.made.complete() && readsBack;
    if (!record.missingExtensions.empty() && (classNamedOne || !works)) {
        return Verdict::unsupported;
    }
    if (!record.made.complete()) {
        return Verdict::incomplete;
    }
    if (!readsBack) {
        return Verdict::wrong;
    }
    const bool adjusted =
        std::any_of(record.made.lines.begin(), record.made.lines.end(), [](const std::string& l) {
            return lineStarts(l, "WARNING: ") || l.find("ERROR") != std::string::npos;
        });
    return adjusted ? Verdict::adjusted : Verdict::working;
}

ProbeRecord probeLayout(const PlannedLayout& layout, bool core) {
    ProbeRecord record;
    record.cells = layout.cells;
    record.made.mode = layout.mode;
    // A fresh object per layout: nothing carries over from the one before.
    record.made.fresh = true;
    const quorlith::Layout asked = quorlith::parseLayout(layout.mode);
    auto object = std::make_unique<FramebufferObject>(layout.mode.c_str());
    recordBuild(record.made, [&object] { object->initialize(probeSize, probeSize); });
    recordWhatWasMade(*object, record.made);
    record.builtAs = object->describe();
    record.fallbackKept = object->initialized && asked.hasColor && asked.firstColor().isTexture &&
                          asked.colorIsFloat() &&
                          object->colorInternalFormat != asked.firstColor().internalFormat;
    const std::vector<quorlith::Message>& messages = object->latestBuildMessages();
    record.missingExtensions = missingExtensions(asked, messages, core);
    record.classNamedMissing =
        std::any_of(messages.begin(), messages.end(), [](quorlith::Message message) {
            return missingExtensionOf(message) != nullptr;
        });
    if (object->initialized && object->isComplete()) {
        record.readback = isLayeredTarget(object->textureTarget)
                              ? layersAndLevelsReadBack(*object)
                              : useAndReadBack(*object, record.made.colorInternalFormat, core);
    }
    record.verdict = verdictOf(record);
    // Nothing the probe did may show up as the next layout's GL error.
    while (glGetError() != GL_NO_ERROR) {
    }
    return record;
}

Probe runProbePlan(const char* windowSystem) {
    Probe probe;
    probe.gl = queryGlCapabilities(windowSystem);
    // The class's own decision: a forward-compatible context has no fixed-function drawing.
    const bool core = classTakesCorePath();
    ProbeLimits limits;
    limits.maxDrawBuffers = limitOf(probe.gl, "GL_MAX_DRAW_BUFFERS");
    limits.maxSamples = limitOf(probe.gl, "GL_MAX_SAMPLES_EXT");
    limits.hasTargetKey = modeStringHasTargetKey();
    limits.hasLayeredTargets = modeStringHasLayeredTargets();
    const std::vector<PlannedLayout> plan = probePlan(limits);
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t index = 0; index < plan.size(); ++index) {
        std::fprintf(stderr, "[%zu/%zu] %s\n", index + 1, plan.size(), plan[index].mode.c_str());
        probe.layouts.push_back(probeLayout(plan[index], core));
        probe.layouts.back().made.index = static_cast<int>(index);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    probe.seconds = elapsed.count();
    return probe;
}

namespace {

// What the probe prints after its table: there, after a blank line; beside --json's document,
// which standard output then holds alone, on standard error.
void printAfterTheTable(bool json, const std::string& text) {
    if (json) {
        std::fprintf(stderr, "%s", text.c_str());
    } else {
        printLine("\n%s", text.c_str());
    }
}

// The lowest of the exit statuses that apply, 0 when none does.
int lowestStatus(std::initializer_list<int> statuses) {
    int lowest = 0;
    for (const int status : statuses) {
        if (status != 0 && (lowest == 0 || status < lowest)) {
            lowest = status;
        }
    }
    return lowest;
}

} // namespace

int runProbe(const char* directory, const char* windowSystem, const ProbeOutput& output) {
    // Refused before the run: a baseline that is no probe's (a usage error, found before the
    // directory is made), and, as the tour refuses it, a directory that cannot take the files.
    std::string error;
    std::optional<BaselineVerdicts> baseline;
    if (output.baselineFile != nullptr) {
        baseline = loadBaseline(output.baselineFile, error);
        if (!baseline) {
            std::fprintf(stderr, "quorlith: --baseline %s is no probe.json: %s\n",
                         printable(output.baselineFile).c_str(), error.c_str());
            return usageExitCode;
        }
    }
    const std::unique_ptr<quorlith::OutputDirectory> root =
        quorlith::OutputDirectory::open(directory, error);
    if (root == nullptr) {
        std::fprintf(stderr, "quorlith: cannot write the probe into %s: %s\n",
                     printable(directory).c_str(), error.c_str());
        return probeFilesLostExitCode;
    }
    quorlith::removeTemporaryFileOnSignal();
    const Probe probe = runProbePlan(windowSystem);
    const std::string json = probeJson(probe);
    printLine("%s", output.json ? json.c_str() : probeTable(probe).c_str());
    bool worse = false;
    if (baseline) {
        const BaselineComparison comparison = compareWithBaseline(*baseline, probe);
        printAfterTheTable(output.json,
                           comparisonText(comparison, printable(output.baselineFile), *baseline));
        worse = comparison.anyWorse();
    }
    // Each file is tried, whatever happened to the other; only those written are named.
    std::vector<std::string> written;
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"probe.json", json},
                                     {"probe.md", probeMarkdown(probe)}}) {
        if (saveFile(*root, name, quorlith::textContents(text))) {
            written.push_back(printable(root->pathOf(name)));
        }
    }
    if (!written.empty()) {
        const std::string paths = written.size() == 2 ? written[0] + ", " + written[1] : written[0];
        printAfterTheTable(output.json, "probe: " + paths + "\n");
    }
    // The table and the files' paths are part of what the probe makes.
    const bool wrong =
        std::any_of(probe.layouts.begin(), probe.layouts.end(),
                    [](const ProbeRecord& record) { return record.verdict == Verdict::wrong; });
    const bool lost = written.size() != 2 || printedOutputExitCode() != 0;
    return lowestStatus({lost ? probeFilesLostExitCode : 0, wrong ? probeWrongExitCode : 0,
                         worse ? probeWorseExitCode : 0});
}
