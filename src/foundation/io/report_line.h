// How a report reads as one line of text, for the programs that print
// their reports rather than show them.
#pragma once

#include "foundation/io/report.h"

#include <string>

// "program: kind: text (detail)" and a line end; without the parenthesis
// for an empty detail. kind is "info", "warning", "error" or "question".
std::string ReportLine(const char* program, ReportKind kind, const std::string& text,
                       const std::string& detail);
