// quorlith::Layout and the class's parse through it: every string the project knows (the
// fuzzer's corpus, the ten layouts and the documented strings, every string literal of the tests
// and of the viewer) parsed by the frozen parse of before and by the class gives the same
// members, alone and on top of another string and of a built configuration; describe() agrees
// wherever no stencil token is involved, and where one is it says what the build makes. Then the
// layout itself: tokens with their spans, what each set or why it was skipped, the fields a
// string sets, comparison and the named accessors. No GL.
#include "FrozenModeString.h"

#include <quorlith/FramebufferObject.h>
#include <quorlith/Layout.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace quorlith {
// A failing comparison shows the layouts as strings.
void PrintTo(const Layout& layout, std::ostream* out) {
    *out << '"' << layout.describe() << '"';
}
} // namespace quorlith

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The documented strings: the viewer's layouts, the README's tables and their edge cases.
const char* const documentedStrings[] = {
    "rgb=8t depth=32t",
    "rgba=8t depth=24t",
    "rgba=16t depth=24t",
    "rgba=32t depth=24t",
    "rgba=8t",
    "rgba=16t",
    "rgba=32t",
    "rgba=4x8t depth=24t stencil=t",
    "rgba=4x16t depth=24t stencil=t",
    "rgba=4x32t depth=24t stencil=t",
    "rgb=16t depth=24t",
    "",
    "   ",
    "  rgba=8t   depth=24t  ",
    "rgba=8t\tdepth=24t",
    "rgba",
    "rgba=",
    "depth",
    "stencil",
    "RGBA=8t",
    "rgba8=8t",
    "rgba=16x8t",
    "rgba=32x8t",
    "rgba=4x16t",
    "rgba=12x16t",
    "rgba=10x32t",
    "rgba=16t32",
    "rgba=32t16",
    "depth=32t16",
    "rgba=1x8t",
    "rgba=20x8t",
    "rgba=22x8t",
    "depth=t",
    "depth=8t",
    "rgba=8t=16",
    "rgba=16t rgb=8t",
    "rgba=4x8t rgba=8t",
    "depth=24t",
    "samples=4",
    "samples=1",
    "samples=99999999999",
    "target=2d",
    "target=rect",
    "target=cube",
    "rgba=8t depth=24t samples=4 target=2d",
};

// The string literals of a C++ source, escapes read as the compiler reads them (the few the
// sources use); raw strings and literals spread over lines are left out.
std::vector<std::string> literalsOf(const std::string& source) {
    std::vector<std::string> literals;
    for (std::size_t at = 0; at < source.size(); ++at) {
        if (source[at] == '\'' && at + 2 < source.size()) {
            at += source[at + 1] == '\\' ? 3 : 2; // a character literal, '"' among them
            continue;
        }
        if (source[at] != '"' || (at > 0 && source[at - 1] == 'R')) {
            continue;
        }
        std::string literal;
        std::size_t end = at + 1;
        for (; end < source.size() && source[end] != '"' && source[end] != '\n'; ++end) {
            if (source[end] == '\\' && end + 1 < source.size()) {
                const char escaped = source[++end];
                literal += escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped;
            } else {
                literal += source[end];
            }
        }
        if (end < source.size() && source[end] == '"') {
            literals.push_back(literal);
        }
        at = end;
    }
    return literals;
}

// Whether the string holds a token of a key the frozen parse did not know, whose meaning is new.
bool hasNewKey(const std::string& string) {
    for (const quorlith::LayoutToken& token : quorlith::parseLayout(string).tokens) {
        if (token.key == "colors" || token.key == "depthstencil" || token.key == "compare") {
            return true;
        }
    }
    return false;
}

// Every string of today's keys once, in a fixed order: the specified ones first, the corpus
// (each input's two strings, split at its NUL), then the literals of the tests and the viewer.
// Strings with a new key are left out: those tokens were skipped before and mean something now.
std::vector<std::string> knownStrings() {
    std::vector<std::string> strings(std::begin(documentedStrings), std::end(documentedStrings));
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(QUORLITH_FUZZ_CORPUS)) {
        files.push_back(entry.path());
    }
    for (const char* root : {QUORLITH_TESTS_DIR, QUORLITH_VIEWER_DIR}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".cpp" || extension == ".h") {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string text = readFile(file);
        if (file.parent_path() == fs::path(QUORLITH_FUZZ_CORPUS)) {
            std::stringstream parts(text);
            for (std::string part; std::getline(parts, part, '\0');) {
                strings.push_back(part);
            }
        } else {
            const std::vector<std::string> literals = literalsOf(text);
            strings.insert(strings.end(), literals.begin(), literals.end());
        }
    }
    std::set<std::string> seen;
    std::vector<std::string> unique;
    for (const std::string& string : strings) {
        if (!hasNewKey(string) && seen.insert(string).second) {
            unique.push_back(string);
        }
    }
    return unique;
}

