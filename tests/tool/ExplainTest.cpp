// --explain: what it says of the strings a new user writes and means otherwise. No GL.
#include "Explain.h"
#include "Json.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Feeds mode strings to the explainer and checks what comes back, at two levels. The table-driven
// Explain suite passes whole strings to explainModeString and searches the text for fragments in a
// fixed order. The ExplainReading tests call explainTokens instead and look at the structured
// result: its tokens, their notes and setsNothing(). The last of them also writes that result with
// explanationJson and parses it back. The tests share no state and can run in any order.
struct ExplainCase {
    const char* modeString;
    std::vector<std::string> says; // each in the explanation, in this order
};

// Empty on purpose: it only gives TEST_P access to its case through GetParam().
class Explain : public testing::TestWithParam<ExplainCase> {};

TEST_P(Explain, SaysHowTheStringIsRead) {
    const std::string text = explainModeString(GetParam().modeString);
    // Where the next search begins: just past the last fragment found. A fragment of 5 characters
    // found at 10 moves it to 15.
    std::size_t at = 0;
    for (const std::string& part : GetParam().says) {
        // Searching from `at` is what enforces the order. It also means that a fragment listed
        // twice in a case, as "capital T asks for nothing" is for depth=24T stencil=T, must occur
        // twice in the text.
        const std::size_t found = text.find(part, at);
        EXPECT_NE(found, std::string::npos) << "\"" << part << "\" after " << at << " in\n" << text;
        // After a miss the position stays where it was, so the fragments that follow are still
        // checked from the last match and one missing fragment does not fail the rest.
        at = found == std::string::npos ? at : found + part.size();
    }
}

