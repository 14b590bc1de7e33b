// The analysis document typeset as PDF: Ghostscript's pdfwrite draws the
// pages in PostScript, in parts side by side on the machine's processors,
// and the parts are joined with the pages of text, the outline and links.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tools/sakit/analysis_document.h"
#include "tools/sakit/outcome.h"

// The PDF's bytes in `pdf`, or why not. `dated` as `assemble_pdf` takes it.
// Each part holds `drawn_pages_per_part` drawn pages: the same document and
// part size give the same bytes on any machine.
outcome typeset_pdf(const analysis_pages& document, std::optional<long long> dated,
                    std::string& pdf, std::size_t drawn_pages_per_part = 400);
