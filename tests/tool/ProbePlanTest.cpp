// The probe's plan, no GL: for a table of GL limits, every value of every dimension and every
// pair of dimensions that interact is built by some layout, read from the layouts' own mode
// strings through the parse; every string is canonical and built once; depth and stencil
// always come with matched kinds; the format vocabulary of colors, compare and depthstencil is
// covered value by value.
#include "ProbePlan.h"

#include <quorlith/FramebufferObject.h>
#include <quorlith/Layout.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One parameter row of the suite: the limits handed to `probePlan` and the values the plan must
// then contain. The two lists are written by hand rather than computed, so a mistake in how the
// plan derives its counts from the limits cannot repeat itself in the expectation.
struct LimitsCase {
    ProbeLimits limits;
    std::vector<int> counts;  // the color attachment counts the plan must try
    std::vector<int> samples; // the sample counts besides none
};

// gtest prints a failing row through this operator, and falls back to dumping the bytes of the
// struct without it. It has to stay in the namespace of `LimitsCase` for the lookup to find it.
std::ostream& operator<<(std::ostream& out, const LimitsCase& c) {
    return out << "draw buffers " << c.limits.maxDrawBuffers << ", samples " << c.limits.maxSamples
               << (c.limits.hasTargetKey ? ", target key" : "");
}

// What one layout's string builds, as the parse reads it.
struct Built {
    // Six format classes are in use, 0 to 5, so -1 can never equal a class a test loops over.
    int colorClass; // -1: no color
    bool colorTexture;
    int count;
    int depthBits; // 0: no depth
    bool depthTexture;
    bool stencil;
    bool stencilTexture;
    int samples;
    bool target2d; // texture attachments are 2D textures, not rectangles
};

// Reduces a mode string to the dimensions the tests compare. The fields come from the parsed
// object and not from the plan, so a string that parses to something other than the plan meant
// fails the coverage tests.
Built builtBy(const std::string& mode) {
    const FramebufferObject layout(mode.c_str());
    // Only the two plain formats are told apart by name. Every other depth format counts as 24,
    // the packed depth-stencil and `GL_DEPTH_COMPONENT32F` included, so tests that must separate
    // float depth parse to `quorlith::Layout` and compare there.
    const int bits = !layout.hasDepth                                     ? 0
                     : layout.depthInternalFormat == GL_DEPTH_COMPONENT16 ? 16
                     : layout.depthInternalFormat == GL_DEPTH_COMPONENT32 ? 32
                                                                          : 24;
    // Positional, so the order must follow the fields of `Built`. What belongs to an absent
    // attachment is masked to -1, 0 or false: a layout without color has count 0 and can never
    // satisfy a test that asks for one attachment. `target2d` is not masked and is true for
    // `GL_TEXTURE_2D` alone.
    return {layout.hasColor ? layout.colorFormatClass : -1,
            layout.hasColor && layout.colorIsTexture,
            layout.hasColor ? layout.colorAttachmentCount : 0,
            bits,
            layout.hasDepth && layout.depthIsTexture,
            layout.hasStencil,
            layout.hasStencil && layout.stencilIsTexture,
            layout.sampleCount,
            layout.textureTarget == GL_TEXTURE_2D};
}

// gtest makes a new fixture for each test and each limits row, so `SetUp` plans again every time
// and no test sees another's layouts.
class ProbePlanTest : public testing::TestWithParam<LimitsCase> {
  protected:
    void SetUp() override {
        for (const PlannedLayout& layout : probePlan(GetParam().limits)) {
            built.push_back(builtBy(layout.mode));
            modes.push_back(layout.mode);
        }
    }
    // Whether some layout builds what `test` accepts.
    template <typename Test> bool someLayout(Test test) const {
        // Existence is all this shows. A dimension the predicate does not mention is free, so one
        // layout may satisfy several tests, and a predicate has to pin each dimension it wants
        // held still.
        for (const Built& b : built) {
            if (test(b)) {
                return true;
            }
        }
        return false;
    }
    // Parallel to `modes`: entry i of both describes the same planned layout, which lets a failure
    // on `built[i]` name its string.
    std::vector<Built> built;
    std::vector<std::string> modes;
};

