#!/usr/bin/env bash
# The kit's main job on the example project: builds the tools and runs them on
# a copy of examples/orders, writing everything into out/example/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh example
echo "== building the kit (build/example)"
cmake -S . -B build/example -G Ninja -DCMAKE_BUILD_TYPE=Release -DSAKIT_TESTS=OFF -DSAKIT_BENCH=OFF >/dev/null
cmake --build build/example
bin=$root/build/example/bin

out=$root/out/example
rm -rf "$out"
mkdir -p "$out"
cp -r examples/orders "$out/project"
cd "$out/project"

echo "== FLOWCHK: where the diagrams and the dictionary disagree"
"$bin/flowchk" >"$out/flowchk-report.txt" 2>"$out/flowchk-diagrams.txt"
echo "   wrote $out/flowchk-report.txt ($(grep -c $'^\t' "$out/flowchk-report.txt") names listed)"

echo "== sakit check: the method's rules (the example keeps its imbalances to teach them)"
# Status 1 says the project has errors: here that is the point of the example.
"$bin/sakit" check >"$out/check.txt" 2>&1 || true
echo "   wrote $out/check.txt: $(tail -1 "$out/check.txt")"
"$bin/sakit" check --format sarif >"$out/check.sarif" 2>/dev/null || true

echo "== FLOWADD: adding the missing names to the dictionary (on the copy)"
before=$(wc -l <data.dct)
"$bin/flowadd" >"$out/flowadd.txt" 2>&1
echo "   appended $(( $(wc -l <data.dct) - before )) entries to $out/project/data.dct"
"$bin/sakit" check >"$out/check-after-flowadd.txt" 2>&1 || true
echo "   sakit check now: $(tail -1 "$out/check-after-flowadd.txt")"

echo "== BRANNOX: pretty-printing the dictionary"
"$bin/brannox" -O "$out/pretty.dct" </dev/null
echo "   wrote $out/pretty.dct ($(wc -l <"$out/pretty.dct") lines)"

echo "== TOLVEX: rendering every diagram into one PostScript document"
"$bin/tolvex" -f "$out/orders.ps" "-1*" 2>"$out/tolvex.txt"
echo "   wrote $out/orders.ps ($(grep -c '^% Frame' "$out/orders.ps") pages)"

echo "== Ghostscript: PDF and PNG pages"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="$out/orders.pdf" "$out/orders.ps"
# The pages are landscape: turned upright for viewing.
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 -sOutputFile="$out/orders-page-%d.png" \
  -c "<</Orientation 3>> setpagedevice" -f "$out/orders.ps"
echo "   wrote $out/orders.pdf and $(ls "$out"/orders-page-*.png | wc -l) PNG pages"

echo "== sakit site: the project as a web site (open $out/site/index.html)"
(cd "$out/project" && "$bin/sakit" site -o "$out/site" >/dev/null 2>&1) || true
echo "   wrote $(ls "$out/site" | wc -l) files into $out/site (diagram 0.1's page shows its minispecs)"

echo "== sakit doc: the whole analysis as one PDF (diagrams, minispecs, dictionary, findings)"
(cd "$out/project" && "$bin/sakit" doc -o "$out/analysis.pdf" >/dev/null 2>&1)
echo "   wrote $out/analysis.pdf"

echo "== sakit layout: the lending library, written as text only, laid out into diagram files"
mkdir -p "$out/library"
cp "$root"/examples/library/library.sa "$root"/examples/library/data.dct "$out/library/"
cd "$out/library"
"$bin/sakit" layout library.sa
echo "   wrote $(ls -- *.DFD | wc -l) diagram files into $out/library"
"$bin/flowchk" >flowchk-report.txt 2>/dev/null
"$bin/sakit" check >check.txt 2>&1
echo "   FLOWCHK and sakit check on them: $(tail -1 check.txt)"
"$bin/tolvex" -f library.ps "-1*" 2>/dev/null
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=library.pdf library.ps
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 -sOutputFile=library-page-%d.png \
  -c "<</Orientation 3>> setpagedevice" -f library.ps
echo "   wrote library.pdf and $(ls library-page-*.png | wc -l) PNG pages"

echo
echo "Results are in $out:"
echo "  flowchk-report.txt  names the diagrams use but the dictionary lacks, and more"
echo "  check.txt           sakit check: balancing and structure (check.sarif: as SARIF)"
echo "  project/data.dct    the dictionary with FLOWADD's TBD entries appended"
echo "  pretty.dct          that dictionary, sorted and laid out by BRANNOX"
echo "  orders.ps           the diagrams as one PostScript document (TOLVEX)"
echo "  orders.pdf          the same as PDF"
echo "  orders-page-N.png   one picture per diagram"
echo "  library/            the lending library laid out from library.sa, checked and drawn"
echo "  site/               the order project as a web site (index.html)"
echo "  analysis.pdf        the order project's analysis document: every diagram, minispec and entry"
