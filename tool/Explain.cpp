// --explain (see Explain.h). The tokens are the parse's own, and what each token changed is read
// off the parse itself: the layout folded from the tokens before it against the layout with it
// folded in too, each as a build makes it, so the explanation cannot drift from what the parse
// and the build do, and takes time linear in the string. The notes say why, where the grammar
// surprises.
#include "Explain.h"

#include "Console.h"
#include "Tables.h"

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
    // The two branches of the conditional are plain C strings, so the key is wrapped in
    // std::string to make the "+" a concatenation.
    std::string list;
    for (std::size_t i = 0; i < quorlith::layoutKeyCount; ++i) {
        list += (i == 0 ? "" : ", ") + std::string(quorlith::layoutKeys[i]);
    }
    return list;
}

// A plain substring test, blind to position and to neighbouring characters: "16" is found in
// "16x8t" as well as in "4x16t". The notes below are built on this looseness, so a stricter match
// here would change which of them appear.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The layout in words, one phrase per attachment kind.
struct LayoutWords {
    // The fields are compared as text by readChanges, so a difference that does not reach the
    // wording is not reported as a change. The order of the fields matters: wordsOf fills them by
    // position, and since all are strings, a reordering would still compile and put words under
    // the wrong heading.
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
    // Whatever the table does not list is worded as a rectangle texture, so a new target needs an
    // entry above or it is described wrongly.
    return "rectangle textures";
}