// The two attachment kinds the loops run over: true is a texture, false a renderbuffer.
constexpr bool kinds[] = {true, false};

TEST_P(ProbePlanTest, EveryStringIsCanonicalAndBuiltOnce) {
    // The set drops repeats, so equal sizes mean no string was planned twice.
    const std::set<std::string> unique(modes.begin(), modes.end());
    EXPECT_EQ(unique.size(), modes.size());
    for (const std::string& mode : modes) {
        // Parsing a string and describing the request has to give the same string back. This is
        // what makes the comparison of plain strings above meaningful: a layout planned under a
        // second, non-canonical spelling would pass as unique there but fails here.
        EXPECT_EQ(FramebufferObject(mode.c_str()).layout().describeRequest(), mode);
        EXPECT_FALSE(mode.empty());
    }
}

TEST_P(ProbePlanTest, DepthAndStencilAlwaysHaveMatchedKinds) {
    for (std::size_t i = 0; i < built.size(); ++i) {
        // The rule concerns pairs only. Depth alone or stencil alone may be of either kind, and
        // the test below requires both.
        if (built[i].stencil && built[i].depthBits != 0) {
            EXPECT_EQ(built[i].stencilTexture, built[i].depthTexture) << modes[i];
        }
    }
}

// Pins depth and samples to none so that the count is what varies. With the five counts of the
// first row this asks for 6 classes x 2 kinds x 5 counts, 60 combinations.
TEST_P(ProbePlanTest, EveryColorFormatAtEveryCount) {
    for (int colorClass = 0; colorClass < 6; ++colorClass) {
        for (const bool texture : kinds) {
            for (const int count : GetParam().counts) {
                EXPECT_TRUE(someLayout([&](const Built& b) {
                    return b.colorClass == colorClass && b.colorTexture == texture &&
                           b.count == count && b.depthBits == 0 && b.samples == 0;
                })) << "class "
                    << colorClass << (texture ? " texture" : " renderbuffer") << " x" << count;
            }
        }
    }
    // No count past the sixteen attachments a string can ask for, none the table leaves out.
    for (const Built& b : built) {
        EXPECT_LE(b.count, FramebufferObject::maxColorAttachments);
    }
}

TEST_P(ProbePlanTest, EveryColorFormatWithEverySampleCount) {
    std::vector<int> samples = GetParam().samples;
    // The table lists only real sample counts, so the single-sampled case is added here. Depth is
    // left free below: a layout with color and depth may serve as well.
    samples.push_back(0);
    for (int colorClass = 0; colorClass < 6; ++colorClass) {
        for (const bool texture : kinds) {
            for (const int count : samples) {
                EXPECT_TRUE(someLayout([&](const Built& b) {
                    return b.colorClass == colorClass && b.colorTexture == texture &&
                           b.count == 1 && b.samples == count;
                })) << "class "
                    << colorClass << (texture ? " texture" : " renderbuffer") << " samples "
                    << count;
            }
        }
    }
    // The reverse direction: no layout of the whole plan may use a sample count the row does not
    // list. `probeColorsSamples` is bound by this too, so it has to be a value every row contains.
    for (const Built& b : built) {
        EXPECT_TRUE(b.samples == 0 ||
                    std::find(samples.begin(), samples.end(), b.samples) != samples.end())
            << b.samples;
    }
}

// With color there are 4 depths x 2 kinds x 2 stencil choices, 16 combinations; alone, the two
// without any attachment drop out and leave 14. Stencil beside 16 and 32 bit depth is asked for
// here, unlike in the multisample test.
TEST_P(ProbePlanTest, EveryDepthWithAndWithoutStencilOfBothKindsBesideColorAndAlone) {
    for (const bool withColor : {true, false}) {
        for (const int bits : {0, 16, 24, 32}) {
            for (const bool texture : kinds) {
                for (const bool stencil : {false, true}) {
                    if (bits == 0 && !stencil && !withColor) {
                        continue; // no attachment at all
                    }
                    EXPECT_TRUE(someLayout([&](const Built& b) {
                        // `texture` means the kind of the depth where there is one, else that of
                        // the stencil. With neither it means nothing, and the condition below
                        // skips it, so color alone is simply asked for twice. A stencil beside
                        // depth needs no check of its own kind, since the matched-kinds test
                        // covers it.
                        const bool kindMatches =
                            bits != 0 ? b.depthTexture == texture : b.stencilTexture == texture;
                        return (b.colorClass >= 0) == withColor && b.depthBits == bits &&
                               b.stencil == stencil && ((bits == 0 && !stencil) || kindMatches) &&
                               b.samples == 0;
                    })) << (withColor ? "with color, " : "alone, ")
                        << "depth " << bits << (texture ? " texture" : " renderbuffer")
                        << (stencil ? " stencil" : "");
                }
            }
        }
    }
}