frozen::Configuration configurationOf(const FramebufferObject& fbo) {
    frozen::Configuration c;
    c.colorFormatClass = fbo.colorFormatClass;
    c.textureTarget = fbo.textureTarget;
    c.hasColor = fbo.hasColor;
    c.colorIsTexture = fbo.colorIsTexture;
    c.hasDepth = fbo.hasDepth;
    c.depthIsTexture = fbo.depthIsTexture;
    c.hasStencil = fbo.hasStencil;
    c.stencilIsTexture = fbo.stencilIsTexture;
    c.colorFormat = fbo.colorFormat;
    c.colorInternalFormat = fbo.colorInternalFormat;
    c.depthFormat = fbo.depthFormat;
    c.depthInternalFormat = fbo.depthInternalFormat;
    c.colorType = fbo.colorType;
    c.depthType = fbo.depthType;
    c.minFilter = fbo.minFilter;
    c.magFilter = fbo.magFilter;
    c.colorAttachmentCount = fbo.colorAttachmentCount;
    c.needsPassThroughProgram = fbo.needsPassThroughProgram;
    c.sampleCount = fbo.sampleCount;
    return c;
}

auto tied(const frozen::Configuration& c) {
    return std::make_tuple(
        c.colorFormatClass, c.textureTarget, c.hasColor, c.colorIsTexture, c.hasDepth,
        c.depthIsTexture, c.hasStencil, c.stencilIsTexture, c.colorFormat, c.colorInternalFormat,
        c.depthFormat, c.depthInternalFormat, c.colorType, c.depthType, c.minFilter, c.magFilter,
        c.colorAttachmentCount, c.needsPassThroughProgram, c.sampleCount);
}

// The target of the last target token of `string` when it is one of the whole values that
// arrived with cube maps, arrays and 3D textures, which the frozen parse skips; 0 otherwise.
// Strings of today's keys with "rect", "2d" or no target keep every member; these others differ
// from the frozen parse in their target alone (and in layers and levels, which it has not).
GLenum newTargetOf(const std::string& string) {
    GLenum target = 0;
    for (const quorlith::LayoutToken& token : quorlith::parseLayout(string).tokens) {
        if (token.effect == quorlith::TokenEffect::target) {
            const bool isNew = token.value != "rect" && token.value != "2d";
            target = isNew ? quorlith::parseLayout(token.key + "=" + token.value).textureTarget : 0;
        }
    }
    return target;
}

// Whether `string` has a token of the keys or target values the frozen parse does not know.
bool usesNewGrammar(const std::string& string) {
    for (const quorlith::LayoutToken& token : quorlith::parseLayout(string).tokens) {
        if (token.key == "layers" || token.key == "levels") {
            return true;
        }
    }
    return newTargetOf(string) != 0;
}

// The frozen parse of `string` on top of `c`, with a new target where the string names one.
void parseWithNewTargets(frozen::Configuration& c, const char* string) {
    frozen::parseModeString(c, string);
    if (string != nullptr) {
        if (const GLenum target = newTargetOf(string); target != 0) {
            c.textureTarget = target;
        }
    }
}

bool hasStencilToken(const std::string& string) {
    for (const quorlith::LayoutToken& token : quorlith::parseLayout(string).tokens) {
        if (token.key == "stencil") {
            return true;
        }
    }
    return false;
}

// What a build makes of the members, said the old way: a stencil only beside depth, of the
// depth object's kind, packed with 24-bit depth.
frozen::Configuration asBuilt(frozen::Configuration c) {
    if (!c.hasDepth) {
        c.hasStencil = false;
    } else if (c.hasStencil) {
        c.stencilIsTexture = c.depthIsTexture;
        c.depthInternalFormat = GL_DEPTH_COMPONENT24;
    }
    return c;
}

// What initialize may leave in the members after a build, which the next parse starts from.
void buildInto(frozen::Configuration& c, FramebufferObject& fbo) {
    c.colorInternalFormat = fbo.colorInternalFormat = GL_FLOAT_RGBA16_NV;
    c.colorAttachmentCount = fbo.colorAttachmentCount = 3;
    c.depthInternalFormat = fbo.depthInternalFormat = GL_DEPTH_STENCIL_EXT;
}

class OldAndNewParse : public testing::Test {
  protected:
    static void SetUpTestSuite() { strings = new std::vector<std::string>(knownStrings()); }
    static void TearDownTestSuite() { delete strings; }
    static std::vector<std::string>* strings;
};
std::vector<std::string>* OldAndNewParse::strings = nullptr;

TEST_F(OldAndNewParse, KnowsEnoughStringsToMeanSomething) {
    // The corpus alone has some three hundred inputs; the tests add hundreds of literals.
    EXPECT_GT(strings->size(), 600u);
}

