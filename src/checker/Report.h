// The checker's output: one "file:line: severity: text" line per finding and a
// summary for people, or one JSON document for build pipelines; the exit code
// says whether anything is an error.
#pragma once

#include <string>

#include "checker/Finding.h"

namespace orvik::checker {

// "Setup.ini:12: warning: text" (no line number for a finding about a whole
// file), each line ended by "\n", then the summary line.
std::string FormatText(const Findings& findings);
// "3 findings: 1 error, 1 warning, 1 note"
std::string SummaryLine(const Findings& findings);
// {"findings":[{"file":..,"line":..,"severity":..,"text":..}],"errors":n,"warnings":n,"notes":n}
// Bytes outside ASCII (texts of the distribution, in its code page) are written
// as the characters of the same number (Latin-1), so the document is valid UTF-8.
std::string FormatJson(const Findings& findings);
// 0 when nothing is an error (strict: nor a warning), 1 otherwise.
int CheckExitCode(const Findings& findings, bool strict = false);

}  // namespace orvik::checker
