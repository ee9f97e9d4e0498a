// The capability report: the GL's strings and limits, and for each layout what a rebuild of
// the viewer's object made, asked of the GL rather than taken from the configuration. Printed
// as a terminal table, and written as JSON and Markdown by the tour.
#include "Report.h"

#include "Console.h"

#include "OutputFiles.h"
#include "StdoutCapture.h"
#include "ToolContext.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>

namespace {

struct Limit {
    const char* name;
    GLenum value;
    bool (*available)();
};

// Each limit is asked only where the GL has the version or extension that defines it.
const Limit limits[] = {
    {"GL_MAX_DRAW_BUFFERS", GL_MAX_DRAW_BUFFERS,
     [] { return GLEW_VERSION_2_0 != 0 || GLEW_ARB_draw_buffers != 0; }},
    {"GL_MAX_COLOR_ATTACHMENTS_EXT", GL_MAX_COLOR_ATTACHMENTS_EXT,
     [] { return GLEW_EXT_framebuffer_object != 0; }},
    {"GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB", GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB,
     [] { return GLEW_ARB_texture_rectangle != 0; }},
    {"GL_MAX_RENDERBUFFER_SIZE_EXT", GL_MAX_RENDERBUFFER_SIZE_EXT,
     [] { return GLEW_EXT_framebuffer_object != 0; }},
    {"GL_MAX_SAMPLES_EXT", GL_MAX_SAMPLES_EXT,
     [] { return GLEW_EXT_framebuffer_multisample != 0; }},
};

struct FormatName {
    GLint format;
    const char* name;
};

// The internal formats the ten layouts ask for and the sized ones a GL may report instead.
constexpr FormatName formatNames[] = {
    {GL_RGB, "GL_RGB"},
    {GL_RGBA, "GL_RGBA"},
    {GL_RGB8, "GL_RGB8"},
    {GL_RGBA8, "GL_RGBA8"},
    {GL_RGB16F_ARB, "GL_RGB16F"},
    {GL_RGBA16F_ARB, "GL_RGBA16F"},
    {GL_RGB32F_ARB, "GL_RGB32F"},
    {GL_RGBA32F_ARB, "GL_RGBA32F"},
    {GL_DEPTH_COMPONENT, "GL_DEPTH_COMPONENT"},
    {GL_DEPTH_COMPONENT16, "GL_DEPTH_COMPONENT16"},
    {GL_DEPTH_COMPONENT24, "GL_DEPTH_COMPONENT24"},
    {GL_DEPTH_COMPONENT32, "GL_DEPTH_COMPONENT32"},
    {GL_DEPTH_STENCIL_EXT, "GL_DEPTH_STENCIL"},
    {GL_DEPTH24_STENCIL8_EXT, "GL_DEPTH24_STENCIL8"},
};

std::string glString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

// The framebuffer queries, through the core entry points where the GL has them (a core profile
// need not offer EXT_framebuffer_object's) and the extension's before OpenGL 3.0.
struct FramebufferQueries {
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC attachmentParameter;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLGETRENDERBUFFERPARAMETERIVPROC renderbufferParameter;
};

FramebufferQueries framebufferQueries() {
    if (glBindFramebuffer != nullptr) {
        return {glBindFramebuffer, glGetFramebufferAttachmentParameteriv, glBindRenderbuffer,
                glGetRenderbufferParameteriv};
    }
    return {glBindFramebufferEXT, glGetFramebufferAttachmentParameterivEXT, glBindRenderbufferEXT,
            glGetRenderbufferParameterivEXT};
}

// The binding query of a texture target the class attaches.
GLenum textureBinding(GLenum target) {
    return target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE_ARB;
}

// The internal format of whatever is attached at `attachmentPoint` of the object's framebuffer
// (0 when nothing is). Bindings are put back as they were.
GLint attachedInternalFormat(const FramebufferObject& object, GLenum attachmentPoint) {
    const FramebufferQueries gl = framebufferQueries();
    const GLenum target = object.textureTarget;
    // Backup: the framebuffer, texture and renderbuffer bindings this changes.
    GLint savedFramebuffer = 0;
    GLint savedTexture = 0;
    GLint savedRenderbuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &savedFramebuffer);
    glGetIntegerv(textureBinding(target), &savedTexture);
    glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &savedRenderbuffer);

    gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, object.framebufferId);
    GLint type = GL_NONE;
    GLint name = 0;
    gl.attachmentParameter(GL_FRAMEBUFFER_EXT, attachmentPoint,
                           GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT, &type);
    gl.attachmentParameter(GL_FRAMEBUFFER_EXT, attachmentPoint,
                           GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &name);
    GLint format = 0;
    if (type == GL_TEXTURE) {
        glBindTexture(target, static_cast<GLuint>(name));
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    } else if (type == GL_RENDERBUFFER_EXT) {
        gl.bindRenderbuffer(GL_RENDERBUFFER_EXT, static_cast<GLuint>(name));
        gl.renderbufferParameter(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_INTERNAL_FORMAT_EXT, &format);
    }

    // Restore.
    gl.bindRenderbuffer(GL_RENDERBUFFER_EXT, static_cast<GLuint>(savedRenderbuffer));
    glBindTexture(target, static_cast<GLuint>(savedTexture));
    gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(savedFramebuffer));
    return format;
}