TEST_F(OldAndNewParse, WriteTheSameMembersIntoANewObject) {
    for (const std::string& string : *strings) {
        frozen::Configuration expected;
        parseWithNewTargets(expected, string.c_str());
        const FramebufferObject fbo(string.c_str());
        EXPECT_EQ(tied(configurationOf(fbo)), tied(expected)) << '"' << string << '"';
    }
    frozen::Configuration expected;
    frozen::parseModeString(expected, nullptr);
    EXPECT_EQ(tied(configurationOf(FramebufferObject(nullptr))), tied(expected));
}

TEST_F(OldAndNewParse, WriteTheSameMembersOnTopOfAnotherStringAndOfABuild) {
    // Each string on top of the one before it, and on top of what a build left.
    for (std::size_t i = 1; i < strings->size(); ++i) {
        const std::string& first = (*strings)[i - 1];
        const std::string& second = (*strings)[i];
        for (const bool built : {false, true}) {
            frozen::Configuration expected;
            parseWithNewTargets(expected, first.c_str());
            FramebufferObject fbo(first.c_str());
            if (built) {
                buildInto(expected, fbo);
            }
            parseWithNewTargets(expected, second.c_str());
            fbo.parseModeString(second.c_str());
            EXPECT_EQ(tied(configurationOf(fbo)), tied(expected))
                << '"' << first << "\" then \"" << second << '"' << (built ? ", built" : "");
        }
    }
}

TEST_F(OldAndNewParse, DescribeAlikeWithoutStencilAndWhatTheBuildMakesWithIt) {
    int stencilStrings = 0;
    for (const std::string& string : *strings) {
        frozen::Configuration parsed;
        frozen::parseModeString(parsed, string.c_str());
        const FramebufferObject fbo(string.c_str());
        // The frozen describe() has no words for the new targets, layers and levels.
        if (usesNewGrammar(string)) {
            EXPECT_EQ(quorlith::parseLayout(string).describe(), fbo.describe()) << string;
            continue;
        }
        if (hasStencilToken(string)) {
            ++stencilStrings;
            EXPECT_EQ(fbo.describe(), frozen::describe(asBuilt(parsed))) << '"' << string << '"';
        } else {
            EXPECT_EQ(fbo.describe(), frozen::describe(parsed)) << '"' << string << '"';
        }
        EXPECT_EQ(quorlith::parseLayout(string).describe(), fbo.describe()) << string;
    }
    EXPECT_GT(stencilStrings, 20);
}

// -------------------------------------------------------------------------------------------
// The layout as a value

using quorlith::LayoutToken;
using quorlith::parseLayout;
using quorlith::TokenEffect;

TEST(LayoutTest, KeepsEveryTokenWithItsSpanAndWhatItDid) {
    const std::string text = "  rgba=4x16t  detph=24t target=cube depth=32 stencil samples=4 "
                             "target=2d\trgba=8t=16";
    const quorlith::Layout layout = parseLayout(text);
    struct Expected {
        const char* key;
        const char* value;
        TokenEffect effect;
        std::uint32_t fields;
    };
    const Expected expected[] = {
        {"rgba", "4x16t", TokenEffect::color, quorlith::layoutColor | quorlith::layoutColorCount},
        {"detph", "24t", TokenEffect::unknownKey, 0},
        {"target", "cube", TokenEffect::target, quorlith::layoutTarget},
        {"depth", "32", TokenEffect::depth, quorlith::layoutDepth},
        {"stencil", "", TokenEffect::stencil, quorlith::layoutStencil},
        {"samples", "4", TokenEffect::samples, quorlith::layoutSamples},
        // A tab is part of a token, and the value runs past later "=".
        {"target", "2d\trgba=8t=16", TokenEffect::unknownValue, 0},
    };
    ASSERT_EQ(layout.tokens.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const LayoutToken& token = layout.tokens[i];
        EXPECT_EQ(token.key, expected[i].key) << i;
        EXPECT_EQ(token.value, expected[i].value) << i;
        EXPECT_EQ(token.effect, expected[i].effect) << i;
        EXPECT_EQ(token.fields, expected[i].fields) << i;
        // The span is the token's own text: key, "=" and value, nothing around it.
        const std::string spanned = text.substr(token.offset, token.length);
        EXPECT_EQ(spanned, token.value.empty() && spanned.find('=') == std::string::npos
                               ? token.key
                               : token.key + "=" + token.value)
            << i;
    }
    EXPECT_EQ(layout.tokens[0].offset, 2u);
    EXPECT_EQ(layout.fields, quorlith::layoutStarted | quorlith::layoutColor |
                                 quorlith::layoutColorCount | quorlith::layoutDepth |
                                 quorlith::layoutStencil | quorlith::layoutSamples |
                                 quorlith::layoutTarget);
}

