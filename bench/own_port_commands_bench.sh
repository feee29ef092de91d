#!/usr/bin/env bash
# The program's own commands beside a caller with a wrong password: sets up the demo ERP and the
# demo configuration in a fresh folder (as scripts/demo.sh does), with the HTTP requester started
# at the program's start and a scheduled import every 2 seconds whose pre-command chains the stock
# export through the requester (a POST to its "/function=STARTEXPORTSTOCK" address, queued by the
# program and sent once the import has ended). It starts "zamo ZAMO.INI" (the scheduler loop,
# offscreen) and, on 127.0.0.1, the address the program's own commands come from, a caller that
# sends a GETLB with a wrong password about once a second (or several such callers), for a while;
# then it lets the program
# run on without that caller for a grace time, so that commands waiting for their next try get
# their outcome, ends the program (SIGTERM) and reads the log: the commands taken ("POST Befehl
# auf internem ZAMO-Port OK"), those that reached the requester (their request answered, not
# refused because a run was in progress), the FEHLER lines of commands, and the commands lost
# without a word (taken, and neither reached nor reported).
#
#   bench/own_port_commands_bench.sh [--seconds N] [--callers N] [--grace N] [--build-dir DIR]
#                                    [--programs DIR] [--work DIR]
#
#   --seconds N      how long the wrong-password callers run (default 30)
#   --callers N      how many of them (default 1)
#   --grace N        how long the program runs on after it (default 40: longer than the waits of a
#                    command refused for the moment)
#   --build-dir DIR  a build holding src/zamo and tools/zamo-olserver (default build-bench, as
#                    `make bench` builds it)
#   --programs DIR   take zamo and zamo-olserver from DIR instead
#   --work DIR       the folder to run in, emptied first (default: a temp folder, removed at the end)
#
# Ends with 1 when a command was lost without a word, or no command was taken at all.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$source_dir/scripts/demo-erp.sh"
seconds=30
callers=1
grace=40
build_dir="$source_dir/build-bench"
programs=""
work=""

while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) seconds="$2"; shift ;;
    --callers) callers="$2"; shift ;;
    --grace) grace="$2"; shift ;;
    --build-dir) build_dir="$(realpath -m "$2")"; shift ;;
    --programs) programs="$(realpath -m "$2")"; shift ;;
    --work) work="$(realpath -m "$2")"; shift ;;
    *) echo "own_port_commands_bench.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[[ "$seconds" =~ ^[1-9][0-9]*$ && "$callers" =~ ^[1-9][0-9]*$ && "$grace" =~ ^[0-9]+$ ]] ||
  { echo "own_port_commands_bench.sh: --seconds, --callers and --grace take a number" >&2; exit 2; }
[[ -n "$programs" ]] || programs="$build_dir"
demo_programs "$programs"
demo_require own_port_commands_bench.sh "$zamo" "$olserver" /usr/bin/curl /usr/bin/python3

demo_lifetime

demo_erp_create "$work" "$olserver" "$source_dir" ownport >/dev/null
# No shop answers here; nothing in the demo ERP is delivered or invoiced, so the status sweep after
# each import has nothing to report.
demo_config_write "$work" "$source_dir" "http://127.0.0.1:9"
demo_config_servers "$work" ownport 2s
demo_config_import_precommand "$work" \
  "POST:http://127.0.0.1:$requester_port/function=STARTEXPORTSTOCK&user=shop&password=$password"

good_url="http://127.0.0.1:$requester_port/?function=GETLB&Artikelnummer=100010&AuspraegungID=2&user=shop&password=$password"
wrong_url="http://127.0.0.1:$requester_port/?function=GETLB&Artikelnummer=100010&AuspraegungID=2&user=shop&password=wrong"

QT_QPA_PLATFORM=offscreen "$zamo" "$work/ZAMO.INI" >"$work/run.out" 2>&1 &
zamo_pid=$!
demo_await_answer own_port_commands_bench.sh "$good_url" "$work/run.out"