// GL_RENDERBUFFER_SAMPLES_EXT of renderbuffer `name`, with the binding put back.
GLint renderbufferSamples(GLuint name) {
    const FramebufferQueries gl = framebufferQueries();
    GLint savedRenderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &savedRenderbuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER_EXT, name);
    GLint samples = 0;
    gl.renderbufferParameter(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &samples);
    gl.bindRenderbuffer(GL_RENDERBUFFER_EXT, static_cast<GLuint>(savedRenderbuffer));
    return samples;
}

std::string hex(GLenum value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

std::string jsonFormat(GLint format) {
    return format == 0 ? "null" : std::to_string(format);
}

std::string milliseconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

std::string statusText(GLenum status) {
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT) {
        return "complete";
    }
    const char* name = FramebufferObject::statusName(status);
    return name != nullptr ? name : status == 0 ? "not built" : hex(status);
}

std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

GlCapabilities queryGlCapabilities(const char* windowSystem) {
    GlCapabilities gl;
    gl.profile = currentProfileName();
    gl.windowSystem = windowSystem;
    gl.version = glString(GL_VERSION);
    gl.vendor = glString(GL_VENDOR);
    gl.renderer = glString(GL_RENDERER);
    for (const Limit& limit : limits) {
        if (limit.available()) {
            GLint value = 0;
            glGetIntegerv(limit.value, &value);
            gl.limits.emplace_back(limit.name, value);
        }
    }
    return gl;
}

void recordWhatWasMade(const FramebufferObject& object, ModeRecord& record) {
    record.status = object.status();
    if (object.initialized && object.hasColor) {
        record.colorAttachments = object.colorAttachmentCount;
        record.colorInternalFormat = attachedInternalFormat(object, GL_COLOR_ATTACHMENT0_EXT);
    }
    if (object.initialized && object.hasDepth) {
        record.depthInternalFormat = attachedInternalFormat(object, GL_DEPTH_ATTACHMENT_EXT);
    }
    if (object.isMultisampled()) {
        if (object.hasColor) {
            record.colorSamples = renderbufferSamples(object.multisampleColorIds[0]);
        }
        if (object.hasDepth) {
            record.depthSamples = renderbufferSamples(object.multisampleDepthStencilId);
        }
    }
}

void recordBuild(ModeRecord& record, const std::function<void()>& build) {
    quorlith::StdoutCapture output;
    const auto start = std::chrono::steady_clock::now();
    build();
    glFinish();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    reportGlError("OpenGL ERROR after FBO initialization: %s\n");
    record.lines = output.finishLines();
    record.linesLost = output.failure();
    record.buildMilliseconds = elapsed.count();
}

ModeRecord recordMode(int index, const char* modeString) {
    // An object that was never created would only be created by reinitialize, ignoring the mode
    // string: create it as the first frame does, so that every entry is a rebuild.
    prepareFramebuffer();

    ModeRecord record;
    record.index = index;
    record.mode = modeString;
    recordBuild(record, [modeString] {
        framebuffer.reinitialize(framebufferWidth, framebufferHeight, modeString);
    });
    recordWhatWasMade(framebuffer, record);
    return record;
}

ModeRecord recordGivenMode(const char* modeString) {
    resetFramebuffer(modeString);
    ModeRecord record;
    record.given = true;
    record.mode = framebuffer.describe();
    // The first build of a new object: initialize reads nothing but the string it was made from.
    recordBuild(record, [] {
        framebuffer.initialize(framebufferWidth, framebufferHeight);
        framebufferReady = true;
    });
    recordWhatWasMade(framebuffer, record);
    return record;
}

std::vector<ModeRecord> recordModes(const char* const* modeStrings, int count) {
    std::vector<ModeRecord> records;
    for (int index = 0; index < count; ++index) {
        records.push_back(recordMode(index, modeStrings[index]));
    }
    return records;
}

std::string formatName(GLint format) {
    if (format == 0) {
        return "-";
    }
    for (const FormatName& entry : formatNames) {
        if (entry.format == format) {
            return hex(static_cast<GLenum>(format)) + " " + entry.name;
        }
    }
    return hex(static_cast<GLenum>(format));
}

