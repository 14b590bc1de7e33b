#!/usr/bin/env bash
# Runs the whole test suite: unit and end-to-end tests under AddressSanitizer
# and UndefinedBehaviorSanitizer, then every fuzz target briefly. Ends with a
# line "N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
fuzz_seconds=${FUZZ_SECONDS:-15}

bash scripts/install-deps.sh test || exit 1

echo "== building the tests with sanitizers (build/test)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSAKIT_SANITIZE=ON -DSAKIT_WERROR=ON >/dev/null || exit 1
cmake --build build/test || exit 1

# The Release build a user or a distribution runs, tests included, with GCC
# and with Clang, warnings as errors here so that none creeps in. Programs
# with sanitizers cannot run under an address-space limit; the
# out-of-memory tests run the GCC Release build of the tools instead.
release_failed=0
for compiler in gcc clang; do
  echo "== building the Release configuration with $compiler (build/release-$compiler)"
  if [ "$compiler" = gcc ]; then cc=gcc cxx=g++; else cc=clang cxx=clang++; fi
  if ! { CC=$cc CXX=$cxx cmake -S . -B build/release-$compiler -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DSAKIT_WERROR=ON >/dev/null && cmake --build build/release-$compiler; }; then
    echo "   the Release build with $compiler FAILED"
    release_failed=$((release_failed + 1))
  fi
done
export SAKIT_PLAIN_BIN="$root/build/release-gcc/bin"

# Microsoft's SARIF Multitool validates what sakit check writes as SARIF.
# npm does not run the package's install script (it only marks the binary
# executable), so that is done here.
echo "== installing the SARIF Multitool (npm, build/npm)"
multitool="$root/build/npm/node_modules/.bin/sarif-multitool"
if [ ! -x "$multitool" ]; then
  npm install --prefix "$root/build/npm" --no-audit --no-fund --loglevel=error \
    @microsoft/sarif-multitool@5.7.0 </dev/null || echo "   npm install FAILED"
fi
chmod u+x "$root"/build/npm/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool 2>/dev/null
export SAKIT_SARIF_MULTITOOL="$multitool"

# puppeteer-core drives Debian's Chromium in the tests of sakit watch.
echo "== installing puppeteer-core (npm, build/npm)"
if [ ! -d "$root/build/npm/node_modules/puppeteer-core" ]; then
  npm install --prefix "$root/build/npm" --no-audit --no-fund --loglevel=error \
    puppeteer-core@24.10.0 </dev/null || echo "   npm install FAILED"
fi
export SAKIT_PUPPETEER="$root/build/npm/node_modules/puppeteer-core"

echo "== running the tests"
log=$(mktemp)
ctest --test-dir build/test --output-on-failure -j2 2>&1 | tee "$log"
total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$log" | tail -1)
failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
rm -f "$log"
total=${total:-0}
failed=${failed:-1}
passed=$((total - failed))
failed=$((failed + release_failed))
passed=$((passed + 2 - release_failed))

echo "== checking the layout of the sources (clang-format)"
if git ls-files '*.cc' '*.h' '*.cpp' '*.c' | xargs clang-format --dry-run --Werror; then
  echo "   formatted as .clang-format says"
  passed=$((passed + 1))
else
  echo "   FAILED: run clang-format -i on the files above"
  failed=$((failed + 1))
fi

echo "== building the fuzz targets (build/fuzz)"
if CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSAKIT_FUZZ=ON -DSAKIT_WERROR=ON -DSAKIT_TESTS=OFF -DSAKIT_BENCH=OFF >/dev/null && cmake --build build/fuzz; then
  for target in build/fuzz/bin/*_fuzz; do
    name=$(basename "$target")
    corpus=build/fuzz/corpus/$name
    rm -rf "$corpus"
    mkdir -p "$corpus"
    cp fuzz/corpus/"${name%_fuzz}"/* "$corpus"/ 2>/dev/null || true
    echo "== fuzzing $name for ${fuzz_seconds}s"
    mkdir -p build/fuzz/artifacts
    if "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix=build/fuzz/artifacts/"$name"- "$corpus" \
        >"build/fuzz/$name.log" 2>&1; then
      echo "   $name: no crash ($(grep -o 'stat::number_of_executed_units: [0-9]*' "build/fuzz/$name.log" | awk '{print $2}') runs)"
      passed=$((passed + 1))
    else
      echo "   $name: FAILED"; tail -40 "build/fuzz/$name.log"
      failed=$((failed + 1))
    fi
  done
else
  echo "   building the fuzz targets FAILED"
  failed=$((failed + 1))
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
