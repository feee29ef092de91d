#!/usr/bin/env bash
# Runs every fuzz target of a build folder for the given seconds, each on its seed corpus in
# fuzz/corpus/<target>. New inputs go to <build>/fuzz/corpus/<target>, findings (the input that
# failed, with the message on the terminal) to <build>/fuzz/findings/. Stops at the first finding.
#
#   fuzz/run.sh <build folder> <seconds per target>
set -euo pipefail
build=${1:?build folder}
seconds=${2:?seconds per target}
here=$(cd "$(dirname "$0")" && pwd)

for seeds in "$here"/corpus/*/; do
  target=$(basename "$seeds")
  work="$build/fuzz/corpus/$target"
  findings="$build/fuzz/findings"
  mkdir -p "$work" "$findings"
  echo "== $target: $seconds s"
  "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$findings/$target-" "$work" "$seeds"
done