namespace {

// The row's number in the table: its entry in the list, or "-" for the --mode layout.
std::string indexText(const ModeRecord& mode) {
    const std::string number = mode.given ? "-" : std::to_string(mode.index);
    return (number.size() < 2 ? " " : "") + number;
}

// One table of builds; `withSamples` adds the samples of the color and depth renderbuffers.
void appendTable(std::ostringstream& out, const std::vector<ModeRecord>& modes, bool withSamples) {
    const std::size_t modeWidth = withSamples ? 42 : 32;
    out << padded(" #", 4) << padded("mode", modeWidth) << padded("framebuffer", 13)
        << padded("color", 6) << padded("color format", 18) << padded("depth format", 27);
    if (withSamples) {
        out << padded("color samples", 14) << padded("depth samples", 14);
    }
    out << "build ms\n";
    for (const ModeRecord& mode : modes) {
        out << padded(indexText(mode), 4) << padded(mode.mode, modeWidth)
            << padded(statusText(mode.status), 13)
            << padded(std::to_string(mode.colorAttachments), 6)
            << padded(formatName(mode.colorInternalFormat), 18)
            << padded(formatName(mode.depthInternalFormat), 27);
        if (withSamples) {
            out << padded(std::to_string(mode.colorSamples), 14)
                << padded(std::to_string(mode.depthSamples), 14);
        }
        out << milliseconds(mode.buildMilliseconds) << "\n";
        for (const std::string& line : mode.lines) {
            out << "    | " << line << "\n";
        }
    }
}

// The JSON objects of a list of builds, one per line.
void appendJsonModes(std::ostringstream& out, const std::vector<ModeRecord>& modes) {
    const char* separator = "\n";
    for (const ModeRecord& mode : modes) {
        out << separator << "    {" << jsonModeFields(mode) << "}";
        separator = ",\n";
    }
    out << "\n  ]";
}

// One Markdown table of builds; `withSamples` as for appendTable.
void appendMarkdownTable(std::ostringstream& out, const std::vector<ModeRecord>& modes,
                         bool withSamples) {
    out << "| # | mode | framebuffer | color attachments | color format | depth format | "
        << (withSamples ? "color samples | depth samples | " : "")
        << "build ms | printed |\n|---|---|---|---|---|---|---|---|"
        << (withSamples ? "---|---|" : "") << "\n";
    for (const ModeRecord& mode : modes) {
        std::string printed;
        for (std::string line : mode.lines) {
            // A bar would end the table cell.
            for (std::size_t at = line.find('|'); at != std::string::npos;
                 at = line.find('|', at + 2)) {
                line.insert(at, "\\");
            }
            printed += (printed.empty() ? "`" : "<br>`") + line + "`";
        }
        out << "| " << (mode.given ? "-" : std::to_string(mode.index)) << " | `" << mode.mode
            << "` | " << statusText(mode.status) << " | " << mode.colorAttachments << " | "
            << formatName(mode.colorInternalFormat) << " | " << formatName(mode.depthInternalFormat)
            << " | ";
        if (withSamples) {
            out << mode.colorSamples << " | " << mode.depthSamples << " | ";
        }
        out << milliseconds(mode.buildMilliseconds) << " | " << printed << " |\n";
    }
}

} // namespace

std::string jsonModeFields(const ModeRecord& mode) {
    std::ostringstream out;
    const char* status = FramebufferObject::statusName(mode.status);
    out << "\"index\": " << (mode.given ? "null" : std::to_string(mode.index))
        << ", \"given\": " << (mode.given ? "true" : "false")
        << ", \"mode\": " << jsonString(mode.mode)
        << ", \"complete\": " << (mode.complete() ? "true" : "false")
        << ", \"status\": " << (status != nullptr ? jsonString(status) : "null")
        << ", \"colorAttachments\": " << mode.colorAttachments
        << ", \"colorInternalFormat\": " << jsonFormat(mode.colorInternalFormat)
        << ", \"depthInternalFormat\": " << jsonFormat(mode.depthInternalFormat)
        << ", \"colorSamples\": " << mode.colorSamples
        << ", \"depthSamples\": " << mode.depthSamples
        << ", \"buildMilliseconds\": " << milliseconds(mode.buildMilliseconds) << ", \"lines\": [";
    const char* lineSeparator = "";
    for (const std::string& line : mode.lines) {
        out << lineSeparator << jsonString(line);
        lineSeparator = ", ";
    }
    out << "]";
    return out.str();
}