// Each sample count needs 8 layouts: three depths of two kinds without stencil, and 24-bit depth
// of two kinds with it. The color may be of any class, kind or count, only not absent.
TEST_P(ProbePlanTest, EverySampleCountWithEveryDepthAndDepthStencil) {
    std::vector<int> samples = GetParam().samples;
    samples.push_back(0);
    for (const int count : samples) {
        for (const int bits : {16, 24, 32}) {
            for (const bool texture : kinds) {
                for (const bool stencil : {false, true}) {
                    if (stencil && bits != 24) {
                        continue; // the stencil is packed with 24-bit depth only
                    }
                    EXPECT_TRUE(someLayout([&](const Built& b) {
                        return b.colorClass >= 0 && b.depthBits == bits &&
                               b.depthTexture == texture && b.stencil == stencil &&
                               b.samples == count;
                    })) << "samples "
                        << count << ", depth " << bits << (texture ? " texture" : " renderbuffer")
                        << (stencil ? " stencil" : "");
                }
            }
        }
    }
}

// Where the mode string reads a target key, every texture attachment is tried as a rectangle
// and as a 2D texture: each texture color format, each depth texture, the packed depth-stencil
// texture and a multisampled one. Without the key no string names a target.
TEST_P(ProbePlanTest, EveryTextureLayoutAsRectangleAndAs2dWhereTheKeyExists) {
    const bool hasKey = GetParam().limits.hasTargetKey;
    for (const bool target2d : {false, true}) {
        // Adds the target to each predicate, so the checks below state only the attachments.
        const auto tried = [&](const auto& test) {
            return someLayout([&](const Built& b) { return b.target2d == target2d && test(b); });
        };
        // Rectangles are expected in every row, 2D textures only with the key. The checks compare
        // with `EXPECT_EQ` for that reason: without the key the expected value for 2D is false,
        // and a single planned 2D layout fails the test.
        const bool expected = hasKey || !target2d;
        for (int colorClass = 0; colorClass < 6; ++colorClass) {
            EXPECT_EQ(tried([&](const Built& b) {
                          return b.colorClass == colorClass && b.colorTexture && b.count == 1 &&
                                 b.depthBits == 0;
                      }),
                      expected)
                << "color class " << colorClass << (target2d ? " 2d" : " rect");
        }
        for (const int bits : {16, 24, 32}) {
            EXPECT_EQ(tried([&](const Built& b) {
                          return b.colorTexture && b.depthBits == bits && b.depthTexture &&
                                 !b.stencil && b.samples == 0;
                      }),
                      expected)
                << "depth " << bits << (target2d ? " 2d" : " rect");
        }
        EXPECT_EQ(tried([](const Built& b) {
                      return b.colorTexture && b.depthTexture && b.stencilTexture && b.samples == 0;
                  }),
                  expected);
        EXPECT_EQ(tried([](const Built& b) {
                      return b.colorTexture && b.depthTexture && b.stencilTexture && b.samples > 0;
                  }),
                  expected);
    }
}

// Asks the parse itself, outside the limits table. The rows that switch the key off still run
// against this same parse, so they test what the plan holds back, not what the parse would refuse.
TEST(ProbePlanTargetKeyTest, TheParseReadsTheTargetKey) {
    EXPECT_TRUE(modeStringHasTargetKey());
    EXPECT_TRUE(modeStringHasLayeredTargets());
}