# The wrong-password callers: each one guess a second at most, the next once it has the answer to
# the one before; one status a line.
for ((c = 0; c < callers; c++)); do
  (
    until=$(( $(date +%s) + seconds ))
    while [[ "$(date +%s)" -lt "$until" ]]; do
      begin="$(date +%s%N)"
      curl -s -o /dev/null -m 30 -w '%{http_code}\n' "$wrong_url" || true
      rest=$(( 1000000000 - ($(date +%s%N) - begin) ))
      [[ "$rest" -le 0 ]] || sleep "$(awk -v n="$rest" 'BEGIN { printf "%.3f", n / 1e9 }')"
    done
  ) >"$work/wrong-$c.txt" &
  background_pids+=($!)
done
for pid in "${background_pids[@]}"; do wait "$pid" || true; done
background_pids=()
sleep "$grace"
kill -TERM "$zamo_pid"
wait "$zamo_pid" || true
zamo_pid=""

lines="$work/log.txt"
find "$work/logs" -name 'ZAMO_*.LOG' ! -name '*_Extended.LOG' | sort | while read -r log; do
  iconv -f WINDOWS-1252 -t UTF-8 "$log" | tr -d '\r'
done >"$lines"

# count PATTERN: the log lines whose text (behind the time stamp) begins with PATTERN; a line that
# quotes another (the requester's reply holds the run log) does not count.
count() { grep -c -E -- "^(!! |!  )?[^ ]+ [^ ]+ - $1" "$lines" || true; }
taken="$(count 'POST Befehl auf internem ZAMO-Port OK')"
# A command's request reached the requester when its reply is not the refusal for a run in
# progress or the open configuration, after which the command goes again.
reached="$(awk '
  { text = $0; sub(/^(!! |!  )?[^ ]+ [^ ]+ - /, "", text) }
  text ~ /^ZAMO HTTP-Requester, Request from [^:]*: POST \/function=STARTEXPORTSTOCK/ { open = 1; next }
  open && text ~ /^ZAMO HTTP-Requester, Response sent: / {
    open = 0
    if (text !~ /request refused/) reached++
  }
  END { print reached + 0 }' "$lines")"
failed="$(count 'FEHLER: POST Befehl auf internem ZAMO-Port ')"
at_end="$(count 'FEHLER: POST Befehl auf internem ZAMO-Port beim Programmende')"
lost=$(( taken - reached - failed ))
wrong_answers="$(cat "$work"/wrong-*.txt | sort | uniq -c | awk '{ printf "%s%s x %s", sep, $1, $2; sep = ", " }')"

echo "zamo on the demo ERP: an import every 2 s, each with a STARTEXPORTSTOCK pre-command to its own requester;"
echo "$callers caller(s) on 127.0.0.1, each with a wrong-password GETLB about once a second, for $seconds s, then $grace s without"
echo "  wrong-password callers: ${wrong_answers:-no answers}"
echo "  imports started: $(count 'Start Beleg-Import'); stock exports started: $(count 'Start Lager-Update Export / Upload')"
echo "  commands taken (\"POST Befehl auf internem ZAMO-Port OK\"): $taken"
echo "  commands that reached the requester: $reached"
echo "  FEHLER lines for commands: $failed (of them at the program's end: $at_end)"
grep -E -- "^(!! |!  )?[^ ]+ [^ ]+ - FEHLER: POST Befehl auf internem ZAMO-Port " "$lines" |
  sed -E 's/^(!! |!  )?[^ ]+ [^ ]+ - //; s/[0-9]+ Versuchen/N Versuchen/; s/127\.0\.0\.1:[0-9]+/127.0.0.1:PORT/' |
  sort | uniq -c | sed 's/^/    /' || true
echo "  commands lost without a word: $lost"
echo "  load average: $(cut -d ' ' -f 1-3 /proc/loadavg) ($(nproc) cores)"
[[ "$lost" -eq 0 && "$taken" -gt 0 ]]