// Many expectations follow from numbers being found anywhere in a value. In rgba=16x8t the 16 of
// the count also decides the precision, hence canonical rgba=16x16t; in rgba=17x the count is read
// from "7x", and with no precision given the result is rgba=7x8. A fragment that ends in a newline
// pins the end of its line: "canonical: \n" demands that nothing is left once detph=24t is
// skipped, and "1 8-bit RGBA texture\n" that no plural or further text follows.
INSTANTIATE_TEST_SUITE_P(
    Strings, Explain,
    testing::Values(
        ExplainCase{"rgba=16x8t",
                    {"token 1  rgba=16x8t", "key \"rgba\", value \"16x8t\"",
                     "color: none -> 16 half-float RGBA textures", "the \"16\" of the count",
                     "canonical: rgba=16x16t\n"}},
        ExplainCase{"rgba=17x",
                    {"color: none -> 7 8-bit RGBA renderbuffers", "read from \"7x\" inside \"17x\"",
                     "no precision", "canonical: rgba=7x8\n"}},
        ExplainCase{"detph=24t",
                    {"skipped: \"detph\" is no key; did you mean \"depth\"?", "canonical: \n"}},
        ExplainCase{"RGBA=8t", {"skipped: \"RGBA\" is no key: keys are lower case (\"rgba\")"}},
        ExplainCase{"rgba=8t,depth=24t",
                    {"value \"8t,depth=24t\"", "color: none -> 1 8-bit RGBA texture\n",
                     "comma or semicolon does not end a token", "canonical: rgba=8t\n"}},
        ExplainCase{"rgba=8t\tdepth=16t",
                    {"value \"8t\\tdepth=16t\"", "1 half-float RGBA texture", "a tab does not end",
                     "canonical: rgba=16t\n"}},
        // Each token says what it changed on top of the ones before it.
        ExplainCase{"rgba=4x8t depth=16t rgba=32t samples=1",
                    {"token 1", "color: none -> 4 8-bit RGBA textures", "token 2",
                     "depth: none -> 16-bit texture", "token 3",
                     "color: 4 8-bit RGBA textures -> 4 float RGBA textures", "token 4",
                     "changes nothing", "fewer than 2 samples",
                     "canonical: rgba=4x32t depth=16t\n"}},
        ExplainCase{"depth=16t32", {"depth: none -> 32-bit texture", "the largest found decides"}},
        ExplainCase{"rgba=1x8t", {"\"1x\" is no count the parse knows", "count stays 1"}},
        ExplainCase{"rgba=8t target=2d target=3D",
                    {"token 2  target=2d", "key \"target\", value \"2d\"",
                     "texture target: rectangle textures -> 2D textures", "token 3",
                     "changes nothing", "target takes rect, 2d, cube, 2darray, 3d or cubearray",
                     "canonical: rgba=8t target=2d\n"}},
        // Cube maps, arrays, 3D textures and mip levels.
        ExplainCase{"depth=24t target=cube levels=all layers=2",
                    {"texture target: rectangle textures -> cube maps",
                     "mip levels: 1 -> the full chain", "token 4  layers=2", "layers: 1 -> 2",
                     "canonical: depth=24t target=cube layers=2 levels=all\n"}},
        ExplainCase{"rgba=8t target=3d layers=0 levels=+2",
                    {"texture target: rectangle textures -> 3D textures",
                     "layers takes a whole number from 1, digits only",
                     "levels takes a whole number from 1 or all, digits only",
                     "canonical: rgba=8t target=3d\n"}},
        ExplainCase{"traget=2d", {"did you mean \"target\"?"}},
        // Up to two edits away a key is suggested; three are too many.
        ExplainCase{"trgt=2d", {"skipped: \"trgt\" is no key; did you mean \"target\"?"}},
        ExplainCase{"stncl=t", {"skipped: \"stncl\" is no key; did you mean \"stencil\"?"}},
        ExplainCase{"smples=4", {"skipped: \"smples\" is no key; did you mean \"samples\"?"}},
        ExplainCase{"colour=8t", {"skipped: \"colour\" is no key; did you mean \"colors\"?"}},
        ExplainCase{"hue=8t",
                    {"skipped: \"hue\" is no key (the keys: rgba, rgb, depth, stencil, "
                     "samples, target, colors, depthstencil, compare, layers, levels)"}},
        // What the build makes: the stencil shares the depth object, 24 bits of its kind, and
        // is made only beside one.
        ExplainCase{"depth=16t stencil=t",
                    {"token 2  stencil=t", "depth: 16-bit texture -> 24-bit texture",
                     "stencil: none -> texture", "packed with the depth",
                     "canonical: depth=24t stencil=t\n"}},
        ExplainCase{"depth=32 stencil",
                    {"depth: 32-bit renderbuffer -> 24-bit renderbuffer",
                     "stencil: none -> renderbuffer", "canonical: depth=24 stencil\n"}},
        ExplainCase{"depth=24 stencil=t",
                    {"stencil: none -> renderbuffer", "of the depth attachment's kind",
                     "canonical: depth=24 stencil\n"}},
        ExplainCase{"rgba=8t stencil=t",
                    {"token 2  stencil=t", "changes nothing yet: there is no depth attachment",
                     "a stencil is made only with a depth attachment", "canonical: rgba=8t\n"}},
        ExplainCase{"stencil=t depth=24t",
                    {"token 1  stencil=t", "changes nothing yet", "token 2  depth=24t",
                     "depth: none -> 24-bit texture", "stencil: none -> texture",
                     "canonical: depth=24t stencil=t\n"}},
        ExplainCase{"   ", {"no tokens: the string changes nothing"}},
        // The near misses a user types.
        ExplainCase{"depth=24T stencil=T",
                    {"depth: none -> 24-bit renderbuffer", "capital T asks for nothing",
                     "stencil: none -> renderbuffer", "capital T asks for nothing",
                     "canonical: depth=24 stencil\n"}},
        ExplainCase{"rgba=8tT", {"1 8-bit RGBA texture", "capital T means nothing"}},
        ExplainCase{"rgba=4X8t", {"1 8-bit RGBA texture", "capital X sets no count"}},
        ExplainCase{"rgba = 8t", {"token 2  =", "no space around the \"=\"", "token 3  8t"}},
        ExplainCase{"rgba:8t", {"skipped", "a \":\" is no \"=\"", "the string sets nothing"}},
        ExplainCase{"r32ui=1t", {"skipped", "no token is read: the string sets nothing"}}));

// Whether a string sets anything, which --explain's exit status says: not when every token is
// skipped, by its key or (target) by its value.
TEST(ExplainReading, SetsNothingOnlyWhenNoTokenIsRead) {
    // What counts is whether a token is read, not whether it changes the layout. So target=rect,
    // which names the target a string starts with, gives false, and so do stencil without a depth
    // and samples=x, whose key is known. In "detph=24t color=8t" both keys are unknown, since the
    // key is "colors", and the result is true; a single readable token, as in "detph=24t
    // depth=24t", turns it to false.
    const struct {
        const char* modeString;
        bool setsNothing;
    } cases[] = {
        {"", true},           {"   ", true},          {"r32ui=1t", true},
        {"RGBA=8t", true},    {"target=RECT", true},  {"detph=24t color=8t", true},
        {"rgba=8t", false},   {"target=rect", false}, {"detph=24t depth=24t", false},
        {"samples=x", false}, {"stencil", false},
    };
    for (const auto& c : cases) {
        // Names the string in a failure, as the expectation below shows only the two booleans.
        SCOPED_TRACE(c.modeString);
        EXPECT_EQ(explainTokens(c.modeString).setsNothing(), c.setsNothing);
    }
}

