// The findings written out: as compilers write diagnostics (text), as one
// JSON object, or as a SARIF 2.1.0 log for code-scanning services.
#pragma once

#include <cstdio>
#include <vector>

#include "tools/sakit/findings.h"

enum class finding_format { text, json, sarif };

// `out` is not closed. The findings are sorted by file and line.
void write_findings(FILE* out, const std::vector<finding>& findings, finding_format format);
