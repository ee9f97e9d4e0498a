// --explain (see Explain.h). What each token changed is read off the parse itself: the layout
// of the tokens before it against the layout with it, each on a new object, so the explanation
// cannot drift from what the parse does. The notes say why, where the grammar surprises.
#include "Explain.h"

#include "Console.h"

#include "Viewer.h"

#include <quorlith/FramebufferObject.h>
#include <quorlith/Layout.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

const char* const keys[] = {"rgba",    "rgb",    "depth",  "stencil",
                            "samples", "target", "layers", "levels"};
constexpr char keyList[] = "rgba, rgb, depth, stencil, samples, target, layers, levels";

// The texture targets in words, by the values of the "target" key.
struct TargetWords {
    GLenum target;
    const char* words;
};
constexpr TargetWords targetWords[] = {
    {GL_TEXTURE_RECTANGLE_ARB, "rectangle textures"},
    {GL_TEXTURE_2D, "2D textures"},
    {GL_TEXTURE_CUBE_MAP, "cube maps"},
    {GL_TEXTURE_2D_ARRAY, "2D array textures"},
    {GL_TEXTURE_3D, "3D textures"},
    {GL_TEXTURE_CUBE_MAP_ARRAY, "cube-map arrays"},
};

const char* wordsOfTarget(GLenum target) {
    for (const TargetWords& entry : targetWords) {
        if (entry.target == target) {
            return entry.words;
        }
    }
    return "rectangle textures";
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The space-separated tokens, as the parse splits them.
std::vector<std::string> tokensOf(const std::string& text) {
    std::vector<std::string> tokens;
    std::string::size_type start = text.find_first_not_of(' ');
    while (start != std::string::npos) {
        const std::string::size_type end = text.find(' ', start);
        tokens.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(' ', end);
    }
    return tokens;
}

// The layout in words, one phrase per attachment kind.
struct LayoutWords {
    std::string color;
    std::string depth;
    std::string stencil;
    std::string samples;
    std::string target;
    std::string layers;
    std::string levels;
};

std::string kindWord(bool texture, int count) {
    return std::string(texture ? "texture" : "renderbuffer") + (count > 1 ? "s" : "");
}

LayoutWords wordsOf(const std::string& modeString) {
    const FramebufferObject layout(modeString.c_str());
    LayoutWords words{"none",
                      "none",
                      "none",
                      "none",
                      wordsOfTarget(layout.textureTarget),
                      std::to_string(layout.layerCount),
                      layout.levelCount == FramebufferObject::allLevels
                          ? std::string("the full chain")
                          : std::to_string(layout.levelCount)};
    if (layout.hasColor) {
        const char* const precisions[] = {"8-bit", "half-float", "float"};
        const bool withAlpha = layout.colorFormatClass >= 3;
        const int count = layout.colorAttachmentCount;
        words.color = std::to_string(count) + " " + precisions[layout.colorFormatClass % 3] +
                      (withAlpha ? " RGBA " : " RGB ") + kindWord(layout.colorIsTexture, count);
    }
    if (layout.hasDepth) {
        const int bits = layout.depthInternalFormat == GL_DEPTH_COMPONENT16   ? 16
                         : layout.depthInternalFormat == GL_DEPTH_COMPONENT32 ? 32
                                                                              : 24;
        words.depth = std::to_string(bits) + "-bit " + kindWord(layout.depthIsTexture, 1);
    }
    if (layout.hasStencil) {
        words.stencil = kindWord(layout.stencilIsTexture, 1);
    }
    if (layout.sampleCount != 0) {
        words.samples = std::to_string(layout.sampleCount);
    }
    return words;
}

// Edits (insert, delete, replace, swap of neighbours) between two short words.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        for (std::size_t j = 0; j <= b.size(); ++j) {
            if (i == 0 || j == 0) {
                d[i][j] = i + j;
                continue;
            }
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

std::string skippedReason(const std::string& key) {
    std::string lower = key;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* known : keys) {
        if (lower == known) {
            return "\"" + key + "\" is no key: keys are lower case (\"" + known + "\")";
        }
    }
    // The nearest key within two edits; of keys as near, the longest, in which the same edits
    // change the smallest part ("trgt" is two edits from both "rgb" and "target").
    const char* nearest = nullptr;
    std::size_t nearestDistance = 3;
    for (const char* known : keys) {
        const std::size_t distance = editDistance(lower, known);
        if (distance < nearestDistance || (distance == nearestDistance && nearest != nullptr &&
                                           std::strlen(known) > std::strlen(nearest))) {
            nearest = known;
            nearestDistance = distance;
        }
    }
    if (nearest != nullptr) {
        return "\"" + key + "\" is no key; did you mean \"" + nearest +
               "\"? (the keys: " + keyList + ")";
    }
    return "\"" + key + "\" is no key (the keys: " + std::string(keyList) + ")";
}

