#!/usr/bin/env bash
# Installs the Debian packages a step of the kit needs: "build" (the tools),
# "example" (the tools and Ghostscript, which turns their PostScript into PDF
# and PNG), "test" (tests, sanitizers, fuzzers and the real peers the tests
# talk to).
# As root it installs them with apt-get; otherwise it prints the exact
# command to run and stops.
set -euo pipefail

build_packages=(cmake ninja-build g++ make pkg-config nlohmann-json3-dev libgraphviz-dev libcpp-httplib-dev libqpdf-dev)
test_packages=(libgtest-dev libgmock-dev clang libclang-rt-14-dev ghostscript vim patch poppler-utils
  g++-mingw-w64-x86-64 wine wine64 xvfb xauth groff-base dpkg-dev pkg-config libfuse3-dev fuse3 clang-format qpdf libpng-dev chromium strace)

case "${1:-build}" in
  build) wanted=("${build_packages[@]}") ;;
  example) wanted=("${build_packages[@]}" ghostscript) ;;
  test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [build|example|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The tests validate SARIF with Microsoft's Multitool, from the npm
# registry: npm comes with Debian's nodejs packaging as its own package,
# unless a nodejs that carries npm is installed already.
if [ "${1:-build}" = test ] && ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them as root with:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "== installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