std::string glTable(const GlCapabilities& gl) {
    std::ostringstream out;
    out << padded("OpenGL version", 36) << gl.version << "\n";
    out << padded("OpenGL vendor", 36) << gl.vendor << "\n";
    out << padded("OpenGL renderer", 36) << gl.renderer << "\n";
    if (!gl.profile.empty()) {
        out << padded("OpenGL profile", 36) << gl.profile << "\n";
    }
    if (!gl.windowSystem.empty()) {
        out << padded("window system", 36) << gl.windowSystem << "\n";
    }
    for (const auto& [name, value] : gl.limits) {
        out << padded(name, 36) << value << "\n";
    }
    return out.str();
}

std::string glMarkdown(const GlCapabilities& gl) {
    std::ostringstream out;
    out << "| OpenGL | |\n|---|---|\n";
    out << "| version | " << gl.version << " |\n";
    out << "| vendor | " << gl.vendor << " |\n";
    out << "| renderer | " << gl.renderer << " |\n";
    out << "| profile | " << gl.profile << " |\n";
    out << "| window system | " << gl.windowSystem << " |\n";
    for (const auto& [name, value] : gl.limits) {
        out << "| `" << name << "` | " << value << " |\n";
    }
    return out.str();
}

std::string glJson(const GlCapabilities& gl) {
    std::ostringstream out;
    out << "{\n";
    out << "    \"version\": " << jsonString(gl.version) << ",\n";
    out << "    \"vendor\": " << jsonString(gl.vendor) << ",\n";
    out << "    \"renderer\": " << jsonString(gl.renderer) << ",\n";
    out << "    \"profile\": " << jsonString(gl.profile) << ",\n";
    out << "    \"windowSystem\": " << jsonString(gl.windowSystem);
    for (const auto& [name, value] : gl.limits) {
        out << ",\n    " << jsonString(name) << ": " << value;
    }
    out << "\n  }";
    return out.str();
}

std::string reportTable(const Report& report) {
    std::ostringstream out;
    out << "Quorlith " << QUORLITH_VERSION << " capability report\n\n";
    out << glTable(report.gl) << "\n";
    appendTable(out, report.modes, false);
    if (!report.multisampleModes.empty()) {
        out << "\nmultisampled layouts (samples as the GL made them)\n";
        appendTable(out, report.multisampleModes, true);
    }
    return out.str();
}

std::string reportJson(const Report& report) {
    std::ostringstream out;
    out << "{\n  \"gl\": " << glJson(report.gl) << ",\n  \"modes\": [";
    appendJsonModes(out, report.modes);
    out << ",\n  \"multisampleModes\": [";
    appendJsonModes(out, report.multisampleModes);
    out << "\n}\n";
    return out.str();
}

std::string reportMarkdown(const Report& report) {
    std::ostringstream out;
    out << "# Quorlith " << QUORLITH_VERSION << " capability report\n\n";
    out << glMarkdown(report.gl) << "\n";
    appendMarkdownTable(out, report.modes, false);
    if (!report.multisampleModes.empty()) {
        out << "\n## Multisampled layouts\n\n";
        appendMarkdownTable(out, report.multisampleModes, true);
    }
    return out.str();
}

bool saveFile(const quorlith::OutputDirectory& directory, const std::string& name,
              const quorlith::WriteContents& contents) {
    const std::string failure = directory.writeFile(name, contents);
    if (!failure.empty()) {
        std::fprintf(stderr, "quorlith: cannot write %s: %s\n", directory.pathOf(name).c_str(),
                     failure.c_str());
        return false;
    }
    return true;
}

int runReport(const char* windowSystem, const char* givenMode) {
    Report report;
    report.gl = queryGlCapabilities(windowSystem);
    if (givenMode != nullptr) {
        report.modes.push_back(recordGivenMode(givenMode));
        // The list is built as without --mode: from the start layout, as the space key does.
        resetFramebuffer(startModeString);
    }
    const std::vector<ModeRecord> listed = recordModes(modeList, modeCount);
    report.modes.insert(report.modes.end(), listed.begin(), listed.end());
    report.multisampleModes = recordModes(multisampleReportModes, multisampleReportModeCount);
    printLine("%s", reportTable(report).c_str());
    const bool linesKept = allBuildLinesKept(report);
    return printedOutputExitCode() != 0 || !linesKept ? 1 : 0;
}

bool allBuildLinesKept(const Report& report) {
    for (const std::vector<ModeRecord>* modes : {&report.modes, &report.multisampleModes}) {
        for (const ModeRecord& mode : *modes) {
            if (!mode.linesLost.empty()) {
                std::fprintf(stderr,
                             "quorlith: the report lacks lines the builds printed: the capture "
                             "of standard output failed: %s\n",
                             mode.linesLost.c_str());
                return false;
            }
        }
    }
    return true;
}