// Where a color value is read otherwise than it looks.
void colorNotes(const std::string& value, const FramebufferObject& before,
                const FramebufferObject& after, std::vector<std::string>& notes) {
    if (has(value, "16") && has(value, "32")) {
        notes.push_back("the value holds both \"16\" and \"32\": \"32\" wins, float");
    } else if (has(value, "16x")) {
        notes.push_back("a \"16\" anywhere in the value asks for half float, here the \"16\" of "
                        "the count \"16x\"");
    }
    const std::string countText = std::to_string(after.colorAttachmentCount) + "x";
    const std::string::size_type at = value.find(countText);
    if (at != std::string::npos && at > 0 &&
        std::isdigit(static_cast<unsigned char>(value[at - 1])) != 0) {
        notes.push_back("the count is read from \"" + countText + "\" inside \"" +
                        value.substr(at - 1, countText.size() + 1) + "\": counts go from 2 to 16");
    }
    // Digits before an "x" that set no count: 1, or more than 16.
    const std::string::size_type x = value.find('x');
    std::string::size_type digits = x;
    while (digits != std::string::npos && digits > 0 &&
           std::isdigit(static_cast<unsigned char>(value[digits - 1])) != 0) {
        --digits;
    }
    if (x != std::string::npos && digits < x &&
        after.colorAttachmentCount == before.colorAttachmentCount) {
        const int written = std::stoi(value.substr(digits, std::min<std::size_t>(x - digits, 6)));
        if (written < 2 || written > FramebufferObject::maxColorAttachments) {
            notes.push_back("\"" + value.substr(digits, x + 1 - digits) +
                            "\" is no count the parse knows (2x to 16x): the count stays " +
                            std::to_string(after.colorAttachmentCount));
        }
    }
    if (!has(value, "8") && !has(value, "16") && !has(value, "32")) {
        notes.push_back("no precision in the value: 8 bits");
    }
}

void depthNotes(const std::string& value, std::vector<std::string>& notes) {
    const int found =
        (has(value, "16") ? 1 : 0) + (has(value, "24") ? 1 : 0) + (has(value, "32") ? 1 : 0);
    if (found == 0) {
        notes.push_back("no 16, 24 or 32 in the value: 24 bits");
    } else if (found > 1) {
        notes.push_back("more than one of 16, 24 and 32: the largest found decides");
    }
}

void separatorNotes(const std::string& token, std::vector<std::string>& notes) {
    if (has(token, "\t")) {
        notes.push_back("a tab does not end a token: only spaces do, so the value runs on");
    }
    if (has(token, ",") || has(token, ";")) {
        notes.push_back("a comma or semicolon does not end a token: only spaces do, so the value "
                        "runs on");
    }
}

void appendChange(std::ostringstream& out, const char* what, const std::string& before,
                  const std::string& after, bool& changed) {
    if (before != after) {
        out << "    " << what << ": " << before << " -> " << after << "\n";
        changed = true;
    }
}

// Whether the parse skips `token`'s value: a key it knows with a value that key does not take.
bool skipsItsValue(const std::string& token) {
    const quorlith::Layout layout = quorlith::parseLayout(token);
    return !layout.tokens.empty() &&
           layout.tokens.front().effect == quorlith::TokenEffect::unknownValue;
}

} // namespace

std::string explainModeString(const std::string& modeString) {
    std::ostringstream out;
    out << "mode string \"" << printable(modeString) << "\"\n";
    const std::vector<std::string> tokens = tokensOf(modeString);
    if (tokens.empty()) {
        out << "\nno tokens: the string changes nothing\n";
    }
    std::string readSoFar;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        const std::string::size_type equals = token.find('=');
        const std::string key = token.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : token.substr(equals + 1);
        out << "\ntoken " << i + 1 << "  " << printable(token) << "\n";
        std::vector<std::string> notes;
        separatorNotes(token, notes);
        if (std::find(std::begin(keys), std::end(keys), key) == std::end(keys)) {
            out << "    skipped: " << skippedReason(printable(key)) << "\n";
        } else {
            out << "    key \"" << key << "\", value \"" << printable(value) << "\"\n";
            const std::string withToken = readSoFar.empty() ? token : readSoFar + " " + token;
            const LayoutWords before = wordsOf(readSoFar);
            const LayoutWords after = wordsOf(withToken);
            bool changed = false;
            appendChange(out, "color", before.color, after.color, changed);
            appendChange(out, "depth", before.depth, after.depth, changed);
            appendChange(out, "stencil", before.stencil, after.stencil, changed);
            appendChange(out, "samples", before.samples, after.samples, changed);
            appendChange(out, "texture target", before.target, after.target, changed);
            appendChange(out, "layers", before.layers, after.layers, changed);
            appendChange(out, "mip levels", before.levels, after.levels, changed);
            if (!changed) {
                out << "    changes nothing: the tokens before it asked for the same\n";
            }
            if (key == "rgba" || key == "rgb") {
                colorNotes(value, FramebufferObject(readSoFar.c_str()),
                           FramebufferObject(withToken.c_str()), notes);
            } else if (key == "depth") {
                depthNotes(value, notes);
            } else if (key == "samples" && after.samples == "none") {
                notes.push_back("fewer than 2 samples, or no leading digits: no multisampling");
            } else if (skipsItsValue(token) && key == "target") {
                notes.push_back("target takes rect, 2d, cube, 2darray, 3d or cubearray, lower "
                                "case and whole: the value is skipped");
            } else if (skipsItsValue(token)) {
                notes.push_back(key + " takes a whole number from 1" +
                                (key == "levels" ? " or all" : "") +
                                ", digits only: the value is skipped");
            }
            readSoFar = withToken;
        }
        for (const std::string& note : notes) {
            out << "    note: " << note << "\n";
        }
    }
    out << "\ncanonical: " << FramebufferObject(modeString.c_str()).describe() << "\n";
    return out.str();
}

int runExplain(const char* modeString) {
    printLine("%s", explainModeString(modeString).c_str());
    // The explanation is all the run makes: lost, the run failed.
    return printedOutputExitCode();
}
