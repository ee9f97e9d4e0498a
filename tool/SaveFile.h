// Saving one of the tour's or the probe's files.
#pragma once

#include "OutputFiles.h"

#include <string>

/// Writes the file `name` in `directory`, whole or not at all; on failure says so on standard
/// error, with the reason, and returns false. The tour's and the probe's files all go through it.
bool saveFile(const quorlith::OutputDirectory& directory, const std::string& name,
              const quorlith::WriteContents& contents);