// Each layered target with each attachment kind at one level and at three, where the parse has
// those targets; none where it has not.
TEST_P(ProbePlanTest, EveryLayeredTargetWithEachAttachmentAtOneAndThreeLevels) {
    struct Layered {
        GLenum target;
        int layers;
        bool depth;
        bool depthTexture;
        bool stencil;
        int levels;
    };
    std::vector<Layered> planned;
    for (const std::string& mode : modes) {
        const FramebufferObject layout(mode.c_str());
        // Rectangle and 2D are the flat targets; whatever remains is layered.
        if (layout.textureTarget != GL_TEXTURE_RECTANGLE_ARB &&
            layout.textureTarget != GL_TEXTURE_2D) {
            planned.push_back({layout.textureTarget, layout.layerCount, layout.hasDepth,
                               layout.depthIsTexture, layout.hasStencil, layout.levelCount});
        }
    }
    if (!GetParam().limits.hasLayeredTargets) {
        EXPECT_TRUE(planned.empty());
        return;
    }
    // Four targets x four attachment sets x two level counts, 32. The lookups below ask for 32
    // combinations that exclude one another, so together with this size each is planned exactly
    // once and nothing else is.
    EXPECT_EQ(planned.size(), 4u * 4u * 2u);
    for (const GLenum target :
         {GL_TEXTURE_CUBE_MAP, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP_ARRAY}) {
        for (const int levels : {1, 3}) {
            // The depth kind is ignored when no depth is asked for. A cube map is exempt from the
            // layer check because its six faces are fixed; the other targets must have more than
            // one layer, or they would not exercise layering.
            const auto has = [&](bool depth, bool depthTexture, bool stencil) {
                return std::any_of(planned.begin(), planned.end(), [&](const Layered& l) {
                    return l.target == target && l.levels == levels && l.depth == depth &&
                           (!depth || l.depthTexture == depthTexture) && l.stencil == stencil &&
                           (target == GL_TEXTURE_CUBE_MAP || l.layers > 1);
                });
            };
            EXPECT_TRUE(has(false, false, false)) << std::hex << target << " " << levels;
            EXPECT_TRUE(has(true, true, false)) << std::hex << target << " " << levels;
            EXPECT_TRUE(has(true, true, true)) << std::hex << target << " " << levels;
            EXPECT_TRUE(has(true, false, false)) << std::hex << target << " " << levels;
        }
    }
}

// A layout may stand in several cells but must have at least one, or it would appear in no matrix.
// Labels and indices are checked in separate sets because either can collide while the other stays
// distinct.
TEST_P(ProbePlanTest, EachMatrixCellHoldsOneLayout) {
    std::set<std::tuple<int, std::string, std::string>> cells;
    std::set<std::tuple<int, int, int>> places;
    for (const PlannedLayout& layout : probePlan(GetParam().limits)) {
        ASSERT_FALSE(layout.cells.empty()) << layout.mode;
        for (const ProbeCell& cell : layout.cells) {
            const int group = static_cast<int>(cell.group);
            EXPECT_TRUE(cells.insert({group, cell.row, cell.column}).second)
                << probeGroupTitle(cell.group) << ": " << cell.row << " / " << cell.column;
            EXPECT_TRUE(places.insert({group, cell.rowIndex, cell.columnIndex}).second)
                << layout.mode;
        }
    }
}

// The format vocabulary of the keys with whole values, read back from the plan's own strings:
// every format a "colors" entry names, alone, as texture and as renderbuffer, with and without
// samples; every compare function with each depth texture and a depth renderbuffer; every
// depthstencil value of both kinds, beside color and alone.
TEST(ProbePlanVocabularyTest, TheListsNameEveryValueOnceAndTheParseReadsEach) {
    const std::vector<std::string> names = probeColorsNames();
    EXPECT_EQ(names.size(), 36u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const std::string& name : names) {
        const quorlith::Layout layout = quorlith::parseLayout("colors=" + name);
        EXPECT_TRUE(layout.colorsListed) << name;
        // Asserted, not expected: comparing a null name with a `std::string` on the next line
        // would be undefined. A failure here ends the test, so the compare and depthstencil lists
        // are then not checked.
        ASSERT_NE(layout.firstColor().name(), nullptr) << name;
        EXPECT_EQ(layout.firstColor().name(), name);
    }
    const std::vector<std::string> functions = probeCompareFunctions();
    EXPECT_EQ(functions.size(), 8u);
    // Eight names must give eight different functions. Two names read as the same one would shrink
    // the set, and a name read as no comparison would put `GL_NONE` in it.
    std::set<GLenum> compareFunctions;
    for (const std::string& function : functions) {
        compareFunctions.insert(quorlith::parseLayout("compare=" + function).compareFunction);
    }
    EXPECT_EQ(compareFunctions.size(), 8u);
    EXPECT_EQ(compareFunctions.count(GL_NONE), 0u);
    const std::vector<std::string> depthStencils = probeDepthStencilFormats();
    EXPECT_EQ(depthStencils.size(), 6u);
    // The stencil flag is part of the key, so values are told apart by depth format and stencil
    // together.
    std::set<std::pair<GLenum, bool>> depthFormats;
    for (const std::string& format : depthStencils) {
        const quorlith::Layout layout = quorlith::parseLayout("depthstencil=" + format);
        EXPECT_TRUE(layout.hasDepth) << format;
        depthFormats.insert({layout.depthInternalFormat, layout.hasStencil});
    }
    EXPECT_EQ(depthFormats.size(), 6u);
}

