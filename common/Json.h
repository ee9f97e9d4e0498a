// A small JSON reader, for the probe's baseline (an earlier probe.json) and for tests that check
// what the program wrote: the whole grammar (objects, arrays, strings with escapes, numbers,
// true, false, null), values held in one tree type. Not fast, not streaming; a document that is
// not JSON, or is nested more than 64 deep, gives nothing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorlith {

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    double number = 0.0;
    std::string string;
    std::vector<JsonValue> array;
    std::map<std::string, JsonValue> object;

    /// The member `key` of an object; nothing if this is no object or has no such member.
    const JsonValue* find(const std::string& key) const;
};

/// Parses a whole document (surrounding white space allowed); nothing if it is not JSON.
std::optional<JsonValue> parseJson(const std::string& text);

} // namespace quorlith
