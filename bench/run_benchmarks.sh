#!/usr/bin/env bash
# Times the kit's tools on generated inputs of growing size. Run it from a
# release build of its own:
#   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSAKIT_TESTS=OFF
#   cmake --build build/bench --target bench
set -euo pipefail
bin=$(cd "${1:?usage: run_benchmarks.sh BIN_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "BRANNOX: read, sort and write a dictionary (seconds, peak MB), beside LC_ALL=C sort"
echo "(each the best of three runs, taken in turn; ratio = brannox / sort; peak / input size)"
printf '%10s %10s %10s %10s %10s %8s %8s\n' entries MB brannox peak_MB sort ratio peak/in
for n in 250000 500000 1000000; do
  "$bin/gen_dictionary" "$n" 42 >"$work/data.dct"
  bytes=$(stat -c %s "$work/data.dct")
  bt=9999 bm=0 st=9999
  for _ in 1 2 3; do
    read -r t m < <(cd "$work" && rm -f pretty.dct && "$bin/measure" "$bin/brannox" 2>&1 >/dev/null | tail -1)
    read -r u _ < <(LC_ALL=C "$bin/measure" -i "$work/data.dct" sort 2>&1 >/dev/null | tail -1)
    bt=$(awk -v a="$t" -v b="$bt" 'BEGIN { print (a < b) ? a : b }')
    bm=$(awk -v a="$m" -v b="$bm" 'BEGIN { print (a > b) ? a : b }')
    st=$(awk -v a="$u" -v b="$st" 'BEGIN { print (a < b) ? a : b }')
  done
  awk -v n="$n" -v by="$bytes" -v bt="$bt" -v bm="$bm" -v st="$st" 'BEGIN {
    printf "%10s %10.1f %10s %10s %10s %8.2f %8.2f\n", n, by / 1048576, bt, bm, st, bt / st, bm * 1048576 / by }'
done
echo "where the time of the last one goes:"
"$bin/brannox_phases" "$work/data.dct"

echo
echo "Diagram reader: time per diagram, growing with its size"
for n in 50 100 200; do "$bin/diagram_bench" read "$n" 200; done
echo "Diagram file search: expanding \"0*\""
for n in 2500 5000 10000; do "$bin/diagram_bench" expand "$n"; done

echo
echo "FLOWCHK and FLOWADD over a generated project (seconds, peak MB)"
project="$work/project"
mkdir -p "$project"
(cd "$project" && "$bin/gen_project" 200000 2000 50000)
read -r ct cm < <(cd "$project" && "$bin/measure" "$bin/flowchk" "-1*" 2>&1 >/dev/null | tail -1)
echo "flowchk -1*: $ct s, $cm MB"
read -r kt km < <(cd "$project" && "$bin/measure" "$bin/sakit" check --format json 2>&1 >/dev/null | tail -1)
echo "sakit check -1*: $kt s, $km MB (beside FLOWCHK on the same project)"
(cd "$project" && "$bin/sakit" text -o model.sa 2>/dev/null) || true
read -r mt mm < <(cd "$project" && "$bin/measure" "$bin/sakit" check --format json model.sa 2>&1 >/dev/null | tail -1)
echo "sakit check model.sa (the same project as model text): $mt s, $mm MB"
read -r wt wm < <(cd "$project" && "$bin/measure" "$bin/sakit" site 2>&1 >/dev/null | tail -1)
echo "sakit site -1*: $wt s, $wm MB"
read -r dt dm < <(cd "$project" && "$bin/measure" "$bin/sakit" doc -o analysis.pdf 2>&1 >/dev/null | tail -1)
echo "sakit doc -1* (with Ghostscript's pdfwrite): $dt s, $dm MB"
before=$(wc -l <"$project/data.dct")
read -r at am < <(cd "$project" && "$bin/measure" "$bin/flowadd" 2>&1 >/dev/null | tail -1)
echo "flowadd: $at s, $am MB, appended $(( $(wc -l <"$project/data.dct") - before )) names"

echo
echo "sakit layout: diagrams of 30 objects laid out through Graphviz (seconds, peak MB)"
for n in 1 200; do
  models="$work/models$n"
  mkdir -p "$models"
  "$bin/gen_model" "$n" >"$models/model.sa"
  read -r lt lm < <(cd "$models" && "$bin/measure" "$bin/sakit" layout model.sa 2>&1 >/dev/null | tail -1)
  echo "sakit layout of $n diagram(s): $lt s, $lm MB"
  rm -rf "$models"
done
busy="$work/busy"
mkdir -p "$busy"
"$bin/gen_model" 1 30 >"$busy/model.sa"
read -r lt lm < <(cd "$busy" && "$bin/measure" "$bin/sakit" layout model.sa 2>&1 >/dev/null | tail -1)
echo "sakit layout of one diagram of 30 shapes and 45 flows: $lt s, $lm MB"
rm -rf "$busy"

echo
echo "sakit layout beside plain dot on the same graphs (generated diagrams of 6 to 30 objects,"
echo "ten seeds each, and the examples): crossings, collisions, a name's worst distance ratio"
echo "(own line over nearest other), mean distance to its own line, share of the frame used"
"$bin/layout_compare" "$(dirname "$0")/../examples/library/library.sa"

echo
echo "TOLVEX: diagrams of about 100 objects into one document (seconds, peak MB)"
for n in 1250 2500 5000; do
  pages="$work/pages$n"
  mkdir -p "$pages"
  (cd "$pages" && "$bin/diagram_bench" files "$n" 13)
  read -r tt tm < <(cd "$pages" && "$bin/measure" "$bin/tolvex" "-1*" 2>&1 >/dev/null | tail -1)
  echo "tolvex -1* over $n diagrams: $tt s, $tm MB"
  rm -rf "$pages"
done

echo
echo "FENNIK over a pseudo-terminal"
"$bin/fennik_bench" "$bin/fennik"

echo
echo "sakit watch: 20 open event streams, 150 saves of the library model (resident MB)"
watched="$work/watch"
mkdir -p "$watched"
cp "$(dirname "$0")/../examples/library/"* "$watched"/
(cd "$watched" && exec "$bin/sakit" watch library.sa --port 0 >"$watched/address" 2>&1) &
watch_pid=$!
sleep 2
url=$(sed -n 's/.*serving \(http[^ ]*\) .*/\1/p' "$watched/address")
for _ in $(seq 20); do (timeout 60 curl -s -N "${url}events" >/dev/null &); done
sleep 1
echo "before the saves: $(awk '/VmRSS/ {print $2 / 1024}' /proc/$watch_pid/status) MB"
for round in 1 2 3; do
  for i in $(seq 50); do echo "# save $round.$i" >>"$watched/library.sa"; sleep 0.2; done
  echo "after $((round * 50)) saves: $(awk '/VmRSS/ {print $2 / 1024}' /proc/$watch_pid/status) MB"
done
kill -INT "$watch_pid"
wait "$watch_pid" 2>/dev/null || true
