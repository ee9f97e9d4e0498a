// --probe DIR --baseline FILE: the verdicts of this probe against those of an earlier one (FILE,
// the probe.json it wrote: another driver version, another machine), layout by layout, matched
// by mode string. A layout got worse when it worked and no longer does, or when it is complete
// but wrong now and was not before; other changes are listed too, and so are the layouts only
// one of the two probes tried.
#pragma once

#include "Probe.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

/// What an earlier probe found: each layout's mode string and verdict, in its order.
struct BaselineVerdicts {
    std::string renderer; ///< the GL_RENDERER it ran on, as it recorded it
    std::vector<std::pair<std::string, Verdict>> verdicts;
};

/// One layout whose verdict differs from the baseline's.
struct VerdictChange {
    std::string mode;
    Verdict before = Verdict::working;
    Verdict after = Verdict::working;
    bool worse = false;
};

struct BaselineComparison {
    std::size_t compared = 0;           ///< layouts both probes tried
    std::vector<VerdictChange> changes; ///< in this probe's order
    std::vector<std::string> onlyInBaseline;
    std::vector<std::string> onlyInProbe;

    bool anyWorse() const;
};

/// The verdicts of a probe.json's text; none, with `error` saying why, when the text is no
/// probe.json (not JSON, no layouts, a layout without a mode or with a verdict no probe gives).
std::optional<BaselineVerdicts> readBaseline(const std::string& text, std::string& error);
/// readBaseline of the file at `path`; the error names a file that cannot be read.
std::optional<BaselineVerdicts> loadBaseline(const char* path, std::string& error);

/// Whether a layout's verdict going from `before` to `after` is worse news.
bool isWorse(Verdict before, Verdict after);
BaselineComparison compareWithBaseline(const BaselineVerdicts& baseline, const Probe& probe);
/// The comparison for a terminal: a summary line, then one line per change and per layout of the
/// baseline this probe did not try, and the number of layouts this probe tried that the
/// baseline lacks.
std::string comparisonText(const BaselineComparison& comparison, const std::string& file,
                           const BaselineVerdicts& baseline);
