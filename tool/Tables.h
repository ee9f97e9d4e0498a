// The formatting the report and the probe share: the names of statuses and formats, JSON
// strings, Markdown cells, padded columns, and the GL's header as a table, Markdown and JSON.
#pragma once

#include "Builds.h"
#include "GlQueries.h"

#include <string>

/// "complete", the status's name, "not built" for 0, or its number.
std::string statusText(GLenum status);
/// A GL internal-format value as "0x881A GL_RGBA16F" (just the number when it has no name
/// here; "-" for 0).
std::string formatName(GLint format);
/// A time in milliseconds with two decimals.
std::string milliseconds(double value);
/// `text` as a JSON string, quoted and escaped.
std::string jsonString(const std::string& text);
/// `text` for a Markdown table cell: a bar would end the cell, so it is escaped.
std::string markdownCell(std::string text);
/// The fields of a record's JSON object, without the braces: "index", "mode", ... "lines".
std::string jsonModeFields(const ModeRecord& mode);
/// `text` followed by spaces up to `width`, and always at least one.
std::string padded(const std::string& text, std::size_t width);
/// The header lines of the report and the probe: the GL's strings, context and limits.
std::string glTable(const GlCapabilities& gl);
std::string glMarkdown(const GlCapabilities& gl);
std::string glJson(const GlCapabilities& gl);
