#!/usr/bin/env bash
# The real program with runs back to back and run commands arriving all the time: sets up the demo
# ERP and the demo configuration in a fresh folder (as scripts/demo.sh does), with a scheduled
# import every second (each followed by its status sweep), the web interface and the HTTP
# requester on ports of their own. It starts "zamo ZAMO.INI" (the scheduler loop, offscreen), sends
# web EXPORT requests one after the other and, beside them, requester EXPORT requests, for a
# while; then it ends the program (SIGTERM) and reads the log: how many imports, status sweeps and
# exports started, how many run starts lie inside another run, and how many lines report that an
# ERP session was gone under a run ("91/Objektvariable").
#
#   bench/run_overlap_check.sh [--seconds N] [--build-dir DIR] [--programs DIR] [--work DIR]
#
#   --seconds N      how long the requests are sent (default 30)
#   --build-dir DIR  a build holding src/zamo and tools/zamo-olserver (default build-bench, as
#                    `make bench` builds it)
#   --programs DIR   take zamo and zamo-olserver from DIR instead
#   --work DIR       the folder to run in, emptied first (default: a temp folder, removed at the end)
#
# Ends with 1 when a run started inside another, a "91/Objektvariable" line was written, or no
# import or no export ran at all.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$source_dir/scripts/demo-erp.sh"
seconds=30
build_dir="$source_dir/build-bench"
programs=""
work=""

while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) seconds="$2"; shift ;;
    --build-dir) build_dir="$(realpath -m "$2")"; shift ;;
    --programs) programs="$(realpath -m "$2")"; shift ;;
    --work) work="$(realpath -m "$2")"; shift ;;
    *) echo "run_overlap_check.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "run_overlap_check.sh: --seconds takes a number" >&2; exit 2; }
[[ -n "$programs" ]] || programs="$build_dir"
demo_programs "$programs"
demo_require run_overlap_check.sh "$zamo" "$olserver" /usr/bin/curl /usr/bin/python3

demo_lifetime

demo_erp_create "$work" "$olserver" "$source_dir" overlap >/dev/null
# No shop answers here; nothing in the demo ERP is delivered or invoiced, so each status sweep reads
# the ERP's documents and has nothing to report: it completes unless its ERP session is gone.
demo_config_write "$work" "$source_dir" "http://127.0.0.1:9"
demo_config_servers "$work" overlap 1s

web_url="http://127.0.0.1:$web_port/?function=EXPORT"
requester_url="http://127.0.0.1:$requester_port/?function=EXPORT&user=shop&password=$password"

QT_QPA_PLATFORM=offscreen "$zamo" "$work/ZAMO.INI" >"$work/run.out" 2>&1 &
zamo_pid=$!
demo_await_answer run_overlap_check.sh "http://127.0.0.1:$web_port/?function=SUPPORT" "$work/run.out"

# outcome ANSWER: "ran" when the answer is a run's (the web page names the function, the requester
# answers with status 200), "refused" when it says that a run is in progress, else "other".
outcome() {
  case "$1" in
    *"Funktion: Export"* | 200) echo ran ;;
    *"Es läuft bereits"* | 405) echo refused ;;
    *) echo other ;;
  esac
}
# send KIND URL FILE: requests one after the other until the time is up; one outcome per line in
# FILE.
send() {
  local until=$(( $(date +%s) + seconds )) answer
  while [[ "$(date +%s)" -lt "$until" ]]; do
    if [[ "$1" == web ]]; then
      answer="$(curl -s -m 120 "$2" | iconv -f WINDOWS-1252 -t UTF-8 || true)"
    else
      answer="$(curl -s -o /dev/null -m 120 -w '%{http_code}' "$2" || true)"
    fi
    outcome "$answer" >>"$3"
  done
}
send web "$web_url" "$work/web.txt" &
background_pids+=($!)
send requester "$requester_url" "$work/requester.txt" &
background_pids+=($!)
for pid in "${background_pids[@]}"; do wait "$pid" || true; done
background_pids=()
kill -TERM "$zamo_pid"
wait "$zamo_pid" || true
zamo_pid=""

lines="$work/log.txt"
find "$work/logs" -name 'ZAMO_*.LOG' ! -name '*_Extended.LOG' | sort | while read -r log; do
  iconv -f WINDOWS-1252 -t UTF-8 "$log" | tr -d '\r'
done >"$lines"

# The run starts that lie inside another run, one line each: the open run and the start inside it.
nested="$(awk '
  function starts(t) {
    return t ~ /^Start Beleg-Import/ || t ~ /Status Belegstatus-Aktualisierung(\(EK\))? wird geprüft/ ||
           t ~ /^Start Export \/ Upload/ || t ~ /^Start Lager-Update Export \/ Upload/
  }
  function ends(t) {
    return t ~ /^Ende Beleg-Import/ || t ~ /Status Belegstatus-Aktualisierung(\(EK\))? abgeschlossen/ ||
           t ~ /^STOP Abbruch HTTP-XML Status/ || t ~ /^FEHLER: gbSetBelegeStatusChange/ ||
           t ~ /^Ende Export \/ Upload/ || t ~ /^Ende Lager-Update Export \/ Upload/ ||
           t ~ /^STOP Abbruch Daten-Export/ || t ~ /^ABBRUCH Daten-Export/
  }
  {
    text = $0
    sub(/^(!! |!  )?[^ ]+ [^ ]+ - /, "", text)
    if (starts(text)) {
      if (depth > 0) print "  " open[depth] "  <-  " $0
      open[++depth] = $0
    } else if (ends(text) && depth > 0) {
      depth--
    }
  }' "$lines")"
# count PATTERN: the log lines whose text (behind the time stamp) begins with PATTERN; a line that
# quotes another (the requester's reply holds the run log) does not count.
count() { grep -c -E -- "^(!! |!  )?[^ ]+ [^ ]+ - $1" "$lines" || true; }
imports="$(count 'Start Beleg-Import')"
sweeps="$(count 'HTTP-XML/PLENTY-Connector Status Belegstatus-Aktualisierung(\(EK\))? wird geprüft')"
sweeps_done="$(count 'HTTP-XML/PLENTY-Connector Status Belegstatus-Aktualisierung(\(EK\))? abgeschlossen')"
exports="$(count 'Start Export / Upload')"
object_lines="$(count 'FEHLER: .*91/Objektvariable')"
nested_count="$(grep -c . <<<"$nested" || true)"
answers() { sort "$1" | uniq -c | awk '{ printf "%s%s %s", sep, $1, $2; sep = ", " }'; }

echo "zamo on the demo ERP: a scheduled import every second, web and requester EXPORT requests for $seconds s"
echo "  web EXPORT requests: $(answers "$work/web.txt")"
echo "  requester EXPORT requests: $(answers "$work/requester.txt")"
echo "  imports started: $imports; status sweeps started: $sweeps, completed: $sweeps_done; exports started: $exports"
echo "  run starts inside another run: $nested_count"
[[ -z "$nested" ]] || echo "$nested"
echo "  \"91/Objektvariable\" lines: $object_lines"
echo "  load average: $(cut -d ' ' -f 1-3 /proc/loadavg) ($(nproc) cores)"
[[ "$nested_count" -eq 0 && "$object_lines" -eq 0 && "$imports" -gt 0 && "$exports" -gt 0 ]]