TEST(LayoutTest, SetsNothingForANullOrEmptyStringAndStartsOverForSpaces) {
    EXPECT_EQ(parseLayout(nullptr).fields, 0u);
    EXPECT_EQ(parseLayout("").fields, 0u);
    EXPECT_TRUE(parseLayout("").tokens.empty());
    EXPECT_EQ(parseLayout("   ").fields, quorlith::layoutStarted);
    EXPECT_TRUE(parseLayout("   ").tokens.empty());
    // A color token without a count leaves the count alone.
    EXPECT_EQ(parseLayout("rgba=8t").fields & quorlith::layoutColorCount, 0u);
}

TEST(LayoutTest, FoldsTokensOneByOneAsTheParseDoes) {
    // apply() with each token in turn reaches the parse's own layout: what an explanation that
    // walks the tokens sees before and after each.
    for (const char* text : {"rgba=4x8t rgba=16t depth=16 stencil=t samples=8 target=2d",
                             "rgba=16t rgb=8t", "rgba=8t\tdepth=16t  RGBA=8t depth"}) {
        const quorlith::Layout parsed = parseLayout(text);
        quorlith::Layout folded;
        folded.fields = quorlith::layoutStarted;
        for (const LayoutToken& token : parsed.tokens) {
            folded.apply(token);
        }
        EXPECT_EQ(folded, parsed) << text;
        EXPECT_EQ(folded.fields, parsed.fields) << text;
        EXPECT_EQ(folded.describe(), parsed.describe()) << text;
    }
}