// A comma belongs in a list of formats (colors=), nowhere else.
TEST(ExplainReading, NotesACommaInEveryValueButAListOfFormats) {
    // One string holds both sides of the rule. Commas do not split tokens, so this gives two: the
    // first with its comma between two formats, the second with a comma at the end of its value.
    const Explanation explanation = explainTokens("colors=8t,16t depth=24t,");
    // Fatal, because tokens[0] and tokens[1] are indexed below.
    ASSERT_EQ(explanation.tokens.size(), 2u);
    // Goes by the word "comma" in the note's text. If that wording changes, the check on the
    // second token fails, which shows that the check on the first no longer proves anything.
    const auto notesAComma = [](const TokenReading& token) {
        return std::any_of(token.notes.begin(), token.notes.end(), [](const std::string& note) {
            return note.find("comma") != std::string::npos;
        });
    };
    EXPECT_FALSE(notesAComma(explanation.tokens[0]));
    EXPECT_TRUE(notesAComma(explanation.tokens[1]));
}

TEST(ExplainReading, JsonHasEachTokenWithItsSpanAndWhatItSet) {
    // The doubled spaces, at the start and between the tokens, make the offsets differ from what a
    // count of tokens and single spaces would give.
    const Explanation explanation = explainTokens("  rgba=16x8t  detph=24t");
    ASSERT_EQ(explanation.tokens.size(), 2u);
    // The JSON is parsed rather than compared as text, so its spacing and the order of its members
    // may change without failing this test.
    const std::optional<quorlith::JsonValue> json =
        quorlith::parseJson(explanationJson(explanation));
    ASSERT_TRUE(json);
    // The string is kept with its spaces, since the spans below are offsets into it.
    EXPECT_EQ(json->find("modeString")->string, "  rgba=16x8t  detph=24t");
    // Only what was read goes into the canonical string; the skipped detph=24t leaves no trace
    // there.
    EXPECT_EQ(json->find("canonical")->string, "rgba=16x16t");
    EXPECT_FALSE(json->find("setsNothing")->boolean);
    // A reference into `json`, as are `color` and `skipped` below, so `json` must outlive them.
    const std::vector<quorlith::JsonValue>& tokens = json->find("tokens")->array;
    ASSERT_EQ(tokens.size(), 2u);

    const quorlith::JsonValue& color = tokens[0];
    EXPECT_EQ(color.find("token")->string, "rgba=16x8t");
    ASSERT_EQ(color.find("span")->array.size(), 2u);
    // A span is the start and the end past the last character: two spaces come first, and the ten
    // characters of rgba=16x8t run from 2 up to 12.
    EXPECT_EQ(color.find("span")->array[0].number, 2);
    EXPECT_EQ(color.find("span")->array[1].number, 12);
    EXPECT_EQ(color.find("key")->string, "rgba");
    EXPECT_EQ(color.find("value")->string, "16x8t");
    EXPECT_TRUE(color.find("read")->boolean);
    // A token that is read still has the member, as null; for a skipped one it holds the reason as
    // a string.
    EXPECT_EQ(color.find("skipped")->kind, quorlith::JsonValue::Kind::null);
    // Count and precision change together as one entry for the color attachment, not as one entry
    // each.
    ASSERT_EQ(color.find("sets")->array.size(), 1u);
    EXPECT_EQ(color.find("sets")->array[0].find("what")->string, "color");
    EXPECT_EQ(color.find("sets")->array[0].find("after")->string, "16 half-float RGBA textures");
    // Holds the number of notes only, not their wording.
    ASSERT_EQ(color.find("notes")->array.size(), 1u);

    const quorlith::JsonValue& skipped = tokens[1];
    // Two more spaces follow the first token's end at 12, so the nine characters of detph=24t run
    // from 14 up to 23.
    EXPECT_EQ(skipped.find("span")->array[0].number, 14);
    EXPECT_EQ(skipped.find("span")->array[1].number, 23);
    EXPECT_FALSE(skipped.find("read")->boolean);
    EXPECT_NE(skipped.find("skipped")->string.find("did you mean \"depth\""), std::string::npos);
    // For a skipped token the list is present and empty, so a reader can loop over it without
    // asking first whether the token was read.
    EXPECT_TRUE(skipped.find("sets")->array.empty());

    // An empty string still gives a whole document, with setsNothing true and tokens an empty
    // array.
    const std::optional<quorlith::JsonValue> empty =
        quorlith::parseJson(explanationJson(explainTokens("")));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->find("setsNothing")->boolean);
    EXPECT_TRUE(empty->find("tokens")->array.empty());
}

} // namespace
