// The probe against a baseline (see Baseline.h).
#include "Baseline.h"

#include "Json.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

// Turns the text of an earlier probe into mode and verdict pairs, matches them by mode string with
// the layouts of the current probe, and formats the result for a terminal. Reading is all or
// nothing: a failure gives no value and puts the reason in the error string. The comparison
// decides once per change whether it is worse, and the exit check and the text both rely on that
// stored flag.
bool BaselineComparison::anyWorse() const {
    return std::any_of(changes.begin(), changes.end(),
                       [](const VerdictChange& change) { return change.worse; });
}

namespace {

// Inverts verdictName by trying each verdict, so the spelling lives in one place. The match is
// exact, including case.
std::optional<Verdict> verdictNamed(const std::string& name) {
    for (const Verdict verdict : verdicts) {
        if (name == verdictName(verdict)) {
            return verdict;
        }
    }
    return std::nullopt;
}

// The result points into the given value, so it is valid only while the parsed document lives. A
// member of another kind counts as absent.
const std::string* stringMember(const quorlith::JsonValue& value, const char* key) {
    const quorlith::JsonValue* member = value.find(key);
    return member != nullptr && member->kind == quorlith::JsonValue::Kind::string ? &member->string
                                                                                  : nullptr;
}

std::string layouts(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " layout" : " layouts");
}

} // namespace

std::optional<BaselineVerdicts> readBaseline(const std::string& text, std::string& error) {
    const std::optional<quorlith::JsonValue> document = quorlith::parseJson(text);
    if (!document) {
        error = "it is not JSON";
        return std::nullopt;
    }
    // This local hides the layouts() helper for the rest of the function.
    const quorlith::JsonValue* layouts = document->find("layouts");
    if (layouts == nullptr || layouts->kind != quorlith::JsonValue::Kind::array) {
        error = "it has no \"layouts\" list, as a probe.json has";
        return std::nullopt;
    }
    BaselineVerdicts baseline;
    // The renderer is optional: without it the field stays empty and comparisonText leaves out the
    // parentheses.
    if (const quorlith::JsonValue* gl = document->find("gl"); gl != nullptr) {
        if (const std::string* renderer = stringMember(*gl, "renderer"); renderer != nullptr) {
            baseline.renderer = *renderer;
        }
    }
    // One bad entry rejects the whole baseline, and the message counts from 1. An empty list is
    // accepted and gives a baseline without verdicts.
    for (std::size_t i = 0; i < layouts->array.size(); ++i) {
        const std::string* mode = stringMember(layouts->array[i], "mode");
        const std::string* verdict = stringMember(layouts->array[i], "verdict");
        const std::optional<Verdict> known =
            verdict != nullptr ? verdictNamed(*verdict) : std::nullopt;
        if (mode == nullptr || !known) {
            error = "layout " + std::to_string(i + 1) +
                    " has no mode string or no verdict a probe gives";
            return std::nullopt;
        }
        baseline.verdicts.emplace_back(*mode, *known);
    }
    return baseline;
}

std::optional<BaselineVerdicts> loadBaseline(const char* path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = "it could not be read";
        return std::nullopt;
    }
    return readBaseline(text, error);
}

// Leaving working is always worse, and so is arriving at wrong from anything else. Nothing that
// starts at wrong counts as worse, whatever it turns into.
bool isWorse(Verdict before, Verdict after) {
    return (before == Verdict::working && after != Verdict::working) ||
           (after == Verdict::wrong && before != Verdict::wrong);
}

BaselineComparison compareWithBaseline(const BaselineVerdicts& baseline, const Probe& probe) {
    BaselineComparison comparison;
    // Finds the first entry with this mode, so if a baseline repeats a mode string, later entries
    // have no say in the verdict.
    const auto inBaseline = [&baseline](const std::string& mode) {
        return std::find_if(baseline.verdicts.begin(), baseline.verdicts.end(),
                            [&mode](const auto& entry) { return entry.first == mode; });
    };
    for (const ProbeRecord& record : probe.layouts) {
        const auto entry = inBaseline(record.made.mode);
        if (entry == baseline.verdicts.end()) {
            comparison.onlyInProbe.push_back(record.made.mode);
            continue;
        }
        // Counts every match, including layouts whose verdict stayed the same and which are
        // therefore not listed.
        ++comparison.compared;
        if (entry->second != record.verdict) {
            comparison.changes.push_back({record.made.mode, entry->second, record.verdict,
                                          isWorse(entry->second, record.verdict)});
        }
    }
    // The first pass sees only modes of this probe, so a second one in the other direction is
    // needed to find those it did not try.
    for (const auto& entry : baseline.verdicts) {
        const std::string& mode = entry.first;
        const bool probed =
            std::any_of(probe.layouts.begin(), probe.layouts.end(),
                        [&mode](const ProbeRecord& r) { return r.made.mode == mode; });
        if (!probed) {
            comparison.onlyInBaseline.push_back(mode);
        }
    }
    return comparison;
}

std::string comparisonText(const BaselineComparison& comparison, const std::string& file,
                           const BaselineVerdicts& baseline) {
    // count_if returns a signed type, hence the cast.
    const std::size_t worse = static_cast<std::size_t>(
        std::count_if(comparison.changes.begin(), comparison.changes.end(),
                      [](const VerdictChange& change) { return change.worse; }));
    std::ostringstream out;
    out << "baseline " << file;
    if (!baseline.renderer.empty()) {
        out << " (" << baseline.renderer << ")";
    }
    out << ": " << layouts(comparison.compared) << " compared, " << comparison.changes.size()
        << " changed, " << worse << " worse\n";
    for (const VerdictChange& change : comparison.changes) {
        // Both tags are 11 characters wide, so the mode strings line up.
        out << (change.worse ? "  worse    " : "  changed  ") << change.mode << ": "
            << verdictName(change.before) << " -> " << verdictName(change.after) << "\n";
    }
    for (const std::string& mode : comparison.onlyInBaseline) {
        out << "  not probed now  " << mode << "\n";
    }
    // A plan grows with the GL's limits: another machine's baseline may lack many layouts.
    if (!comparison.onlyInProbe.empty()) {
        out << "  " << layouts(comparison.onlyInProbe.size())
            << " probed now not in the baseline\n";
    }
    return out.str();
}
