#!/usr/bin/env bash
# The kit as a Debian package: build it with CPack, unpack it into a
# temporary root, and run every installed program from another directory.
set -euo pipefail
build=${1:?usage: package_test.sh BUILD_DIR SOURCE_DIR}
source=${2:?usage: package_test.sh BUILD_DIR SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/sakit_*.deb)
dpkg-deb -f "$deb" Package | grep -qx sakit
dpkg -x "$deb" "$work/root"
bin=$work/root/usr/bin
share=$work/root/usr/share/sakit
for p in brannox flowadd flowchk tolvex fennik sakit; do test -x "$bin/$p" || { echo "missing $p"; exit 1; }; done
test -f "$share/tolvex.ps"
for m in brannox flowadd flowchk tolvex fennik korvatin sakit; do test -f "$work/root/usr/share/man/man1/$m.1"; done
test -f "$work/root/usr/share/man/man5/sakit.5"

# Run from a copy of the example project, far from the build.
project=$work/project
cp -r "$source/examples/orders" "$project"
cd "$project"
set +e
"$bin/sakit" check >findings.txt 2>/dev/null; status=$?
set -e
test "$status" -eq 1 && grep -q " errors, .* warnings$" findings.txt
"$bin/flowchk" >report.txt 2>/dev/null
grep -q "^The following values appear in DFDs, but not in the Data Dictionary" report.txt
"$bin/flowadd" >/dev/null 2>&1
grep -q "= TBD.	 \* DFD: " data.dct
"$bin/brannox" -O pretty.dct </dev/null
grep -q '^\*\*\*LVALUES\*\*\*' pretty.dct
"$bin/tolvex" -f orders.ps "-1*" 2>/dev/null
grep -q '^/doProcess' orders.ps          # the prologue from share/sakit
if command -v gs >/dev/null; then gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage orders.ps; fi
set +e
"$bin/fennik" -v -? >fennik.txt; status=$?
set -e
test "$status" -eq 1 && grep -q "FENNIK: Version 1.0 4/91" fennik.txt
echo "package $(basename "$deb") installs and runs"
