// The analysis document's PDF, joined from the parts Ghostscript typeset
// apart with its pages of text, outline and information (qpdf's library,
// Debian's libqpdf-dev); its links appended as an update of that file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/sakit/analysis_document.h"
#include "tools/sakit/outcome.h"

// `part_files` hold the document's pages in order. `dated` puts that moment
// (seconds since 1970, UTC) in the PDF as its creation and modification
// dates; without it the PDF has none. The same parts give the same bytes.
outcome assemble_pdf(const std::vector<std::string>& part_files, const analysis_pages& document,
                     std::optional<long long> dated, std::string& pdf);
