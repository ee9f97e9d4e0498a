// The probe's plan (see ProbePlan.h). The mode strings are written through describeRequest(), so
// each is the canonical string of the layout it asks for.
#include "ProbePlan.h"

#include <quorlith/Layout.h>

#include <algorithm>

namespace {

// The one color texture the depth and stencil matrices put beside their attachments.
constexpr char companionColor[] = "rgba=8t";

// The depth attachments of the plan, with the stencil of the same kind where one is asked.
struct DepthStencil {
    const char* depth;   ///< a depth token, or "" for none
    const char* stencil; ///< a stencil token, or "" for none
};

// "none" is both a row label and the word that depthStencilTokens() tests for, so the two must
// change together.
const char* const depthRows[] = {"none", "16", "24", "32"};
// The order is tied to the arithmetic in depthStencilTokens(): even places are textures, and
// places 2 and 3 have a stencil.
const char* const depthStencilColumns[] = {"texture", "renderbuffer", "texture + stencil",
                                           "renderbuffer + stencil"};

// The depth and stencil tokens of one cell of the depth x stencil matrix.
std::string depthStencilTokens(const std::string& bits, int column) {
    const bool texture = column % 2 == 0;
    const bool stencil = column >= 2;
    std::string tokens;
    if (bits != "none") {
        // Column 2 of "24" gives "depth=24t stencil=t" and column 3 gives "depth=24 stencil". For
        // "none", columns 0 and 1 give an empty string and column 2 gives "stencil=t".
        tokens = "depth=" + bits + (texture ? "t" : "");
    }
    if (stencil) {
        tokens += std::string(tokens.empty() ? "" : " ") + (texture ? "stencil=t" : "stencil");
    }
    return tokens;
}

// The canonical string of `modeString` with `count` color attachments.
std::string canonical(const std::string& modeString, int count = 1) {
    quorlith::Layout layout = quorlith::parseLayout(modeString);
    // The count replaces whatever the parser set, and it is 1 unless the caller says otherwise. A
    // colors= list of several formats must therefore not come through here; probePlan() uses
    // asListed for those.
    layout.colorAttachmentCount = count;
    return layout.describeRequest();
}

// The place of `label` in `labels`, appended when it is new.
int placeOf(std::vector<std::string>& labels, const std::string& label) {
    // Labels are only ever appended, so a place once handed out stays valid, and the places follow
    // the order in which the plan first names each label.
    const auto found = std::find(labels.begin(), labels.end(), label);
    if (found != labels.end()) {
        return static_cast<int>(found - labels.begin());
    }
    labels.push_back(label);
    return static_cast<int>(labels.size()) - 1;
}

// Gathers the plan so that each distinct mode string is built once however many matrices show it.
// A repeated mode only gains another cell. The order of the calls fixes both the order of the
// layouts and the places of the rows and columns.
class PlanBuilder {
  public:
    void add(const std::string& mode, ProbeGroup group, const std::string& row,
             const std::string& column) {
        // Layouts are the same when their strings are equal, which is why callers pass canonical
        // strings. The layout "rgba=8t" with one attachment is wanted by the count matrix under
        // "1" and by the samples matrix under "none"; it becomes one layout with two cells.
        const auto found = std::find_if(layouts.begin(), layouts.end(),
                                        [&](const PlannedLayout& l) { return l.mode == mode; });
        // The reference holds only until the vector next grows, so it must not outlive this call.
        PlannedLayout& layout =
            found != layouts.end() ? *found : layouts.emplace_back(PlannedLayout{mode, {}});
        const int g = static_cast<int>(group);
        layout.cells.push_back(
            ProbeCell{group, row, column, placeOf(rows[g], row), placeOf(columns[g], column)});
    }
    /// Gives a row and a column their places without a layout: a cell the plan leaves empty.
    void leaveEmpty(ProbeGroup group, const std::string& row, const std::string& column) {
        placeOf(rows[static_cast<int>(group)], row);
        placeOf(columns[static_cast<int>(group)], column);
    }
    std::vector<PlannedLayout> layouts;

  private:
    // One list of labels per group, indexed by the enumerator's value. They serve only to number
    // the places; the finished cells carry both label and number.
    std::vector<std::string> rows[probeGroupCount];
    std::vector<std::string> columns[probeGroupCount];
};

std::string joined(const std::string& first, const std::string& second) {
    // An empty side adds no stray blank, so callers can pass optional tokens without testing them
    // first.
    return first.empty() ? second : second.empty() ? first : first + " " + second;
}

} // namespace

