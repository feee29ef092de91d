#!/usr/bin/env bash
# The real program under a flood of wrong passwords: sets up the demo ERP and the demo configuration
# in a fresh folder (as scripts/demo.sh does), with the HTTP requester started at the program's
# start, the web interface on a port of its own and a scheduled import every 5 seconds. It starts
# "zamo ZAMO.INI" (the scheduler loop, offscreen), measures a correct GETLB and a web EXPORT on
# the quiet program, then lets several clients send requests with a wrong password for a while,
# each client one request after the other. Meanwhile it sends a correct GETLB every second and
# reads the scheduled imports from the log; after the measured time, with the flood still going, it
# times one web EXPORT. Then it ends the program (SIGTERM) and prints the figures.
#
#   bench/http_flood_bench.sh [--seconds N] [--clients N] [--build-dir DIR] [--programs DIR] [--work DIR]
#
#   --seconds N      how long the flood is measured (default 20)
#   --clients N      clients sending wrong passwords (default 3)
#   --build-dir DIR  a build holding src/zamo and tools/zamo-olserver (default build-bench, as
#                    `make bench` builds it)
#   --programs DIR   take zamo and zamo-olserver from DIR instead
#   --work DIR       the folder to run in, emptied first (default: a temp folder, removed at the end)
#
# Ends with 1 when the program did not answer a correct request, or not with the demo's stock.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$source_dir/scripts/demo-erp.sh"
seconds=20
clients=3
build_dir="$source_dir/build-bench"
programs=""
work=""

while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) seconds="$2"; shift ;;
    --clients) clients="$2"; shift ;;
    --build-dir) build_dir="$(realpath -m "$2")"; shift ;;
    --programs) programs="$(realpath -m "$2")"; shift ;;
    --work) work="$(realpath -m "$2")"; shift ;;
    *) echo "http_flood_bench.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "http_flood_bench.sh: --seconds takes a number" >&2; exit 2; }
[[ "$clients" =~ ^[1-9][0-9]*$ ]] || { echo "http_flood_bench.sh: --clients takes a number" >&2; exit 2; }
[[ -n "$programs" ]] || programs="$build_dir"
demo_programs "$programs"
for program in "$zamo" "$olserver" /usr/bin/curl /usr/bin/python3; do
  [[ -x "$program" ]] || { echo "http_flood_bench.sh: $program is missing" >&2; exit 1; }
done

zamo_pid=""
flood_pids=()
stop_all() {
  local pid
  for pid in "${flood_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [[ -n "$zamo_pid" ]]; then
    kill -TERM "$zamo_pid" 2>/dev/null || true
    wait "$zamo_pid" 2>/dev/null || true
  fi
}
if [[ -z "$work" ]]; then
  work="$(mktemp -d)"
  trap 'stop_all; rm -rf "$work"' EXIT
else
  trap 'stop_all' EXIT
fi

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

demo_erp_create "$work" "$olserver" "$source_dir" bench >/dev/null
# No shop answers here; nothing in the demo ERP is delivered or invoiced, so the status sweep after
# each import has nothing to report.
demo_config_write "$work" "$source_dir" "http://127.0.0.1:9"
requester_port="$(free_port)"
web_port="$(free_port)"
password="flood-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"
sed -i -e "/^\[Interface\]/a HTTPRequesterAutostart=1\nHTTPRequesterPort=$requester_port\nHTTPRequesterUser=shop\nHTTPRequesterPassword=$password\nHTTPWebservicePort=$web_port\nRepeatIntervalImport=5s" \
  "$work/ZAMO.INI"

good_url="http://127.0.0.1:$requester_port/?function=GETLB&Artikelnummer=100010&AuspraegungID=2&user=shop&password=$password"
bad_url="http://127.0.0.1:$requester_port/?function=GETLB&Artikelnummer=100010&AuspraegungID=2&user=shop&password=wrong"
export_url="http://127.0.0.1:$web_port/?function=EXPORT"

# good_getlb FILE: one correct GETLB; appends "status seconds body" to FILE.
good_getlb() {
  local answer
  answer="$(curl -s -m 120 -w '\n%{http_code} %{time_total}' "$good_url" || true)"
  printf '%s %s\n' "$(tail -n 1 <<<"$answer")" "$(head -n 1 <<<"$answer")" >>"$1"
}

# web_export: the seconds of one web EXPORT that ran (one refused because an import runs is asked
# again); prints "-" when none ran within two minutes.
web_export() {
  local begin page took
  begin="$(date +%s.%N)"
  while true; do
    page="$(curl -s -m 120 "$export_url" || true)"
    if [[ "$page" == *"Funktion: Export"* ]]; then
      took="$(awk -v b="$begin" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - b }')"
      echo "$took"
      return
    fi
    if awk -v b="$begin" -v e="$(date +%s.%N)" 'BEGIN { exit !(e - b > 120) }'; then
      echo "-"
      return
    fi
    sleep 0.2
  done
}

