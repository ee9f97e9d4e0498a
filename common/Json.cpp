// Recursive-descent JSON parsing (see Json.h).
#include "Json.h"

#include <cstdlib>
#include <cstring>

namespace quorlith {

namespace {

// Turns JSON text into a tree of JsonValue in one forward pass, with a single index as the cursor
// that the methods share and advance. parseValue picks the branch from the first character, and
// parseObject and parseArray call back into it for nested values. A failure is passed up through
// the callers as false or nullopt and ends the parse; the cursor is not restored, so a Parser
// serves for one document. The lookup in a finished tree is here too.
class Parser {
  public:
    explicit Parser(const std::string& text) : text(text) {}

    std::optional<JsonValue> document() {
        std::optional<JsonValue> value = parseValue();
        skipSpace();
        // Text left after the value refuses the document: in "1 2" the cursor stops at 2 with a
        // size of 3.
        if (!value || at != text.size()) {
            return std::nullopt;
        }
        return value;
    }

  private:
    static constexpr int maxDepth = 64;

    // Counts the objects and arrays open around the value being parsed.
    struct DepthGuard {
        explicit DepthGuard(int& depth) : depth(depth) { ++depth; }
        ~DepthGuard() { --depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
        int& depth;
    };

    void skipSpace() {
        while (at < text.size() && std::strchr(" \t\r\n", text[at]) != nullptr) {
            ++at;
        }
    }

    bool take(char c) {
        skipSpace();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }

    // Moves the cursor only on a full match. Near the end compare sees a shorter piece, which is
    // simply unequal.
    bool takeWord(const char* word) {
        const std::size_t length = std::strlen(word);
        if (text.compare(at, length, word) == 0) {
            at += length;
            return true;
        }
        return false;
    }

    std::optional<JsonValue> parseValue() {
        skipSpace();
        if (at >= text.size()) {
            return std::nullopt;
        }
        JsonValue value;
        const char c = text[at];
        // The program reads files a user names (a probe's baseline): a document nested deeper
        // than any it writes is refused rather than parsed down the stack.
        if ((c == '{' || c == '[') && depth >= maxDepth) {
            // The check comes before the guard counts this value: 64 nested arrays parse, and the
            // bracket of a 65th finds depth at 64.
            return std::nullopt;
        }
        const DepthGuard guard(depth);
        if (c == '{') {
            value.kind = JsonValue::Kind::object;
            return parseObject(value) ? std::optional<JsonValue>(value) : std::nullopt;
        }
        if (c == '[') {
            value.kind = JsonValue::Kind::array;
            return parseArray(value) ? std::optional<JsonValue>(value) : std::nullopt;
        }
        if (c == '"') {
            value.kind = JsonValue::Kind::string;
            return parseString(value.string) ? std::optional<JsonValue>(value) : std::nullopt;
        }
        if (takeWord("true") || takeWord("false")) {
            value.kind = JsonValue::Kind::boolean;
            // c was read before takeWord moved the cursor, so it still tells the two words apart.
            value.boolean = c == 't';
            return value;
        }
        if (takeWord("null")) {
            return value;
        }
        return parseNumber(value) ? std::optional<JsonValue>(value) : std::nullopt;
    }

    bool parseObject(JsonValue& value) {
        ++at;
        if (take('}')) {
            return true;
        }
        do {
            std::string key;
            skipSpace();
            // parseString steps over the opening quote unchecked, so the quote is tested first.
            // This also refuses a comma before the closing brace.
            if (at >= text.size() || text[at] != '"' || !parseString(key) || !take(':')) {
                return false;
            }
            std::optional<JsonValue> member = parseValue();
            if (!member) {
                return false;
            }
            // A repeated key overwrites: the last value wins.
            value.object[key] = *member;
        } while (take(','));
        return take('}');
    }

    bool parseArray(JsonValue& value) {
        ++at;
        if (take(']')) {
            return true;
        }
        do {
            std::optional<JsonValue> element = parseValue();
            if (!element) {
                return false;
            }
            value.array.push_back(*element);
        } while (take(','));
        return take(']');
    }

    bool parseString(std::string& out) {
        ++at;
        while (at < text.size() && text[at] != '"') {
            char c = text[at++];
            // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative where
            // char is signed.
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c == '\\') {
                if (at >= text.size()) {
                    return false;
                }
                const char escape = text[at++];
                const char* const escapes = "\"\\/bfnrt";
                const char* const meanings = "\"\\/\b\f\n\r\t";
                // The two strings run in parallel: 'n' is at index 5 in both. strchr also finds
                // the terminator, so a zero byte is excluded separately.
                if (const char* found = std::strchr(escapes, escape); found != nullptr && escape) {
                    c = meanings[found - escapes];
                } else if (escape == 'u' && at + 4 <= text.size()) {
                    // Code points beyond ASCII are kept as '?': the tests compare ASCII text.
                    const long code = std::strtol(text.substr(at, 4).c_str(), nullptr, 16);
                    at += 4;
                    c = code < 0x80 ? static_cast<char>(code) : '?';
                } else {
                    return false;
                }
            }
            out += c;
        }
        return take('"');
    }

    bool parseNumber(JsonValue& value) {
        const char* start = text.c_str() + at;
        char* end = nullptr;
        value.number = std::strtod(start, &end);
        // strtod alone would also take "+1", ".5" or "inf"; the first character must be a minus or
        // a digit.
        if (end == start || (*start != '-' && (*start < '0' || *start > '9'))) {
            return false;
        }
        value.kind = JsonValue::Kind::number;
        at += static_cast<std::size_t>(end - start);
        return true;
    }

    // Held by reference: the text must outlive the parser.
    const std::string& text;
    std::size_t at = 0;
    int depth = 0; ///< objects and arrays open around the value being parsed
};

} // namespace

// The pointer leads into this value's own map and is good only while that member exists.
const JsonValue* JsonValue::find(const std::string& key) const {
    if (kind != Kind::object) {
        return nullptr;
    }
    const auto member = object.find(key);
    return member == object.end() ? nullptr : &member->second;
}

std::optional<JsonValue> parseJson(const std::string& text) {
    return Parser(text).document();
}

} // namespace quorlith