TEST(LayoutTest, ReadsTargetsLayersAndLevelsWithTheirTokens) {
    const quorlith::Layout layout =
        parseLayout("target=3d layers=6 levels=all layers=x levels=0 layers=+1 target=cubes");
    struct Expected {
        const char* key;
        TokenEffect effect;
        std::uint32_t fields;
    };
    const Expected expected[] = {
        {"target", TokenEffect::target, quorlith::layoutTarget},
        {"layers", TokenEffect::layers, quorlith::layoutLayers},
        {"levels", TokenEffect::levels, quorlith::layoutLevels},
        // A value that is no whole number from 1 skips its token.
        {"layers", TokenEffect::unknownValue, 0},
        {"levels", TokenEffect::unknownValue, 0},
        {"layers", TokenEffect::unknownValue, 0},
        {"target", TokenEffect::unknownValue, 0},
    };
    ASSERT_EQ(layout.tokens.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(layout.tokens[i].key, expected[i].key) << i;
        EXPECT_EQ(layout.tokens[i].effect, expected[i].effect) << i;
        EXPECT_EQ(layout.tokens[i].fields, expected[i].fields) << i;
    }
    EXPECT_EQ(layout.textureTarget, static_cast<GLenum>(GL_TEXTURE_3D));
    EXPECT_EQ(layout.layerCount, 6);
    EXPECT_EQ(layout.levelCount, quorlith::allLevels);
    EXPECT_EQ(layout.describe(), "target=3d layers=6 levels=all");
    // Every string starts over at one layer and one level, as it starts over at rectangles.
    FramebufferObject object("target=2darray layers=4 levels=3");
    object.applyLayout(parseLayout("rgba=8t"));
    EXPECT_EQ(object.layerCount, 1);
    EXPECT_EQ(object.levelCount, 1);
    EXPECT_EQ(object.textureTarget, static_cast<GLenum>(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_EQ(object.layout().layerCount, 1);
}

TEST(LayoutTest, ComparesTheAttachmentsAskedForOnly) {
    // The same layout written twice, tokens in another order, skipped tokens beside.
    EXPECT_EQ(parseLayout("rgba=4x8t depth=24t"), parseLayout("depth=24t  rgba=4x8t foo=1"));
    // What an absent attachment would have been does not count.
    EXPECT_EQ(parseLayout("rgba=32t depth=24t depth=16"), parseLayout("depth=16 rgba=32t"));
    const char* const different[] = {"rgba=8t",
                                     "rgba=8",
                                     "rgba=2x8t",
                                     "rgb=8t",
                                     "rgba=16t",
                                     "rgba=8t depth=24",
                                     "rgba=8t depth=24t",
                                     "rgba=8t depth=16t",
                                     "rgba=8t samples=2",
                                     "rgba=8t target=2d",
                                     "rgba=16t rgba=8t",
                                     "rgba=8t target=cube",
                                     "rgba=8t target=2darray layers=2",
                                     "rgba=8t target=2darray layers=3",
                                     "rgba=8t target=2d levels=2",
                                     "rgba=8t target=2d levels=all"};
    for (const char* a : different) {
        for (const char* b : different) {
            EXPECT_EQ(parseLayout(a) == parseLayout(b), std::string(a) == b) << a << " / " << b;
        }
    }
}

TEST(LayoutTest, NamesPrecisionAlphaAndDepthBitsWithoutArithmetic) {
    struct Case {
        const char* text;
        bool alpha;
        int colorBits;
        bool isFloat;
        int channels;
    };
    for (const Case& c :
         {Case{"rgb=8t", false, 8, false, 3}, Case{"rgb=16", false, 16, true, 3},
          Case{"rgb=32t", false, 32, true, 3}, Case{"rgba=8", true, 8, false, 4},
          Case{"rgba=4x16t", true, 16, true, 4}, Case{"rgba=32", true, 32, true, 4}}) {
        const quorlith::Layout layout = parseLayout(c.text);
        EXPECT_EQ(layout.colorHasAlpha(), c.alpha) << c.text;
        EXPECT_EQ(layout.colorBits(), c.colorBits) << c.text;
        EXPECT_EQ(layout.colorIsFloat(), c.isFloat) << c.text;
        for (int i = 0; i < quorlith::maxColorAttachments; ++i) {
            const quorlith::ColorFormat& color = layout.colors[i];
            EXPECT_EQ(color.hasAlpha(), c.alpha) << c.text << " " << i;
            EXPECT_EQ(color.channels(), c.channels) << c.text << " " << i;
            EXPECT_EQ(color.bitsPerChannel(), c.colorBits) << c.text << " " << i;
            EXPECT_EQ(color.isFloat(), c.isFloat) << c.text << " " << i;
        }
    }
    EXPECT_EQ(parseLayout("depth=16").depthBits(), 16);
    EXPECT_EQ(parseLayout("depth=t").depthBits(), 24);
    EXPECT_EQ(parseLayout("depth=32t").depthBits(), 32);
    EXPECT_EQ(parseLayout("depth=32t stencil").whatABuildMakes().depthBits(), 24);
}

TEST(LayoutTest, SaysWhatABuildMakesOfAStencil) {
    const quorlith::Layout alone = parseLayout("rgba=8t stencil=t").whatABuildMakes();
    EXPECT_FALSE(alone.hasStencil);
    const quorlith::Layout renderbuffer = parseLayout("depth=16 stencil=t").whatABuildMakes();
    EXPECT_TRUE(renderbuffer.hasStencil);
    EXPECT_FALSE(renderbuffer.stencilIsTexture);
    EXPECT_EQ(renderbuffer.depthInternalFormat, GLenum{GL_DEPTH_COMPONENT24});
    const quorlith::Layout texture = parseLayout("depth=32t stencil").whatABuildMakes();
    EXPECT_TRUE(texture.stencilIsTexture);
    // The parsed layout itself keeps what the tokens said.
    EXPECT_TRUE(parseLayout("depth=16 stencil=t").stencilIsTexture);
    EXPECT_EQ(parseLayout("depth=16 stencil=t").depthInternalFormat, GLenum{GL_DEPTH_COMPONENT16});
}

TEST(LayoutTest, AppliedToAnObjectIsParseModeString) {
    FramebufferObject parsed("rgba=4x32t depth=16t stencil=t");
    FramebufferObject applied("rgba=4x32t depth=16t stencil=t");
    parsed.parseModeString("rgba=16t samples=4");
    applied.applyLayout(parseLayout("rgba=16t samples=4"));
    EXPECT_EQ(tied(configurationOf(applied)), tied(configurationOf(parsed)));
    EXPECT_EQ(applied.layout(), parsed.layout());
    // The object's layout is its members.
    EXPECT_EQ(parsed.layout().colorAttachmentCount, 4);
    EXPECT_EQ(parsed.layout().sampleCount, 4);
    EXPECT_FALSE(parsed.layout().hasDepth);
}

// A reset object is a new one: every member a parse writes, and every one it must not.
TEST(ResetTest, MakesTheObjectANewOneFromTheStringAlone) {
    for (const char* first : {"rgba=4x8t depth=24t stencil=t", "rgba=32t samples=4 target=2d"}) {
        for (const char* second : {"rgba=8t", "depth=16", "", "  "}) {
            FramebufferObject fbo(first);
            fbo.attachmentWidth = 100;
            fbo.colorInternalFormat = GL_FLOAT_RGBA32_NV;
            fbo.wrapS = GL_REPEAT;
            fbo.reset(second);
            const FramebufferObject fresh(second);
            EXPECT_EQ(tied(configurationOf(fbo)), tied(configurationOf(fresh)))
                << first << " then " << second;
            EXPECT_EQ(fbo.wrapS, fresh.wrapS);
            EXPECT_EQ(fbo.attachmentWidth, 512);
            EXPECT_EQ(fbo.attachmentHeight, 512);
            EXPECT_FALSE(fbo.initialized);
            EXPECT_FALSE(fbo.passThroughProgramCreated);
            EXPECT_EQ(fbo.status(), 0u);
            EXPECT_TRUE(fbo.latestBuildMessages().empty());
        }
    }
}

TEST(MessageTest, EveryIdHasItsLine) {
    std::set<std::string> formats;
    for (int id = 0; id < quorlith::messageCount; ++id) {
        const std::string format = quorlith::messageFormat(static_cast<quorlith::Message>(id));
        EXPECT_FALSE(format.empty()) << id;
        EXPECT_EQ(format.back(), '\n') << id;
        formats.insert(format);
    }
    EXPECT_EQ(formats.size(), static_cast<std::size_t>(quorlith::messageCount));
    EXPECT_STREQ(quorlith::messageFormat(quorlith::Message::framebufferStatus),
                 "FramebufferObject ERROR: %s\n");
}

// -------------------------------------------------------------------------------------------
// The keys of per-attachment formats, explicit depth formats and the compare function

namespace newkeys {

struct Entry {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    bool isTexture;
};

struct ColorsCase {
    const char* text;
    std::vector<Entry> entries; ///< empty: the token is skipped
    int formatClass;
    GLenum filter;
    bool passThrough;
};

std::ostream& operator<<(std::ostream& out, const ColorsCase& c) {
    return out << '"' << c.text << '"';
}

class Colors : public testing::TestWithParam<ColorsCase> {};

TEST_P(Colors, GivesEachAttachmentItsOwnFormatOrSkipsTheWholeToken) {
    const ColorsCase& c = GetParam();
    const quorlith::Layout layout = parseLayout(c.text);
    ASSERT_EQ(layout.tokens.size(), 1u);
    if (c.entries.empty()) {
        EXPECT_EQ(layout.tokens[0].effect, TokenEffect::unknownValue);
        EXPECT_EQ(layout.fields, quorlith::layoutStarted);
        EXPECT_FALSE(layout.hasColor);
        return;
    }
    EXPECT_EQ(layout.tokens[0].effect, TokenEffect::colors);
    EXPECT_TRUE(layout.hasColor);
    EXPECT_TRUE(layout.colorsListed);
    ASSERT_EQ(layout.colorAttachmentCount, static_cast<int>(c.entries.size()));
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        const quorlith::ColorFormat& color = layout.colors[i];
        EXPECT_EQ(color.internalFormat, c.entries[i].internalFormat) << i;
        EXPECT_EQ(color.format, c.entries[i].format) << i;
        EXPECT_EQ(color.type, c.entries[i].type) << i;
        EXPECT_EQ(color.isTexture, c.entries[i].isTexture) << i;
    }
    EXPECT_EQ(layout.colorFormatClass, c.formatClass);
    EXPECT_EQ(layout.minFilter, c.filter);
    EXPECT_EQ(layout.magFilter, c.filter);
    EXPECT_EQ(layout.needsPassThroughProgram, c.passThrough);
    // The object's members of attachment 0 hold entry 0; the canonical string reads back alike.
    const FramebufferObject fbo(c.text);
    EXPECT_EQ(fbo.colorInternalFormat, c.entries[0].internalFormat);
    EXPECT_EQ(fbo.colorFormat, c.entries[0].format);
    EXPECT_EQ(fbo.colorType, c.entries[0].type);
    EXPECT_EQ(fbo.colorIsTexture, c.entries[0].isTexture);
    EXPECT_TRUE(fbo.colorsListed);
    EXPECT_EQ(parseLayout(layout.describe()), layout) << layout.describe();
}

constexpr bool t = true;
constexpr bool rb = false;
const Entry rgba8t{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, t};
const Entry rgba16ft{GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, t};
const Entry r32ft{GL_R32F, GL_RED, GL_FLOAT, t};
const Entry rg16ft{GL_RG16F, GL_RG, GL_HALF_FLOAT, t};
const Entry r32uit{GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, t};
const Entry srgba8t{GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, t};

INSTANTIATE_TEST_SUITE_P(
    Strings, Colors,
    testing::Values(
        // The G-buffer, the picking target and the sRGB target of the guide.
        ColorsCase{"colors=rgba8t,rgba16ft,r32ft,rg16ft",
                   {rgba8t, rgba16ft, r32ft, rg16ft},
                   3,
                   GL_LINEAR,
                   true},
        ColorsCase{"colors=rgba8t,r32uit", {rgba8t, r32uit}, 3, GL_LINEAR, false},
        ColorsCase{"colors=srgba8t", {srgba8t}, 3, GL_LINEAR, false},
        // Entry 0 decides the class and the filters: integer and full float sample unfiltered.
        ColorsCase{"colors=r32uit,rgba8t", {r32uit, rgba8t}, 0, GL_NEAREST, false},
        ColorsCase{"colors=rgba32f", {{GL_RGBA32F, GL_RGBA, GL_FLOAT, rb}}, 5, GL_NEAREST, true},
        ColorsCase{"colors=rgb16f", {{GL_RGB16F, GL_RGB, GL_HALF_FLOAT, rb}}, 1, GL_LINEAR, true},
        ColorsCase{"colors=rgb10a2,r11g11b10f",
                   {{GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, rb},
                    {GL_R11F_G11F_B10F, GL_RGB, GL_FLOAT, rb}},
                   3,
                   GL_LINEAR,
                   true},
        ColorsCase{"colors=rg8i,rgba16ui",
                   {{GL_RG8I, GL_RG_INTEGER, GL_BYTE, rb},
                    {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, rb}},
                   0,
                   GL_NEAREST,
                   false},
        // "Nx" repeats an entry, 2 to 16 times.
        ColorsCase{"colors=3xrgba8t,r32uit", {rgba8t, rgba8t, rgba8t, r32uit}, 3, GL_LINEAR, false},
        ColorsCase{"colors=16xrgba8t", std::vector<Entry>(16, rgba8t), 3, GL_LINEAR, false},
        ColorsCase{"colors=15xrgba8t,r32uit",
                   [] {
                       std::vector<Entry> entries(15, rgba8t);
                       entries.push_back(r32uit);
                       return entries;
                   }(),
                   3, GL_LINEAR, false},
        // Skipped whole: more than sixteen, an unknown or empty entry, a count of 0, 1 or 17,
        // names of other grammars, upper case.
        ColorsCase{"colors=16xrgba8t,r8", {}, 0, 0, false},
        ColorsCase{"colors=9xr8,9xr8", {}, 0, 0, false},
        ColorsCase{"colors=rgba8t,,r8", {}, 0, 0, false},
        ColorsCase{"colors=rgba8t,", {}, 0, 0, false}, ColorsCase{"colors=", {}, 0, 0, false},
        ColorsCase{"colors", {}, 0, 0, false}, ColorsCase{"colors=0xr8", {}, 0, 0, false},
        ColorsCase{"colors=1xr8", {}, 0, 0, false}, ColorsCase{"colors=17xr8", {}, 0, 0, false},
        ColorsCase{"colors=4x", {}, 0, 0, false}, ColorsCase{"colors=rgba", {}, 0, 0, false},
        ColorsCase{"colors=RGBA8", {}, 0, 0, false}, ColorsCase{"colors=rgba8tt", {}, 0, 0, false},
        ColorsCase{"colors=rgb16t", {}, 0, 0, false}, ColorsCase{"colors=4x8t", {}, 0, 0, false}));

TEST(NewKeysTest, ColorTokensReplaceEachOther) {
    // A later color token of either kind replaces the color layout; the count comes with it.
    const quorlith::Layout listedLast = parseLayout("rgba=4x16t colors=r8,rg8");
    EXPECT_TRUE(listedLast.colorsListed);
    EXPECT_EQ(listedLast.colorAttachmentCount, 2);
    const quorlith::Layout rgbaLast = parseLayout("colors=r8,rg8 rgba=16t");
    EXPECT_FALSE(rgbaLast.colorsListed);
    EXPECT_EQ(rgbaLast.colorFormatClass, 4);
    EXPECT_EQ(rgbaLast.colors[1].internalFormat, GLenum{GL_RGBA16F_ARB});
    // "rgba" without a count keeps the count "colors" set, and fills all sixteen alike.
    EXPECT_EQ(rgbaLast.colorAttachmentCount, 2);
    EXPECT_EQ(parseLayout("colors=r8 colors=rgba8t,rgba8t").colorAttachmentCount, 2);
    // A skipped "colors" token leaves the earlier color token's layout.
    EXPECT_EQ(parseLayout("rgba=2x8t colors=bogus"), parseLayout("rgba=2x8t"));
    // The canonical form: "rgba" layouts keep theirs, "colors" layouts theirs, runs as "Nx".
    EXPECT_EQ(parseLayout("colors=rgba8,rgba8,r32ui depth=24t").describe(),
              "colors=2xrgba8,r32ui depth=24t");
    EXPECT_EQ(parseLayout("colors=4xrgba16ft").describe(), "colors=4xrgba16ft");
    EXPECT_EQ(parseLayout("rgba=4x16t").describe(), "rgba=4x16t");
}

TEST(NewKeysTest, DepthStencilSetsDepthAndStencilTogether) {
    struct Case {
        const char* text;
        GLenum internalFormat;
        bool texture;
        bool stencil;
        const char* canonical;
    };
    for (const Case& c : {
             Case{"depthstencil=d16", GL_DEPTH_COMPONENT16, false, false, "depth=16"},
             Case{"depthstencil=d24t", GL_DEPTH_COMPONENT24, true, false, "depth=24t"},
             Case{"depthstencil=d32", GL_DEPTH_COMPONENT32, false, false, "depth=32"},
             Case{"depthstencil=d32ft", GL_DEPTH_COMPONENT32F, true, false, "depthstencil=d32ft"},
             Case{"depthstencil=d24s8t", GL_DEPTH24_STENCIL8, true, true, "depth=24t stencil=t"},
             Case{"depthstencil=d32fs8", GL_DEPTH32F_STENCIL8, false, true, "depthstencil=d32fs8"},
             // A stencil token before is replaced; one after adds a stencil, packed with float
             // depth after d32f.
             Case{"stencil depthstencil=d16t", GL_DEPTH_COMPONENT16, true, false, "depth=16t"},
             Case{"depthstencil=d32f stencil", GL_DEPTH_COMPONENT32F, false, true,
                  "depthstencil=d32fs8"},
             Case{"depthstencil=d16 stencil", GL_DEPTH_COMPONENT16, false, true,
                  "depth=24 stencil"},
             // A later depth token replaces the depth and keeps the stencil choice.
             Case{"depthstencil=d32fs8t depth=16t", GL_DEPTH_COMPONENT16, true, true,
                  "depth=24t stencil=t"},
         }) {
        const quorlith::Layout layout = parseLayout(c.text);
        EXPECT_TRUE(layout.hasDepth) << c.text;
        EXPECT_EQ(layout.depthInternalFormat, c.internalFormat) << c.text;
        EXPECT_EQ(layout.depthIsTexture, c.texture) << c.text;
        EXPECT_EQ(layout.hasStencil, c.stencil) << c.text;
        EXPECT_EQ(layout.describe(), c.canonical) << c.text;
    }
    for (const char* skipped : {"depthstencil=d8", "depthstencil=t", "depthstencil=",
                                "depthstencil", "depthstencil=D24", "depthstencil=d24s8tt"}) {
        const quorlith::Layout layout = parseLayout(skipped);
        EXPECT_FALSE(layout.hasDepth) << skipped;
        EXPECT_EQ(layout.tokens[0].effect, TokenEffect::unknownValue) << skipped;
    }
    EXPECT_EQ(parseLayout("depthstencil=d32ft").depthType, GLenum{GL_FLOAT});
    EXPECT_TRUE(parseLayout("depthstencil=d32ft").depthIsFloat());
}

TEST(NewKeysTest, CompareNamesTheFunctionOfADepthTexture) {
    const std::pair<const char*, GLenum> functions[] = {
        {"never", GL_NEVER},       {"less", GL_LESS},     {"lequal", GL_LEQUAL},
        {"equal", GL_EQUAL},       {"gequal", GL_GEQUAL}, {"greater", GL_GREATER},
        {"notequal", GL_NOTEQUAL}, {"always", GL_ALWAYS}};
    for (const auto& [name, function] : functions) {
        const std::string text = std::string("depth=24t compare=") + name;
        const quorlith::Layout layout = parseLayout(text);
        EXPECT_EQ(layout.compareFunction, function) << text;
        EXPECT_EQ(layout.describe(), text);
        EXPECT_EQ(FramebufferObject(text.c_str()).depthCompareFunction, function);
    }
    // An unknown value is skipped; every parse starts without one; without a depth texture the
    // build makes none, and the canonical string says none.
    EXPECT_EQ(parseLayout("depth=24t compare=LESS").compareFunction, GLenum{GL_NONE});
    EXPECT_EQ(parseLayout("depth=24t compare=less compare=bogus").compareFunction, GLenum{GL_LESS});
    FramebufferObject fbo("depth=24t compare=less");
    fbo.parseModeString("depth=24t");
    EXPECT_EQ(fbo.depthCompareFunction, GLenum{GL_NONE});
    EXPECT_EQ(parseLayout("depth=24 compare=less").describe(), "depth=24");
    EXPECT_EQ(parseLayout("rgba=8t compare=less").describe(), "rgba=8t");
}

TEST(NewKeysTest, ChangeNothingForStringsOfTodaysKeys) {
    // The new keys are skipped by the frozen parse; a string without them parses exactly as it
    // did (the corpus test above), and one with them changes only what they set.
    frozen::Configuration expected;
    frozen::parseModeString(expected, "rgba=4x8t depth=24t stencil=t");
    const FramebufferObject fbo("rgba=4x8t depth=24t stencil=t compare=bogus colors=,");
    EXPECT_EQ(tied(configurationOf(fbo)), tied(expected));
    EXPECT_FALSE(fbo.colorsListed);
    EXPECT_EQ(fbo.depthCompareFunction, GLenum{GL_NONE});
}

} // namespace newkeys

} // namespace
