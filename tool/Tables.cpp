// The formatting the report and the probe share: names of statuses and formats, JSON strings,
// Markdown cells, padded columns and the GL's header in each form.
#include "Tables.h"

#include <quorlith/FramebufferObject.h>

#include <cstdio>
#include <sstream>

namespace {

// One row of the lookup table that formatName scans from the top; the first row whose value
// matches gives the name, and a value with no row is shown as its number alone.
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

// Pads to at least four upper-case digits, so 0x500 becomes "0x0500"; a larger value takes more
// digits. Even eight digits with the prefix and the terminator need 11 of the 16 bytes.
std::string hex(GLenum value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// JSON gets the format as a plain decimal number, and 0 as null, where formatName shows "-".
std::string jsonFormat(GLint format) {
    return format == 0 ? "null" : std::to_string(format);
}

} // namespace

// Rounds rather than cuts, so 1.239 gives "1.24". jsonModeFields writes the result unquoted, so it
// must stay a bare number with no unit.
std::string milliseconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string statusText(GLenum status) {
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT) {
        return "complete";
    }
    const char* name = FramebufferObject::statusName(status);
    // The null test must come before the name becomes a std::string, which cannot be built from a
    // null pointer. Only a status without a name gets as far as the test for 0 and the number.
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
    // The comparison also guards the subtraction, which is unsigned and would wrap for a longer
    // text. "OpenGL version" has 14 characters, so width 36 adds 22 spaces; a text of exactly 36
    // still gets one.
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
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

std::string markdownCell(std::string text) {
    // A bar would end the table cell.
    for (std::size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + 2)) {
        // The insertion moves the bar to at + 1, so the search goes on from at + 2; starting any
        // earlier would find the same bar again without end. "a|b" is found at 1, becomes "a\|b",
        // and the search resumes at 3.
        text.insert(at, "\\");
    }
    return text;
}

std::string jsonModeFields(const ModeRecord& mode) {
    std::ostringstream out;
    // Null when the status has no name, which becomes a JSON null below; statusText would give
    // words or a number instead.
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
    // Empty before the first line and a comma after it, so a record without lines gives [] and no
    // comma trails.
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
    // An empty profile or window system drops its row here, while the Markdown and JSON forms keep
    // the entry with an empty value.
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
    // No comma here: each limit writes its own in front, so the object stays valid when there are
    // no limits.
    out << "    \"windowSystem\": " << jsonString(gl.windowSystem);
    for (const auto& [name, value] : gl.limits) {
        out << ",\n    " << jsonString(name) << ": " << value;
    }
    // Ends without a newline, so the caller can put a comma or a brace straight after the object.
    out << "\n  }";
    return out.str();
}
