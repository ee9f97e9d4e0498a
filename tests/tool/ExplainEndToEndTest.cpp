// quorlith --explain STRING: how a string is read, with no display and no GL.
#include "ToolRun.h"

namespace e2e {

TEST(ExplainEndToEndTest, SaysHowAStringIsReadWithoutAnyDisplayOrGl) {
    const Finished finished =
        runViewer({"--explain", "rgba=16x8t detph=24t"}, DisplayChoice::unset);
    ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status);
    EXPECT_EQ(finished.errors, "");
    for (const char* part :
         {"mode string \"rgba=16x8t detph=24t\"\n", "token 1  rgba=16x8t\n",
          "16 half-float RGBA textures", "token 2  detph=24t\n", "did you mean \"depth\""}) {
        EXPECT_TRUE(contains(finished.output, part)) << part << "\n" << finished.output;
    }
    const std::string last = "\ncanonical: rgba=16x16t\n";
    EXPECT_EQ(finished.output.rfind(last), finished.output.size() - last.size()) << finished.output;
}

} // namespace e2e