TEST_P(ProbePlanTest, EveryColorsFormatOfBothKindsWithAndWithoutSamples) {
    // Parsed to `Layout` because `Built` keeps only a color class, which cannot tell the listed
    // formats apart. The 36 names x 2 kinds x 2 sample choices make 144 layouts every limits row
    // must plan.
    std::vector<quorlith::Layout> layouts;
    for (const std::string& mode : modes) {
        layouts.push_back(quorlith::parseLayout(mode));
    }
    for (const std::string& name : probeColorsNames()) {
        for (const bool texture : kinds) {
            for (const int samples : {0, probeColorsSamples}) {
                const bool found =
                    std::any_of(layouts.begin(), layouts.end(), [&](const quorlith::Layout& l) {
                        // `colorsListed` keeps out layouts that reach a format through another
                        // key. The null check has to precede the comparison with `name`.
                        return l.hasColor && l.colorsListed && l.colorAttachmentCount == 1 &&
                               l.firstColor().name() != nullptr && name == l.firstColor().name() &&
                               l.firstColor().isTexture == texture && l.sampleCount == samples &&
                               !l.hasDepth;
                    });
                EXPECT_TRUE(found)
                    << name << (texture ? " texture" : " renderbuffer") << " samples " << samples;
            }
        }
    }
}

TEST_P(ProbePlanTest, EveryCompareFunctionWithEachDepthTextureAndARenderbuffer) {
    std::vector<quorlith::Layout> layouts;
    for (const std::string& mode : modes) {
        layouts.push_back(quorlith::parseLayout(mode));
    }
    // Three depths for each of the eight functions, 24 combinations. The renderbuffer is included
    // although it cannot be sampled with a comparison: the string can still ask for it.
    const struct {
        GLenum depthFormat;
        bool texture;
    } depths[] = {
        {GL_DEPTH_COMPONENT24, true}, {GL_DEPTH_COMPONENT32F, true}, {GL_DEPTH_COMPONENT24, false}};
    for (const std::string& function : probeCompareFunctions()) {
        // The name is turned into its GL value by the parse, so the test keeps no table of its own
        // that could drift from it.
        const GLenum compare = quorlith::parseLayout("compare=" + function).compareFunction;
        for (const auto& depth : depths) {
            const bool found =
                std::any_of(layouts.begin(), layouts.end(), [&](const quorlith::Layout& l) {
                    return l.hasColor && l.hasDepth && l.compareFunction == compare &&
                           l.depthInternalFormat == depth.depthFormat &&
                           l.depthIsTexture == depth.texture && !l.hasStencil && l.sampleCount == 0;
                });
            EXPECT_TRUE(found) << function << " " << depth.depthFormat
                               << (depth.texture ? " texture" : " renderbuffer");
        }
    }
}