// The titles head the matrices and are also the "matrix" values of the cells in probe.json.
const char* probeGroupTitle(ProbeGroup group) {
    switch (group) {
    case ProbeGroup::colorCount:
        return "color format x count";
    case ProbeGroup::colorSamples:
        return "color format x samples";
    case ProbeGroup::depthStencilWithColor:
        return "depth x stencil, beside rgba=8t";
    case ProbeGroup::depthStencilAlone:
        return "depth x stencil, no color";
    case ProbeGroup::samplesDepthStencil:
        return "samples x depth-stencil, beside rgba=8t";
    case ProbeGroup::target:
        return "texture target";
    case ProbeGroup::layeredTarget:
        return "layered target x attachments x levels";
    case ProbeGroup::colorsFormat:
        return "colors= format x kind";
    case ProbeGroup::compare:
        return "compare= x depth, beside rgba=8t";
    case ProbeGroup::depthStencilFormat:
        return "depthstencil= x kind";
    case ProbeGroup::colorsMixed:
        return "colors= mixed x samples";
    }
    return "";
}

std::vector<int> probeColorCounts(const ProbeLimits& limits) {
    // The last entry is one more than the GL's draw buffer limit. With a limit of 8 the list
    // starts as 1, 2, 4, 8, 8, 9 and ends as 1, 2, 4, 8, 9, provided the library's own maximum
    // admits 9.
    std::vector<int> counts = {1, 2, 4, 8, limits.maxDrawBuffers, limits.maxDrawBuffers + 1};
    // Drops counts the library cannot hold, and the zero that a limit of 0 would bring in.
    counts.erase(std::remove_if(
                     counts.begin(), counts.end(),
                     [](int count) { return count < 1 || count > quorlith::maxColorAttachments; }),
                 counts.end());
    std::sort(counts.begin(), counts.end());
    // std::unique removes only equal neighbours, so the sort has to come first.
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return counts;
}

std::vector<int> probeSampleCounts(const ProbeLimits& limits) {
    // With a limit of 8 this gives 2, 4, 8, 9; with a limit of 4 the repeated 4 goes and 2, 4, 5
    // remain. Unlike the color counts there is no upper bound, only the library's minimum.
    std::vector<int> counts = {2, 4, limits.maxSamples, limits.maxSamples + 1};
    counts.erase(std::remove_if(counts.begin(), counts.end(),
                                [](int count) { return count < quorlith::minSampleCount; }),
                 counts.end());
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return counts;
}

// Twelve formats, from "rgb=8t", "rgb=8", "rgb=16t" to "rgba=32". A final "t" asks for a texture
// and its absence for a renderbuffer; probePlan() picks the texture formats by that last letter.
std::vector<std::string> probeColorFormats() {
    std::vector<std::string> formats;
    for (const char* key : {"rgb", "rgba"}) {
        for (const char* bits : {"8", "16", "32"}) {
            for (const char* kind : {"t", ""}) {
                formats.push_back(std::string(key) + "=" + bits + kind);
            }
        }
    }
    return formats;
}

std::vector<std::string> probeColorsNames() {
    // Bare names, in the order of the matrix rows: probePlan() adds "colors=" in front and the "t"
    // of a texture behind. Each name costs one layout per column, so an addition here lengthens
    // the probe by several builds.
    return {"r8",      "rg8",        "rgb8",     "rgba8",  "r16",     "rg16",  "rgba16", "rgb10a2",
            "srgba8",  "r16f",       "rg16f",    "rgb16f", "rgba16f", "r32f",  "rg32f",  "rgb32f",
            "rgba32f", "r11g11b10f", "r8ui",     "r16ui",  "r32ui",   "rg8ui", "rg16ui", "rg32ui",
            "rgba8ui", "rgba16ui",   "rgba32ui", "r8i",    "r16i",    "r32i",  "rg8i",   "rg16i",
            "rg32i",   "rgba8i",     "rgba16i",  "rgba32i"};
}

std::vector<std::string> probeCompareFunctions() {
    return {"never", "less", "lequal", "equal", "gequal", "greater", "notequal", "always"};
}

std::vector<std::string> probeDepthStencilFormats() {
    // Bare names as well, with the "t" added by the plan. The last two formats carry a stencil
    // beside the depth.
    return {"d16", "d24", "d32", "d32f", "d24s8", "d32fs8"};
}

