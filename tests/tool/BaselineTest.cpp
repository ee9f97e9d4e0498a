// The probe against a baseline: what counts as worse, how a probe.json is read back (the one
// the probe writes, and documents that are none), and what the comparison finds. No GL.
#include "Baseline.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the path from a probe's records to a verdict on them: the rule that ranks two verdicts,
// the reading of a probe's JSON into a baseline, and the comparison of that baseline with a newer
// probe, down to its printed text. The records built here carry just a mode and a verdict. The
// mode string is what pairs a layout in the baseline with one in the probe, and the verdict is
// what the rule then judges.
ProbeRecord probed(const std::string& mode, Verdict verdict) {
    ProbeRecord record;
    record.made.mode = mode;
    record.verdict = verdict;
    return record;
}

TEST(BaselineTest, WorseIsWorkingNoLongerOrWrongNow) {
    for (const Verdict before : verdicts) {
        for (const Verdict after : verdicts) {
            SCOPED_TRACE(std::string(verdictName(before)) + " -> " + verdictName(after));
            const bool worse = (before == Verdict::working && after != Verdict::working) ||
                               (after == Verdict::wrong && before != Verdict::wrong);
            EXPECT_EQ(isWorse(before, after), worse);
        }
    }
    // These pairs are spelled out so that they hold independently of the formula above and of what
    // `verdicts` contains.
    EXPECT_TRUE(isWorse(Verdict::working, Verdict::unsupported));
    EXPECT_TRUE(isWorse(Verdict::incomplete, Verdict::wrong));
    EXPECT_FALSE(isWorse(Verdict::incomplete, Verdict::working));
    EXPECT_FALSE(isWorse(Verdict::adjusted, Verdict::incomplete));
}

TEST(BaselineTest, ReadsBackWhatTheProbeWrites) {
    Probe probe;
    // The quotes inside the name must be escaped on writing and unescaped on reading, or the
    // document would not parse or the name would differ.
    probe.gl.renderer = "llvmpipe \"x\"";
    probe.layouts = {probed("rgb=8t", Verdict::working), probed("rgba=32t", Verdict::unsupported),
                     probed("rgba=9x8t", Verdict::adjusted)};
    std::string error;
    const std::optional<BaselineVerdicts> baseline = readBaseline(probeJson(probe), error);
    ASSERT_TRUE(baseline) << error;
    EXPECT_EQ(baseline->renderer, "llvmpipe \"x\"");
    ASSERT_EQ(baseline->verdicts.size(), 3u);
    // Entries keep the order of the probe's layouts, so index 1 is the second layout written.
    EXPECT_EQ(baseline->verdicts[1].first, "rgba=32t");
    EXPECT_EQ(baseline->verdicts[1].second, Verdict::unsupported);
    EXPECT_EQ(baseline->verdicts[2].second, Verdict::adjusted);
}

TEST(BaselineTest, RefusesDocumentsThatAreNoProbes) {
    // `why` is a part of the expected message. Layouts are counted from 1 there: with a good first
    // entry and the unknown verdict "fine" in the second, the message names layout 2.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "not JSON"},
        {"{\"layouts\": [", "not JSON"},
        {"[]", "no \"layouts\""},
        {"{\"layouts\": {}}", "no \"layouts\""},
        {"{\"layouts\": [{\"verdict\": \"incomplete\"}]}", "layout 1"},
        {"{\"layouts\": [{\"mode\": \"rgb=8\", \"verdict\": \"incomplete\"}, {\"mode\": "
         "\"rgb=8t\", \"verdict\": \"fine\"}]}",
         "layout 2"},
        {"{\"layouts\": [{\"mode\": 8, \"verdict\": \"incomplete\"}]}", "layout 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text).substr(0, 80));
        std::string error;
        EXPECT_FALSE(readBaseline(c.text, error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    std::string error;
    // Nested deeper than any probe.json: refused, not parsed down the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The brackets balance, so depth alone is the reason for refusal, yet the message is the one
    // for malformed text.
    EXPECT_FALSE(readBaseline(deep, error));
    EXPECT_EQ(error, "it is not JSON");
    // The same string is passed again: the new message must replace the old one, not follow it.
    EXPECT_FALSE(loadBaseline("/nonexistent/probe.json", error));
    EXPECT_EQ(error, "No such file or directory");
}

TEST(BaselineTest, ComparisonListsChangesWorseOnesAndLayoutsOnlyOneProbeTried) {
    BaselineVerdicts baseline;
    baseline.renderer = "old GL";
    baseline.verdicts = {{"rgb=8t", Verdict::working},
                         {"rgba=16t", Verdict::incomplete},
                         {"rgba=32t", Verdict::working},
                         {"rgba=2x8t", Verdict::adjusted},
                         {"rgba=gone", Verdict::working}};
    Probe probe;
    probe.layouts = {probed("rgb=8t", Verdict::working), probed("rgba=16t", Verdict::working),
                     probed("rgba=32t", Verdict::unsupported), probed("rgba=2x8t", Verdict::wrong),
                     probed("rgba=new", Verdict::working)};
    const BaselineComparison comparison = compareWithBaseline(baseline, probe);
    // Each side has five modes and one of its own, which leaves four in common; rgb=8t kept its
    // verdict, hence three changes.
    EXPECT_EQ(comparison.compared, 4u);
    ASSERT_EQ(comparison.changes.size(), 3u);
    EXPECT_EQ(comparison.changes[0].mode, "rgba=16t");
    EXPECT_FALSE(comparison.changes[0].worse);
    EXPECT_EQ(comparison.changes[1].mode, "rgba=32t");
    EXPECT_TRUE(comparison.changes[1].worse);
    // Worse although it was not working before, since it has become wrong.
    EXPECT_EQ(comparison.changes[2].before, Verdict::adjusted);
    EXPECT_EQ(comparison.changes[2].after, Verdict::wrong);
    EXPECT_TRUE(comparison.changes[2].worse);
    EXPECT_TRUE(comparison.anyWorse());
    // This layout worked in the baseline, but its absence counts neither as a change nor as worse.
    EXPECT_EQ(comparison.onlyInBaseline, std::vector<std::string>{"rgba=gone"});
    EXPECT_EQ(comparison.onlyInProbe, std::vector<std::string>{"rgba=new"});

    const std::string text = comparisonText(comparison, "old.json", baseline);
    // The 3 changed include the 2 worse. Layouts missing from the probe are named, while new ones
    // are just counted.
    EXPECT_EQ(text,
              "baseline old.json (old GL): 4 layouts compared, 3 changed, 2 worse\n"
              "  changed  rgba=16t: incomplete -> complete and working\n"
              "  worse    rgba=32t: complete and working -> not supported: extension missing\n"
              "  worse    rgba=2x8t: built with an adjustment -> complete but wrong\n"
              "  not probed now  rgba=gone\n"
              "  1 layout probed now not in the baseline\n");

    // The probe's unsupported and wrong layouts now have no baseline entry, so they cannot make
    // the result worse.
    baseline.verdicts = {{"rgb=8t", Verdict::working}};
    EXPECT_FALSE(compareWithBaseline(baseline, probe).anyWorse());
}

} // namespace
