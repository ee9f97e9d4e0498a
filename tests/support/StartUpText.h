// The title block and usage text the viewer prints when it starts, as a user reads them. Both
// the in-process test of printTitleAndUsage and the end-to-end test of the program's whole
// output compare against this one text.
#pragma once

namespace testsupport {

inline constexpr char titleAndUsageText[] =
    "Quorlith\n"
    "\ta framebuffer object demonstration: one teapot, many attachments\n"
    "\n"
    "keys:\n"
    "\tf\t- toggle fullscreen\n"
    "\tesc\t- exit\n"
    "\n"
    "mouse:\n"
    "\tleft button\t- rotation\n"
    "\tmiddle button\t- panning\n"
    "\tright button\t- zoom in and out\n"
    "\n"
    "\n"
    "space\t- reinitialize FBO with different modes!\n"
    "\n"
    "\n";

} // namespace testsupport