std::vector<std::string> probeMixedColorsLayouts() {
    // Whole mode strings, since the mixture is what is being asked about. The lists hold four,
    // two, two and four formats, and the last layout uses renderbuffers throughout.
    return {"colors=rgba8t,rgba16ft,r32ft,rg16ft depth=24t", "colors=rgba8t,r32uit depth=24t",
            "colors=srgba8t,rgba8t", "colors=r32ui,rgba16i,rgb10a2,r11g11b10f depth=24 stencil"};
}

bool modeStringHasTargetKey() {
    // Asks the parser itself: the answer is yes only when the key in the string really reaches the
    // parsed layout.
    return quorlith::parseLayout("rgba=8t target=2d").textureTarget == GL_TEXTURE_2D;
}

bool modeStringHasLayeredTargets() {
    return quorlith::parseLayout("rgba=8t target=cube").textureTarget == GL_TEXTURE_CUBE_MAP;
}

// Fills the matrices one after another. A layout keeps the position of its first appearance, so
// inserting a block early renumbers the layouts after it, while the places inside the other
// matrices stay the same.
std::vector<PlannedLayout> probePlan(const ProbeLimits& limits) {
    PlanBuilder plan;
    const std::vector<int> sampleCounts = probeSampleCounts(limits);
    const auto samplesColumn = [](int samples) {
        return samples == 0 ? std::string("none") : std::to_string(samples);
    };
    const auto withSamples = [](const std::string& tokens, int samples) {
        // Zero adds no token, so the string equals that of the same layout in a matrix without
        // samples and the two are merged.
        return samples == 0 ? tokens : joined(tokens, "samples=" + std::to_string(samples));
    };
    // Zero comes first so that "none" is the leftmost column.
    std::vector<int> samplesOrNone = {0};
    samplesOrNone.insert(samplesOrNone.end(), sampleCounts.begin(), sampleCounts.end());

    for (const std::string& format : probeColorFormats()) {
        for (const int count : probeColorCounts(limits)) {
            plan.add(canonical(format, count), ProbeGroup::colorCount, format,
                     std::to_string(count));
        }
    }
    for (const std::string& format : probeColorFormats()) {
        for (const int samples : samplesOrNone) {
            plan.add(canonical(withSamples(format, samples)), ProbeGroup::colorSamples, format,
                     samplesColumn(samples));
        }
    }
    for (const ProbeGroup group :
         {ProbeGroup::depthStencilWithColor, ProbeGroup::depthStencilAlone}) {
        const std::string color = group == ProbeGroup::depthStencilWithColor ? companionColor : "";
        for (const char* bits : depthRows) {
            for (int column = 0; column < 4; ++column) {
                const std::string tokens = joined(color, depthStencilTokens(bits, column));
                // No attachment at all is no layout.
                if (tokens.empty()) {
                    // The places are still taken, so "none" is the first row and the plain texture
                    // and renderbuffer columns stay first. Without this the stencil columns would
                    // be numbered 0 and 1 in the matrix without color.
                    plan.leaveEmpty(group, bits, depthStencilColumns[column]);
                } else {
                    plan.add(canonical(tokens), group, bits, depthStencilColumns[column]);
                }
            }
        }
    }
    // The stencil with the depth it is packed with (24 bits) and every depth alone.
    for (const char* bits : {"16", "24", "32"}) {
        for (int column = 0; column < 4; ++column) {
            // Leaves eight rows: two each for 16 and 32 bits and four for 24 bits.
            if (column >= 2 && std::string(bits) != "24") {
                continue;
            }
            const std::string depthStencil = depthStencilTokens(bits, column);
            for (const int samples : samplesOrNone) {
                // Here the attachments label the rows and the samples the columns. The label
                // leaves out the companion color, which is the same in every row.
                plan.add(canonical(withSamples(joined(companionColor, depthStencil), samples)),
                         ProbeGroup::samplesDepthStencil, depthStencil, samplesColumn(samples));
            }
        }
    }
    if (limits.hasTargetKey) {
        std::vector<std::string> textureLayouts;
        for (const std::string& format : probeColorFormats()) {
            // Keeps the six texture formats, since a texture target says nothing about a
            // renderbuffer. With the five depth layouts below that makes eleven rows.
            if (format.back() == 't') {
                textureLayouts.push_back(format);
            }
        }
        for (const char* depth : {"depth=16t", "depth=24t", "depth=32t", "depth=24t stencil=t"}) {
            textureLayouts.push_back(joined(companionColor, depth));
        }
        textureLayouts.push_back(joined(companionColor, "depth=24t stencil=t samples=4"));
        for (const std::string& layout : textureLayouts) {
            for (const char* target : {"rect", "2d"}) {
                const std::string targetToken = std::string("target=") + target;
                // Without rectangle textures the token is appended after canonical() has run, so
                // the mode string names the target whatever describeRequest() would have written
                // for it.
                const bool named = !limits.hasRectangleTextures && targetToken == "target=rect";
                // The row label is the layout without its target, so both targets land in one row.
                plan.add(named ? joined(canonical(layout), targetToken)
                               : canonical(joined(layout, targetToken)),
                         ProbeGroup::target, canonical(layout), target);
            }
        }
    }
    if (limits.hasLayeredTargets) {
        const char* const targets[] = {"target=cube", "target=2darray layers=3",
                                       "target=3d layers=4", "target=cubearray layers=2"};
        // An empty token string stands for the companion color alone; joined() then adds nothing
        // for it.
        const struct {
            const char* name;
            const char* tokens;
        } attachments[] = {{"color", ""},
                           {"color + depth", "depth=24t"},
                           {"color + depth-stencil", "depth=24t stencil=t"},
                           {"color + depth renderbuffer", "depth=24"}};
        for (const char* target : targets) {
            for (const auto& attachment : attachments) {
                for (const char* levels : {"1", "3"}) {
                    // The third target with depth and three levels reads "rgba=8t depth=24t
                    // target=3d layers=4 levels=3" before it is made canonical. Four targets, four
                    // attachment sets and two level counts ask for 32 layouts.
                    const std::string tokens =
                        joined(joined(joined(companionColor, attachment.tokens), target),
                               std::string("levels=") + levels);
                    plan.add(canonical(tokens), ProbeGroup::layeredTarget, target,
                             std::string(attachment.name) + ", " + levels +
                                 (std::string(levels) == "1" ? " level" : " levels"));
                }
            }
        }
    }
    // The format vocabulary of the keys with whole values: each format alone, so that what it
    // reads back is its own.
    for (const std::string& name : probeColorsNames()) {
        for (const int samples : {0, probeColorsSamples}) {
            for (const bool texture : {true, false}) {
                // The label spells out its sample count, so a change of probeColorsSamples needs a
                // change here too.
                const std::string column = std::string(texture ? "texture" : "renderbuffer") +
                                           (samples == 0 ? "" : ", samples=4");
                // For r8 the strings are "colors=r8t" and "colors=r8", then both again with the
                // samples token.
                plan.add(canonical(withSamples("colors=" + name + (texture ? "t" : ""), samples)),
                         ProbeGroup::colorsFormat, name, column);
            }
        }
    }
    for (const std::string& function : probeCompareFunctions()) {
        // A depth texture, a floating-point depth texture and a depth renderbuffer; the token
        // itself is the column label.
        for (const char* depth : {"depth=24t", "depthstencil=d32ft", "depth=24"}) {
            plan.add(canonical(joined(companionColor, std::string(depth) + " compare=" + function)),
                     ProbeGroup::compare, function, depth);
        }
    }
    for (const std::string& format : probeDepthStencilFormats()) {
        for (const bool withColor : {true, false}) {
            for (const bool texture : {true, false}) {
                const std::string column = std::string(texture ? "texture" : "renderbuffer") +
                                           (withColor ? "" : ", no color");
                // For d24s8 this gives "depthstencil=d24s8t" or "depthstencil=d24s8", each once
                // beside the companion color and once alone.
                const std::string tokens = "depthstencil=" + format + (texture ? "t" : "");
                plan.add(canonical(withColor ? joined(companionColor, tokens) : tokens),
                         ProbeGroup::depthStencilFormat, format, column);
            }
        }
    }
    for (const std::string& layout : probeMixedColorsLayouts()) {
        for (const int samples : {0, probeColorsSamples}) {
            // Every attachment of the list: the count is the list's.
            const auto asListed = [](const std::string& mode) {
                // canonical() would cut the list to one attachment. Parsing and describing without
                // touching the count keeps both formats of "colors=rgba8t,r32uit".
                return quorlith::parseLayout(mode).describeRequest();
            };
            // The row label is made without the samples, so the plain and the multisampled form
            // share a row.
            plan.add(asListed(withSamples(layout, samples)), ProbeGroup::colorsMixed,
                     asListed(layout), samplesColumn(samples));
        }
    }
    return plan.layouts;
}
