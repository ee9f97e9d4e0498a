// --explain (see Explain.h). The tokens are the parse's own, and what each token changed is read
// off the parse itself: the layout folded from the tokens before it against the layout with it
// folded in too, each as a build makes it, so the explanation cannot drift from what the parse
// and the build do, and takes time linear in the string. The notes say why, where the grammar
// surprises.
#include "Explain.h"

#include "Console.h"

#include <quorlith/Layout.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

using quorlith::Layout;

// The keys as the explanation lists them: "rgba, rgb, depth, stencil, samples, target".
std::string keyList() {
    std::string list;
    for (std::size_t i = 0; i < quorlith::layoutKeyCount; ++i) {
        list += (i == 0 ? "" : ", ") + std::string(quorlith::layoutKeys[i]);
    }
    return list;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The layout in words, one phrase per attachment kind.
struct LayoutWords {
    std::string color;
    std::string depth;
    std::string stencil;
    std::string samples;
    std::string target;
    std::string compare;
    std::string layers;
    std::string levels;
};

// The texture targets in words, by the values of the "target" key.
const char* wordsOfTarget(GLenum target) {
    const struct {
        GLenum target;
        const char* words;
    } targets[] = {{GL_TEXTURE_2D, "2D textures"},
                   {GL_TEXTURE_CUBE_MAP, "cube maps"},
                   {GL_TEXTURE_2D_ARRAY, "2D array textures"},
                   {GL_TEXTURE_3D, "3D textures"},
                   {GL_TEXTURE_CUBE_MAP_ARRAY, "cube-map arrays"}};
    for (const auto& entry : targets) {
        if (entry.target == target) {
            return entry.words;
        }
    }
    return "rectangle textures";
}

std::string kindWord(bool texture, int count) {
    return std::string(texture ? "texture" : "renderbuffer") + (count > 1 ? "s" : "");
}

// The depth texture's compare function as the "compare" key names it, "none" without one.
std::string compareName(GLenum function) {
    const struct {
        GLenum function;
        const char* name;
    } names[] = {{GL_NEVER, "never"},       {GL_LESS, "less"},     {GL_LEQUAL, "lequal"},
                 {GL_EQUAL, "equal"},       {GL_GEQUAL, "gequal"}, {GL_GREATER, "greater"},
                 {GL_NOTEQUAL, "notequal"}, {GL_ALWAYS, "always"}};
    for (const auto& entry : names) {
        if (entry.function == function) {
            return entry.name;
        }
    }
    return "none";
}

// The attachments of a "colors" layout, runs of one format as "N x name":
// "4 attachments: rgba8 texture, 2 x rgba16f textures, r32ui texture".
std::string listedColors(const Layout& layout) {
    std::string text = std::to_string(layout.colorAttachmentCount) +
                       (layout.colorAttachmentCount > 1 ? " attachments: " : " attachment: ");
    for (int i = 0; i < layout.colorAttachmentCount;) {
        const quorlith::ColorFormat& format = layout.colors[i];
        int run = 1;
        while (i + run < layout.colorAttachmentCount && layout.colors[i + run] == format) {
            ++run;
        }
        const char* name = format.name();
        text += std::string(i == 0 ? "" : ", ") + (run > 1 ? std::to_string(run) + " x " : "") +
                (name != nullptr     ? name
                 : format.hasAlpha() ? "rgba"
                                     : "rgb") +
                " " + kindWord(format.isTexture, run);
        i += run;
    }
    return text;
}

// What a build of `layout` makes, in words.
LayoutWords wordsOf(const Layout& requested) {
    const Layout layout = requested.whatABuildMakes();
    LayoutWords words{"none",
                      "none",
                      "none",
                      "none",
                      wordsOfTarget(layout.textureTarget),
                      compareName(layout.compareFunction),
                      std::to_string(layout.layerCount),
                      layout.levelCount == quorlith::allLevels ? std::string("the full chain")
                                                               : std::to_string(layout.levelCount)};
    if (layout.hasColor && layout.colorsListed) {
        words.color = listedColors(layout);
    } else if (layout.hasColor) {
        const int bits = layout.colorBits();
        const char* precision = bits == 8 ? "8-bit" : bits == 16 ? "half-float" : "float";
        const int count = layout.colorAttachmentCount;
        words.color = std::to_string(count) + " " + precision +
                      (layout.colorHasAlpha() ? " RGBA " : " RGB ") +
                      kindWord(layout.firstColor().isTexture, count);
    }
    if (layout.hasDepth) {
        words.depth = std::to_string(layout.depthBits()) + "-bit " +
                      (layout.depthIsFloat() ? "float " : "") + kindWord(layout.depthIsTexture, 1);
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
    for (std::size_t i = 0; i < quorlith::layoutKeyCount; ++i) {
        const char* known = quorlith::layoutKeys[i];
        if (lower == known) {
            return "\"" + key + "\" is no key: keys are lower case (\"" + known + "\")";
        }
    }
    // The nearest key within two edits; of keys as near, the longest, in which the same edits
    // change the smallest part ("trgt" is two edits from both "rgb" and "target").
    const char* nearest = nullptr;
    std::size_t nearestDistance = 3;
    for (std::size_t i = 0; i < quorlith::layoutKeyCount; ++i) {
        const char* known = quorlith::layoutKeys[i];
        const std::size_t distance = editDistance(lower, known);
        if (distance < nearestDistance || (distance == nearestDistance && nearest != nullptr &&
                                           std::strlen(known) > std::strlen(nearest))) {
            nearest = known;
            nearestDistance = distance;
        }
    }
    if (nearest != nullptr) {
        return "\"" + key + "\" is no key; did you mean \"" + nearest +
               "\"? (the keys: " + keyList() + ")";
    }
    return "\"" + key + "\" is no key (the keys: " + keyList() + ")";
}

// Where a color value is read otherwise than it looks.
void colorNotes(const std::string& value, const Layout& before, const Layout& after,
                std::vector<std::string>& notes) {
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
        if (written < 2 || written > quorlith::maxColorAttachments) {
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

// Where the stencil token, or the depth beside it, is built otherwise than it reads.
void stencilNotes(const Layout& layout, std::vector<std::string>& notes) {
    if (!layout.hasStencil) {
        return;
    }
    if (!layout.hasDepth) {
        notes.push_back("a stencil is made only with a depth attachment, packed with it: none "
                        "is made without one");
        return;
    }
    const Layout built = layout.whatABuildMakes();
    if (layout.depthBits() != built.depthBits() ||
        layout.stencilIsTexture != built.stencilIsTexture) {
        notes.push_back("the stencil is packed with the depth: one 24-bit depth-stencil " +
                        kindWord(built.depthIsTexture, 1) + ", of the depth attachment's kind");
    }
}

// `listed`: the token is a "colors" list, whose commas part its entries.
void separatorNotes(const std::string& token, bool listed, std::vector<std::string>& notes) {
    if (has(token, "\t")) {
        notes.push_back("a tab does not end a token: only spaces do, so the value runs on");
    }
    if ((has(token, ",") && !listed) || has(token, ";")) {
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

} // namespace

std::string explainModeString(const std::string& modeString) {
    std::ostringstream out;
    out << "mode string \"" << printable(modeString) << "\"\n";
    const Layout parsed = quorlith::parseLayout(modeString);
    if (parsed.tokens.empty()) {
        out << "\nno tokens: the string changes nothing\n";
    }
    // The layout of the tokens read so far, folded one token at a time as the parse folds them.
    Layout readSoFar;
    for (std::size_t i = 0; i < parsed.tokens.size(); ++i) {
        const quorlith::LayoutToken& token = parsed.tokens[i];
        const std::string text = modeString.substr(token.offset, token.length);
        out << "\ntoken " << i + 1 << "  " << printable(text) << "\n";
        std::vector<std::string> notes;
        separatorNotes(text, token.key == "colors", notes);
        if (token.effect == quorlith::TokenEffect::unknownKey) {
            out << "    skipped: " << skippedReason(printable(token.key)) << "\n";
        } else {
            out << "    key \"" << token.key << "\", value \"" << printable(token.value) << "\"\n";
            const Layout before = readSoFar;
            readSoFar.apply(token);
            readSoFar.tokens.clear();
            const LayoutWords wordsBefore = wordsOf(before);
            const LayoutWords wordsAfter = wordsOf(readSoFar);
            bool changed = false;
            appendChange(out, "color", wordsBefore.color, wordsAfter.color, changed);
            appendChange(out, "depth", wordsBefore.depth, wordsAfter.depth, changed);
            appendChange(out, "stencil", wordsBefore.stencil, wordsAfter.stencil, changed);
            appendChange(out, "samples", wordsBefore.samples, wordsAfter.samples, changed);
            appendChange(out, "texture target", wordsBefore.target, wordsAfter.target, changed);
            appendChange(out, "depth compare", wordsBefore.compare, wordsAfter.compare, changed);
            appendChange(out, "layers", wordsBefore.layers, wordsAfter.layers, changed);
            appendChange(out, "mip levels", wordsBefore.levels, wordsAfter.levels, changed);
            if (!changed) {
                out << (token.key == "stencil" && !readSoFar.hasDepth
                            ? "    changes nothing yet: there is no depth attachment\n"
                            : "    changes nothing: the tokens before it asked for the same\n");
            }
            const std::string& value = token.value;
            if (token.key == "rgba" || token.key == "rgb") {
                colorNotes(value, before, readSoFar, notes);
            } else if (token.key == "depth") {
                depthNotes(value, notes);
                stencilNotes(readSoFar, notes);
            } else if (token.key == "stencil") {
                stencilNotes(readSoFar, notes);
            } else if (token.key == "samples" && wordsAfter.samples == "none") {
                notes.push_back("fewer than 2 samples, or no leading digits: no multisampling");
            } else if (token.key == "target" &&
                       token.effect == quorlith::TokenEffect::unknownValue) {
                notes.push_back("target takes rect, 2d, cube, 2darray, 3d or cubearray, lower "
                                "case and whole: the value is skipped");
            } else if ((token.key == "layers" || token.key == "levels") &&
                       token.effect == quorlith::TokenEffect::unknownValue) {
                notes.push_back(token.key + " takes a whole number from 1" +
                                (token.key == "levels" ? " or all" : "") +
                                ", digits only: the value is skipped");
            }
        }
        for (const std::string& note : notes) {
            out << "    note: " << note << "\n";
        }
    }
    out << "\ncanonical: " << parsed.describe() << "\n";
    return out.str();
}

int runExplain(const char* modeString) {
    printLine("%s", explainModeString(modeString).c_str());
    // The explanation is all the run makes: lost, the run failed.
    return printedOutputExitCode();
}