TEST_P(ProbePlanTest, EveryDepthStencilValueOfBothKindsBesideColorAndAlone) {
    std::vector<quorlith::Layout> layouts;
    for (const std::string& mode : modes) {
        layouts.push_back(quorlith::parseLayout(mode));
    }
    for (const std::string& format : probeDepthStencilFormats()) {
        // Parsed on its own to learn which bits, float flag and stencil the value stands for. Kind
        // and color come from the loops, which gives 6 values x 2 kinds x 2, 24 layouts. Requiring
        // `GL_NONE` below keeps the layouts planned for the compare functions from standing in.
        const quorlith::Layout asked = quorlith::parseLayout("depthstencil=" + format);
        for (const bool texture : kinds) {
            for (const bool withColor : {true, false}) {
                const bool found =
                    std::any_of(layouts.begin(), layouts.end(), [&](const quorlith::Layout& l) {
                        // d24s8 is the packed depth-stencil "depth=24 stencil" makes too: the
                        // depth is compared by its bits and kind.
                        return l.hasColor == withColor && l.hasDepth &&
                               l.depthBits() == asked.depthBits() &&
                               l.depthIsFloat() == asked.depthIsFloat() &&
                               l.hasStencil == asked.hasStencil && l.depthIsTexture == texture &&
                               (!l.hasStencil || l.stencilIsTexture == texture) &&
                               l.sampleCount == 0 && l.compareFunction == GL_NONE;
                    });
                EXPECT_TRUE(found) << format << (texture ? " texture" : " renderbuffer")
                                   << (withColor ? " beside color" : " alone");
            }
        }
    }
}

// Layouts whose attachments differ: each planned with every attachment of its list, in order,
// without samples and with them.
TEST_P(ProbePlanTest, EveryMixedColorsLayoutWholeWithAndWithoutSamples) {
    for (const std::string& listed : probeMixedColorsLayouts()) {
        const quorlith::Layout asked = quorlith::parseLayout(listed);
        // A list of one entry cannot be mixed, and would make the search below pass without
        // testing anything mixed.
        ASSERT_GE(asked.colorAttachmentCount, 2) << listed;
        for (const int samples : {0, probeColorsSamples}) {
            const bool found = std::any_of(modes.begin(), modes.end(), [&](const std::string& m) {
                const quorlith::Layout l = quorlith::parseLayout(m);
                // Equal counts are settled first, so the loop below reads only entries both
                // layouts have. The sample count is compared with the loop's value and not with
                // that of `asked`, since one listed layout has to be found both ways.
                if (!l.colorsListed || l.colorAttachmentCount != asked.colorAttachmentCount ||
                    l.sampleCount != samples || l.hasDepth != asked.hasDepth ||
                    l.hasStencil != asked.hasStencil) {
                    return false;
                }
                // Compared position by position: the same formats in another order are a different
                // layout and do not count.
                for (int i = 0; i < l.colorAttachmentCount; ++i) {
                    if (l.colors[i] != asked.colors[i]) {
                        return false;
                    }
                }
                return true;
            });
            EXPECT_TRUE(found) << listed << " samples " << samples;
        }
    }
}

// Every `TEST_P` above runs once per row. The counts are 1, 2, 4 and 8 plus the limit and one past
// it, as 9 for a limit of 8 and 5 for 4, capped at 16. The samples are 2 and 4 plus the maximum
// and one past it, as 16 and 17 for 16; maxima of 0 and 1 add nothing. A sample count added to the
// plan must be added here or the tests fail, while an extra attachment count up to 16 goes
// unnoticed.
INSTANTIATE_TEST_SUITE_P(
    Limits, ProbePlanTest,
    testing::Values(
        // llvmpipe.
        LimitsCase{{8, 4, true, true}, {1, 2, 4, 8, 9}, {2, 4, 5}},
        // A parse without the target key.
        LimitsCase{{8, 4, false}, {1, 2, 4, 8, 9}, {2, 4, 5}},
        // A limit below the fixed counts, many samples.
        LimitsCase{{4, 8, false}, {1, 2, 4, 5, 8}, {2, 4, 8, 9}},
        // Sixteen draw buffers: seventeen cannot be asked for ("17x" reads as seven).
        LimitsCase{{16, 16, false}, {1, 2, 4, 8, 16}, {2, 4, 16, 17}},
        // One draw buffer and no multisampling at all.
        LimitsCase{{1, 0, false}, {1, 2, 4, 8}, {2, 4}},
        // A GL without the draw-buffer query.
        LimitsCase{{0, 1, false}, {1, 2, 4, 8}, {2, 4}}));

} // namespace