# seconds of the day of a log line's time stamp ("dd.mm.yyyy hh:mm:ss ...") or of `date`.
log_seconds() { awk '{ split($2, p, ":"); print p[1] * 3600 + p[2] * 60 + p[3] }'; }
now_seconds() { date +'x %H:%M:%S' | log_seconds; }

# figures FILE: "n, median s, max s" of the answered requests in FILE (status seconds body).
figures() {
  awk '{ print $2 }' "$1" | sort -n | awk '
    { t[NR] = $1 }
    END { if (NR == 0) { print "none"; exit } printf "%d answered, median %.2f s, max %.2f s", NR, t[int((NR + 1) / 2)], t[NR] }'
}

QT_QPA_PLATFORM=offscreen "$zamo" "$work/ZAMO.INI" >"$work/run.out" 2>&1 &
zamo_pid=$!
for ((i = 0; i < 600; i++)); do
  code="$(curl -s -o /dev/null -m 5 -w '%{http_code}' "$good_url" || true)"
  [[ "$code" == 200 ]] && break
  kill -0 "$zamo_pid" 2>/dev/null || { echo "http_flood_bench.sh: the program ended:" >&2; cat "$work/run.out" >&2; exit 1; }
  sleep 0.1
done
[[ "$code" == 200 ]] || { echo "http_flood_bench.sh: the requester did not answer" >&2; exit 1; }

# The quiet program.
for ((i = 0; i < 5; i++)); do good_getlb "$work/quiet.txt"; sleep 0.2; done
quiet_export="$(web_export)"

# The flood: each client sends its next request once it has the answer to the one before.
flood_until=$(( $(date +%s) + seconds + 600 ))
for ((c = 1; c <= clients; c++)); do
  (
    while [[ "$(date +%s)" -lt "$flood_until" && ! -e "$work/flood.stop" ]]; do
      curl -s -o /dev/null -m 120 -w '%{http_code} %{time_total}\n' "$bad_url" >>"$work/flood-$c.txt" || true
    done
  ) &
  flood_pids+=($!)
done
sleep 1
flood_begin="$(now_seconds)"
end=$(( $(date +%s) + seconds ))
while [[ "$(date +%s)" -lt "$end" ]]; do
  good_getlb "$work/flood-good.txt"
  sleep 1
done
flood_end="$(now_seconds)"
flood_export="$(web_export)"
touch "$work/flood.stop"
for pid in "${flood_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
flood_pids=()
kill -TERM "$zamo_pid"
wait "$zamo_pid" || true
zamo_pid=""

log="$(find "$work/logs" -name 'ZAMO_*.LOG' ! -name '*_Extended.LOG' | sort | head -n 1)"
imports="$(iconv -f WINDOWS-1252 -t UTF-8 "$log" | tr -d '\r' | grep 'Start Beleg-Import' | log_seconds |
  awk -v b="$flood_begin" -v e="$flood_end" '$1 >= b && $1 <= e')"
import_count="$(grep -c . <<<"$imports" || true)"
gaps="$(awk 'NR > 1 { printf "%s%d", sep, $1 - last; sep = " " } { last = $1 }' <<<"$imports")"
cat "$work"/flood-[0-9]*.txt >"$work/flood-bad.txt"
bad_statuses="$(awk '{ print $1 }' "$work/flood-bad.txt" | sort | uniq -c | awk '{ printf "%s%s x %s", sep, $1, $2; sep = ", " }')"
bad_fastest="$(awk '{ print $2 }' "$work/flood-bad.txt" | sort -n | head -n 1)"

echo "zamo on the demo ERP: HTTP requester, web interface, a scheduled import every 5 s"
echo "  quiet:  correct GETLB: $(figures "$work/quiet.txt"); web EXPORT ${quiet_export} s"
echo "  flood of $clients clients sending wrong passwords, measured for $seconds s:"
echo "    wrong passwords: $(wc -l <"$work/flood-bad.txt") answered ($bad_statuses), the fastest after ${bad_fastest:--} s"
echo "    correct GETLB every second: $(figures "$work/flood-good.txt")"
echo "    scheduled imports started: $import_count (every 5 s: about $(( seconds / 5 ))); seconds between them: ${gaps:--}"
echo "    web EXPORT during the flood: ${flood_export} s"
echo "  load average: $(cut -d ' ' -f 1-3 /proc/loadavg) ($(nproc) cores)"
# Every correct request got the demo's stock of article 100010, variant 2.
! awk '$1 != 200 || $3 != 30 { bad = 1 } END { exit !bad }' "$work/quiet.txt" "$work/flood-good.txt"