// The plural is chosen by count alone; depth and stencil pass 1, since a layout has at most one of
// each.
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
    // The header has no increment because the body steps over a whole run. With rgba8, rgba16f,
    // rgba16f, r32ui, i goes 0, 1, 3, 4 with runs of 1, 2 and 1. A run is at least 1, so the loop
    // ends.
    for (int i = 0; i < layout.colorAttachmentCount;) {
        const quorlith::ColorFormat& format = layout.colors[i];
        int run = 1;
        while (i + run < layout.colorAttachmentCount && layout.colors[i + run] == format) {
            ++run;
        }
        // A format may have no name; it is then worded by its channels alone, "rgba" or "rgb".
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
    // The request is first turned into what a build makes, and the words are taken from that. One
    // token can therefore change the words of another part, as when a stencil alters the depth it
    // is packed with.
    const Layout layout = requested.whatABuildMakes();
    // "none" stands for an absent part and stays unless a block below replaces it. explainTokens
    // compares the samples word with "none", so the two must keep the same spelling.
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
        // Without a "colors" list one description covers every attachment, so the first format
        // gives the kind: four 16-bit RGBA textures read "4 half-float RGBA textures". Bits other
        // than 8 and 16 are worded "float".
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
    // d[i][j] is the distance between the first i letters of a and the first j letters of b. The
    // extra row and column stand for the empty prefix, whose distance is the other prefix's
    // length, hence i + j on the border.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        for (std::size_t j = 0; j <= b.size(); ++j) {
            if (i == 0 || j == 0) {
                d[i][j] = i + j;
                continue;
            }
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap of neighbours costs one edit instead of two replacements. For "detph" against
            // "depth", "de" matches at cost 0, the swapped "tp" adds 1 and the final "h" adds
            // nothing, so the distance is 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// Called for tokens whose key the parse does not know. The wrong-case test comes first because the
// lowered key would otherwise be at distance 0 from a known one and get the vaguer "did you mean".
// The key is quoted in the result as given, so the caller makes it printable beforehand.
std::string skippedReason(const std::string& key) {
    std::string lower = key;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char above 127 may be.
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
    // Starting at 3 with a strict "less than" admits keys at most two edits away. The null test in
    // the tie case keeps a key at exactly 3 from being taken as a tie with this starting value,
    // and keeps std::strlen from a null pointer. Of equally near keys of equal length, the first
    // listed stays.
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
    // Both tests look at the whole value, count included, so the 16 of "16x32t" triggers the first
    // note. The "16x" note is left for values without "32", where that 16 really decides the
    // precision.
    if (has(value, "16") && has(value, "32")) {
        notes.push_back("the value holds both \"16\" and \"32\": \"32\" wins, float");
    } else if (has(value, "16x")) {
        notes.push_back("a \"16\" anywhere in the value asks for half float, here the \"16\" of "
                        "the count \"16x\"");
    }
    // Looks for the count the layout ended up with, directly preceded by another digit. If "18x8t"
    // leaves a count of 8, "8x" is found at position 1 after a "1", and the note quotes "18x". The
    // test at > 0 guards the look at the character before.
    const std::string countText = std::to_string(after.colorAttachmentCount) + "x";
    const std::string::size_type at = value.find(countText);
    if (at != std::string::npos && at > 0 &&
        std::isdigit(static_cast<unsigned char>(value[at - 1])) != 0) {
        notes.push_back("the count is read from \"" + countText + "\" inside \"" +
                        value.substr(at - 1, countText.size() + 1) + "\": counts go from 2 to 16");
    }
    // Digits before an "x" that set no count: 1, or more than 16.
    const std::string::size_type x = value.find('x');
    // Walks back from the first "x" over the digits before it. Without an "x" both positions are
    // npos and the loop does not run. In "40x8t", x is 2 and digits ends at 0, so the number is
    // "40".
    std::string::size_type digits = x;
    while (digits != std::string::npos && digits > 0 &&
           std::isdigit(static_cast<unsigned char>(value[digits - 1])) != 0) {
        --digits;
    }
    // An unchanged count alone proves nothing, since a valid count may repeat the earlier one; the
    // range test below tells the cases apart.
    if (x != std::string::npos && digits < x &&
        after.colorAttachmentCount == before.colorAttachmentCount) {
        // At least one digit is present here, so std::stoi has something to convert, and the cut
        // to six digits keeps the number at 999999 or less, so a long run of digits cannot
        // overflow and throw.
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
    // Each size counts once however often it occurs, so found runs from 0 to 3. "1624t" holds both
    // "16" and "24", giving 2 and the note on the largest.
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
    // Takes the layout as requested, not as built, since the note comes from comparing the two. It
    // is called after depth tokens as well as stencil ones, because either may come second and
    // complete the pair.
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

// Works on the raw token text, so it also serves tokens with an unknown key. The token must not be
// empty, as front() and back() are read without a check.
void separatorNotes(const std::string& key, const std::string& token,
                    std::vector<std::string>& notes) {
    if (has(token, "\t")) {
        notes.push_back("a tab does not end a token: only spaces do, so the value runs on");
    }
    // A list of formats (colors=) is the one value with commas in it.
    if ((has(token, ",") && key != "colors") || has(token, ";")) {
        notes.push_back("a comma or semicolon does not end a token: only spaces do, so the value "
                        "runs on");
    }
    // A string such as "rgba = 8t" falls apart into "rgba", "=" and "8t"; the lone "=" is caught
    // by its front. "rgba= 8t" leaves "rgba=", caught by its back.
    if (token.front() == '=' || (token.back() == '=' && token.size() > 1)) {
        notes.push_back("a space ends a token: write key=value with no space around the \"=\"");
    } else if (!has(token, "=") && has(token, ":")) {
        notes.push_back("a \":\" is no \"=\": write key=value");
    }
}

// Letters the parse looks for in lower case only, written in upper case.
void capitalNotes(const std::string& key, const std::string& value,
                  std::vector<std::string>& notes) {
    // Restricted to the keys whose value may ask for a texture with "t". For "8T" the note says a
    // renderbuffer results; for "8tT" the lower-case t has already asked for the texture, so the
    // capital is merely called meaningless.
    const bool takesTexture = key == "rgba" || key == "rgb" || key == "depth" || key == "stencil";
    if (takesTexture && has(value, "T")) {
        notes.push_back(has(value, "t") ? "a capital T means nothing: the lower-case t asks for "
                                          "the texture"
                                        : "a capital T asks for nothing: only a lower-case t "
                                          "makes a texture, so this is a renderbuffer");
    }
    if ((key == "rgba" || key == "rgb") && has(value, "X") && !has(value, "x")) {
        notes.push_back("a capital X sets no count: counts are written with a lower-case x "
                        "(4x8t)");
    }
}

// What one token changed: each part of the layout it changed, before and after.
void readChanges(const LayoutWords& before, const LayoutWords& after,
                 std::vector<TokenChange>& changes) {
    // The table holds pointers into the two arguments, which outlive it, so no strings are copied
    // until a part differs. Its order is the order in which changes are listed. A field added to
    // LayoutWords needs a row here, or its changes go unreported.
    const std::pair<const char*, std::pair<const std::string*, const std::string*>> parts[] = {
        {"color", {&before.color, &after.color}},
        {"depth", {&before.depth, &after.depth}},
        {"stencil", {&before.stencil, &after.stencil}},
        {"samples", {&before.samples, &after.samples}},
        {"texture target", {&before.target, &after.target}},
        {"depth compare", {&before.compare, &after.compare}},
        {"layers", {&before.layers, &after.layers}},
        {"mip levels", {&before.levels, &after.levels}},
    };
    for (const auto& [what, values] : parts) {
        if (*values.first != *values.second) {
            changes.push_back({what, *values.first, *values.second});
        }
    }
}

} // namespace

// True for a string without tokens too, since none_of holds on an empty list. A token that merely
// repeats an earlier setting counts as read, so it makes this false even though it changes
// nothing.
bool Explanation::setsNothing() const {
    return std::none_of(tokens.begin(), tokens.end(),
                        [](const TokenReading& token) { return token.read; });
}

// Parses the whole string once, then replays its tokens on a second layout, wording that layout
// before and after each known key. The whole parse supplies the tokens and the canonical string;
// the replay supplies the changes. Tokens keep their order in the string, skipped ones included.
Explanation explainTokens(const std::string& modeString) {
    Explanation explanation;
    explanation.modeString = modeString;
    const Layout parsed = quorlith::parseLayout(modeString);
    // The layout of the tokens read so far, folded one token at a time as the parse folds them.
    Layout readSoFar;
    for (const quorlith::LayoutToken& token : parsed.tokens) {
        TokenReading reading;
        reading.token = modeString.substr(token.offset, token.length);
        reading.start = token.offset;
        // The span is half open: end is the offset just past the token. A token at offset 5 of
        // length 8 gives 5 and 13.
        reading.end = token.offset + token.length;
        reading.key = token.key;
        reading.value = token.value;
        const std::string& value = token.value;
        // Done before the key is judged, so that a token skipped for its key, such as a stray "=",
        // still gets the separator note that explains it.
        separatorNotes(token.key, reading.token, reading.notes);
        if (token.effect == quorlith::TokenEffect::unknownKey) {
            reading.skipped = skippedReason(printable(token.key));
        } else {
            reading.read = token.effect != quorlith::TokenEffect::unknownValue;
            // The copy must be taken before apply, which changes readSoFar in place. colorNotes
            // later needs it as a layout, not as words, to compare the attachment counts.
            const Layout before = readSoFar;
            readSoFar.apply(token);
            // The token list plays no part in the wording. Clearing it keeps the copies of
            // readSoFar from growing with the tokens already read, on which the linear time
            // depends.
            readSoFar.tokens.clear();
            const LayoutWords wordsAfter = wordsOf(readSoFar);
            readChanges(wordsOf(before), wordsAfter, reading.changes);
            if (reading.changes.empty()) {
                // The text is a tail for explanationText, which puts "changes nothing" in front,
                // hence the leading space or colon. A stencil gets its own reason because without
                // depth a build drops it, so the words stay the same although the request changed.
                reading.unchanged = token.key == "stencil" && !readSoFar.hasDepth
                                        ? " yet: there is no depth attachment"
                                        : ": the tokens before it asked for the same";
            }
            capitalNotes(token.key, value, reading.notes);
            if (token.key == "rgba" || token.key == "rgb") {
                colorNotes(value, before, readSoFar, reading.notes);
            } else if (token.key == "depth") {
                depthNotes(value, reading.notes);
                // A depth token can also settle how an earlier stencil is built, so the stencil
                // notes are checked again here.
                stencilNotes(readSoFar, reading.notes);
            } else if (token.key == "stencil") {
                stencilNotes(readSoFar, reading.notes);
            } else if (token.key == "samples" && wordsAfter.samples == "none") {
                reading.notes.push_back(
                    "fewer than 2 samples, or no leading digits: no multisampling");
            } else if (token.key == "target" &&
                       token.effect == quorlith::TokenEffect::unknownValue) {
                reading.notes.push_back("target takes rect, 2d, cube, 2darray, 3d or cubearray, "
                                        "lower case and whole: the value is skipped");
            } else if ((token.key == "layers" || token.key == "levels") &&
                       token.effect == quorlith::TokenEffect::unknownValue) {
                reading.notes.push_back(token.key + " takes a whole number from 1" +
                                        (token.key == "levels" ? " or all" : "") +
                                        ", digits only: the value is skipped");
            }
        }
        explanation.tokens.push_back(reading);
    }
    // Taken from the whole parse rather than from readSoFar, whose token list has been cleared.
    explanation.canonical = parsed.describe();
    return explanation;
}

// Text from the user passes through printable before it reaches the terminal. The skipped reason
// was built from a printable key already, and the key printed in the other branch is one the parse
// knows, so neither is converted again.
std::string explanationText(const Explanation& explanation) {
    std::ostringstream out;
    out << "mode string \"" << printable(explanation.modeString) << "\"\n";
    if (explanation.tokens.empty()) {
        out << "\nno tokens: the string changes nothing\n";
    }
    for (std::size_t i = 0; i < explanation.tokens.size(); ++i) {
        const TokenReading& reading = explanation.tokens[i];
        out << "\ntoken " << i + 1 << "  " << printable(reading.token) << "\n";
        if (!reading.skipped.empty()) {
            out << "    skipped: " << reading.skipped << "\n";
        } else {
            out << "    key \"" << reading.key << "\", value \"" << printable(reading.value)
                << "\"\n";
            for (const TokenChange& change : reading.changes) {
                out << "    " << change.what << ": " << change.before << " -> " << change.after
                    << "\n";
            }
            if (!reading.unchanged.empty()) {
                out << "    changes nothing" << reading.unchanged << "\n";
            }
        }
        for (const std::string& note : reading.notes) {
            out << "    note: " << note << "\n";
        }
    }
    // The test for tokens avoids a second message for an empty string, for which setsNothing is
    // true as well and "no tokens" has been printed.
    if (!explanation.tokens.empty() && explanation.setsNothing()) {
        out << "\nno token is read: the string sets nothing\n";
    }
    out << "\ncanonical: " << explanation.canonical << "\n";
    return out.str();
}

// Writes the same explanation as explanationText, but hands the strings to jsonString raw, not
// through printable. The reason for an unchanged token is not written; such a token shows as an
// empty "sets" list.
std::string explanationJson(const Explanation& explanation) {
    std::ostringstream out;
    out << "{\n  \"modeString\": " << jsonString(explanation.modeString) << ",\n  \"tokens\": [";
    // Written before each element and switched to a comma after the first, so no comma trails the
    // last one. The inner lists do the same with itemSeparator, which must be reset between "sets"
    // and "notes".
    const char* separator = "\n";
    for (const TokenReading& reading : explanation.tokens) {
        out << separator << "    {\"token\": " << jsonString(reading.token) << ", \"span\": ["
            << reading.start << ", " << reading.end << "]"
            << ", \"key\": " << jsonString(reading.key)
            << ", \"value\": " << jsonString(reading.value)
            << ", \"read\": " << (reading.read ? "true" : "false")
            << ", \"skipped\": " << (reading.skipped.empty() ? "null" : jsonString(reading.skipped))
            << ", \"sets\": [";
        const char* itemSeparator = "";
        for (const TokenChange& change : reading.changes) {
            out << itemSeparator << "{\"what\": " << jsonString(change.what)
                << ", \"before\": " << jsonString(change.before)
                << ", \"after\": " << jsonString(change.after) << "}";
            itemSeparator = ", ";
        }
        out << "], \"notes\": [";
        itemSeparator = "";
        for (const std::string& note : reading.notes) {
            out << itemSeparator << jsonString(note);
            itemSeparator = ", ";
        }
        out << "]}";
        separator = ",\n";
    }
    // With no tokens the bracket closes at once, giving "[]"; otherwise it goes on a line of its
    // own after the last element.
    out << (explanation.tokens.empty() ? "]" : "\n  ]")
        << ",\n  \"setsNothing\": " << (explanation.setsNothing() ? "true" : "false")
        << ",\n  \"canonical\": " << jsonString(explanation.canonical) << "\n}\n";
    return out.str();
}

std::string explainModeString(const std::string& modeString) {
    return explanationText(explainTokens(modeString));
}

// modeString must not be null, since a std::string is built from it.
int runExplain(const char* modeString, bool json) {
    const Explanation explanation = explainTokens(modeString);
    // The "%s" keeps a percent sign in the user's string from being read as a format. The
    // temporary strings behind c_str() live until the end of the full expression, so the pointer
    // is valid throughout the call.
    printLine("%s",
              json ? explanationJson(explanation).c_str() : explanationText(explanation).c_str());
    // Asked after printing, so that it can reflect this output. A printing failure takes
    // precedence over the code for a string that sets nothing.
    const int printed = printedOutputExitCode();
    return printed != 0 ? printed : explanation.setsNothing() ? explainSetsNothingExitCode : 0;
}
