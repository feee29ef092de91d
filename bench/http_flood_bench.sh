#!/usr/bin/env bash
# The real program under callers that do not know the password: sets up the demo ERP and the demo
# configuration in a fresh folder (as scripts/demo.sh does), with the HTTP requester started at the
# program's start, the web interface on a port of its own and a scheduled import every 5 seconds.
# It starts "zamo ZAMO.INI" (the scheduler loop, offscreen) under a soft limit of open files of
# 1,024 (prlimit; the hard limit stays as it is, and the program raises its soft limit to it),
# measures a correct GETLB and a web EXPORT on the quiet program, then lets seven floods come one
# after the other, each measured for its time, while the good caller asks from 127.0.0.1:
#   1. idle connections that send nothing, 8 from each of 256 addresses (127.0.0.2 and up), each
#      opened again at once when the program closes it (25 s);
#   2. 6 clients sending requests with a wrong password from the good caller's own address
#      (127.0.0.1), each the next once it has the answer to the one before (20 s);
#   3. 300 such clients from one address of their own (127.1.0.2); with this flood still going,
#      one web EXPORT is timed (20 s);
#   4. 300 clients sending requests without a request line (no "http") from another (127.2.0.2);
#   5. 16 callers from one address (127.3.0.2) at once, as a shop's workers ask, each sending 5
#      correct GETLB one after the other (until they have their answers, at most 120 s);
#   6. requests without a request line, answered at once, 8 connections from each of 160
#      addresses (127.4.0.2 and up), each left open once answered as long as the program waits for
#      its client to close (10 s) and then opened again, opened again at once when the program
#      closes it without an answer (25 s);
#   7. a client on one address (127.5.0.2) that sends 30 correct GETLB half a second apart, each
#      over a new connection that it leaves open once answered, as a connection pool that keeps
#      what the server finished (until it has its answers, at most 120 s).
# During each flood it asks a correct GETLB every second and reads the scheduled imports from the
# log. It prints per flood: the callers' answers, each correct GETLB's status and time, the imports
# and the seconds between them, the program's open descriptors at most, "Too many open files" in
# the log and on standard error, the growth of its memory (RSS) and of its logs. Then it ends the
# program (SIGTERM).
#
#   bench/http_flood_bench.sh [--seconds N] [--idle-seconds N] [--clients N] [--shared-clients N]
#                             [--idle N] [--idle-addresses N] [--parallel N] [--kept N]
#                             [--kept-addresses N] [--kept-seconds N] [--left-open N] [--nofile N]
#                             [--build-dir DIR] [--programs DIR] [--work DIR]
#
#   --seconds N         how long floods 2 to 4 are measured (default 20)
#   --idle-seconds N    how long the idle connections are measured (default 25)
#   --clients N         clients of the wrong-password flood and of the bad-request flood (default 300)
#   --shared-clients N  wrong-password clients on the good caller's address (default 6)
#   --idle N            idle connections (default 2048)
#   --idle-addresses N  the addresses they come from (default 256, at most 60000)
#   --parallel N        callers at once from one address, 5 requests each (default 16)
#   --kept N            connections answered and left open (default 1280)
#   --kept-addresses N  the addresses they come from (default 160, at most 60000)
#   --kept-seconds N    how long they are measured (default 25)
#   --left-open N       requests of the client that leaves its connections open (default 30)
#   --nofile N          the soft limit of open files the program starts with (default 1024; 0: as
#                       the shell has it)
#   --build-dir DIR     a build holding src/zamo and tools/zamo-olserver (default build-bench, as
#                       `make bench` builds it)
#   --programs DIR      take zamo and zamo-olserver from DIR instead
#   --work DIR          the folder to run in, emptied first (default: a temp folder, removed at the end)
#
# Ends with 1 when the program did not answer a correct request on the quiet program, or not with
# the demo's stock.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$source_dir/scripts/demo-erp.sh"
seconds=20
idle_seconds=25
clients=300
shared_clients=6
idle=2048
idle_sources=256
parallel=16
kept=1280
kept_sources=160
kept_seconds=25
left_open=30
nofile=1024
build_dir="$source_dir/build-bench"
programs=""
work=""

while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) seconds="$2"; shift ;;
    --idle-seconds) idle_seconds="$2"; shift ;;
    --clients) clients="$2"; shift ;;
    --shared-clients) shared_clients="$2"; shift ;;
    --idle) idle="$2"; shift ;;
    --idle-addresses) idle_sources="$2"; shift ;;
    --parallel) parallel="$2"; shift ;;
    --kept) kept="$2"; shift ;;
    --kept-addresses) kept_sources="$2"; shift ;;
    --kept-seconds) kept_seconds="$2"; shift ;;
    --left-open) left_open="$2"; shift ;;
    --nofile) nofile="$2"; shift ;;
    --build-dir) build_dir="$(realpath -m "$2")"; shift ;;
    --programs) programs="$(realpath -m "$2")"; shift ;;
    --work) work="$(realpath -m "$2")"; shift ;;
    *) echo "http_flood_bench.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
for number in "$seconds" "$idle_seconds" "$clients" "$shared_clients" "$idle" "$idle_sources" "$parallel" "$kept" \
  "$kept_sources" "$kept_seconds" "$left_open"; do
  [[ "$number" =~ ^[1-9][0-9]*$ ]] || { echo "http_flood_bench.sh: every option but --nofile and the folders takes a number from 1" >&2; exit 2; }
done
[[ "$idle_sources" -le 60000 && "$kept_sources" -le 60000 ]] || { echo "http_flood_bench.sh: --idle-addresses and --kept-addresses take at most 60000" >&2; exit 2; }
[[ "$nofile" =~ ^[0-9]+$ ]] || { echo "http_flood_bench.sh: --nofile takes a number" >&2; exit 2; }
[[ -n "$programs" ]] || programs="$build_dir"
demo_programs "$programs"
clients_py="$source_dir/tests/support/peers/crowd_client.py"
demo_require http_flood_bench.sh "$zamo" "$olserver" /usr/bin/curl /usr/bin/python3 /usr/bin/prlimit

demo_lifetime

demo_erp_create "$work" "$olserver" "$source_dir" bench >/dev/null
# No shop answers here; nothing in the demo ERP is delivered or invoiced, so the status sweep after
# each import has nothing to report.
demo_config_write "$work" "$source_dir" "http://127.0.0.1:9"
demo_config_servers "$work" flood 5s

query="function=GETLB&Artikelnummer=100010&AuspraegungID=2&user=shop"
good_url="http://127.0.0.1:$requester_port/?$query&password=$password"
export_url="http://127.0.0.1:$web_port/?function=EXPORT"
bad_request="GET /?$query&password=wrong HTTP/1.1\\r\\nHost: 127.0.0.1\\r\\n\\r\\n"
good_request="GET /?$query&password=$password HTTP/1.1\\r\\nHost: 127.0.0.1\\r\\n\\r\\n"

# good_getlb FILE [TIMEOUT]: one correct GETLB; appends "status seconds body" to FILE (status 000:
# no answer within TIMEOUT seconds, 120 unless given).
good_getlb() {
  local answer
  answer="$(curl -s -m "${2:-120}" -w '\n%{http_code} %{time_total}' "$good_url" || true)"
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

# seconds of the day of a log line's time stamp ("dd.mm.yy hh:mm:ss ...") or of `date`.
log_seconds() { awk '{ split($2, p, ":"); print p[1] * 3600 + p[2] * 60 + p[3] }'; }
now_seconds() { date +'x %H:%M:%S' | log_seconds; }

# figures FILE: the correct GETLBs in FILE (status seconds body): how many got the demo's stock,
# median and longest time of those.
figures() {
  awk '$1 == 200 && $3 == 30 { print $2 }' "$1" | sort -n | awk -v all="$(wc -l <"$1")" '
    { t[NR] = $1 }
    END { if (NR == 0) { printf "none of %d answered", all; exit }
          printf "%d of %d answered, median %.2f s, max %.2f s", NR, all, t[int((NR + 1) / 2)], t[NR] }'
}

# each_request FILE: every correct GETLB in FILE in the order asked, as its seconds, behind its
# status when that is not 200 with the demo's stock ("405:" a run was in progress, "000:" no answer).
each_request() {
  awk '{ printf "%s%s%.2f", sep, ($1 == 200 && $3 == 30) ? "" : $1 ":", $2; sep = " " }' "$1"
}

# The program's resident memory in MB, its open descriptors, the soft limit of open files it runs
# with, and the size of a file in bytes (0 when missing).
rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$zamo_pid/status"; }
open_fds() { ls "/proc/$zamo_pid/fd" 2>/dev/null | wc -l; }
soft_nofile() { awk '/^Max open files/ { print $4 }' "/proc/$zamo_pid/limits"; }
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
log_file() { find "$work/logs" -name 'ZAMO_*.LOG' ! -name '*_Extended.LOG' | sort | head -n 1; }
kb() { awk -v b="$1" 'BEGIN { printf "%+.0f KB", b / 1024 }'; }
thousands() { awk -v n="$1" 'BEGIN { s = sprintf("%d", n); while (s ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", s); print s }'; }

hard="$(ulimit -Hn)"
if [[ "$nofile" -gt 0 ]]; then
  [[ "$hard" == unlimited || "$nofile" -le "$hard" ]] || nofile="$hard"
  start=(/usr/bin/prlimit "--nofile=$nofile:$hard" "$zamo" "$work/ZAMO.INI")
else
  nofile="$(ulimit -Sn)"
  start=("$zamo" "$work/ZAMO.INI")
fi
QT_QPA_PLATFORM=offscreen "${start[@]}" >"$work/run.out" 2>&1 &
zamo_pid=$!
for ((i = 0; i < 600; i++)); do
  code="$(curl -s -o /dev/null -m 5 -w '%{http_code}' "$good_url" || true)"
  [[ "$code" == 200 ]] && break
  kill -0 "$zamo_pid" 2>/dev/null || { echo "http_flood_bench.sh: the program ended:" >&2; cat "$work/run.out" >&2; exit 1; }
  sleep 0.1
done
[[ "$code" == 200 ]] || { echo "http_flood_bench.sh: the requester did not answer" >&2; exit 1; }
log="$(log_file)"
extended="${log%.LOG}_Extended.LOG"

# The quiet program.
for ((i = 0; i < 5; i++)); do good_getlb "$work/quiet.txt"; sleep 0.2; done
quiet_export="$(web_export)"
quiet_rss="$(rss_mb)"
quiet_fds="$(open_fds)"

echo "zamo on the demo ERP: HTTP requester, web interface, a scheduled import every 5 s"
echo "  open files: started with a soft limit of $nofile (hard $hard), runs with $(soft_nofile)"
echo "  quiet:  correct GETLB: $(figures "$work/quiet.txt"); web EXPORT ${quiet_export} s; RSS $quiet_rss MB, $quiet_fds descriptors open"

# flood NAME SECONDS SOURCE_PATTERN DESCRIPTION ARGUMENTS...: runs the crowd client of the tests
# with the arguments while a correct GETLB is asked every second for SECONDS, or until the clients
# have ended, then prints the figures. With NAME "wrong" it times a web EXPORT before it stops the
# clients.
flood() {
  local name="$1" seconds="$2" sources="$3" description="$4"
  shift 4
  local rss_before log_before extended_before lines_before errors_before begin end most pid
  rss_before="$(rss_mb)"
  log_before="$(size_of "$log")"
  extended_before="$(size_of "$extended")"
  lines_before="$(wc -l <"$log")"
  errors_before="$(wc -l <"$work/run.out")"
  local started stopped
  started="$(date +%s.%N)"
  /usr/bin/python3 "$clients_py" "$@" >"$work/$name-clients.json" 2>"$work/$name-clients.err" &
  pid=$!
  background_pids+=("$pid")
  # The program's open descriptors, five times a second.
  (
    while kill -0 "$pid" 2>/dev/null; do
      open_fds
      sleep 0.2
    done
  ) >"$work/$name-fds.txt" &
  local sampler=$!
  background_pids+=("$sampler")
  sleep 1
  begin="$(now_seconds)"
  local measure_start
  measure_start="$(date +%s)"
  end=$((measure_start + seconds))
  # One correct GETLB every second, each on its own, whether or not the one before has ended.
  local asked=0 getlbs=()
  while [[ "$(date +%s)" -lt "$end" ]] && kill -0 "$pid" 2>/dev/null; do
    good_getlb "$work/$name-good-$asked.txt" 10 &
    getlbs+=($!)
    asked=$((asked + 1))
    sleep 1
  done
  wait "${getlbs[@]}" 2>/dev/null || true
  for ((i = 0; i < asked; i++)); do cat "$work/$name-good-$i.txt"; done >"$work/$name-good.txt"
  local finish rss_after log_after extended_after lines_after export_took=""
  finish="$(now_seconds)"
  rss_after="$(rss_mb)"
  log_after="$(size_of "$log")"
  extended_after="$(size_of "$extended")"
  lines_after="$(wc -l <"$log")"
  [[ "$name" == wrong ]] && export_took="$(web_export)"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  stopped="$(date +%s.%N)"
  wait "$sampler" 2>/dev/null || true
  background_pids=()
  most="$(sort -n "$work/$name-fds.txt" | tail -n 1)"

  local new_lines imports import_count gaps too_many callers
  new_lines="$(sed -n "$((lines_before + 1)),${lines_after}p" "$log" | iconv -f WINDOWS-1252 -t UTF-8 | tr -d '\r')"
  imports="$(grep 'Start Beleg-Import' <<<"$new_lines" | log_seconds | awk -v b="$begin" -v e="$finish" '$1 >= b && $1 <= e' || true)"
  import_count="$(grep -c . <<<"$imports" || true)"
  gaps="$(awk 'NR > 1 { printf "%s%d", sep, $1 - last; sep = " " } { last = $1 }' <<<"$imports")"
  # The log, and standard error (where a log line that cannot be written is reported).
  too_many="$(cat <(printf '%s\n' "$new_lines") <(tail -n +"$((errors_before + 1))" "$work/run.out") |
    grep -c -i 'too many open files' || true)"
  # Lines about the callers: their refusals, their connections closed and the summaries; not the
  # good caller's requests.
  callers="$(grep -v ': GET /' <<<"$new_lines" | grep -c -E "\\(127\\.($sources)\\)|more (requests? refused|connections? closed)" || true)"

  local measured=$(( $(date +%s) - measure_start ))
  echo "  $description, measured for $measured s:"
  echo "    callers: $(/usr/bin/python3 -c '
import json, sys
data = json.load(open(sys.argv[1]))
took = float(sys.argv[2])
if "statuses" in data:
    answers = ", ".join("%s x %s" % (n, s) for s, n in sorted(data["statuses"].items(), key=lambda i: -i[1]))
    rate = data["statuses"].get("401", 0) / took
    print("%s in %.0f s" % (answers, took) + (" (%.1f wrong passwords answered 401 a second)" % rate if rate else ""))
elif "answered" in data:
    print("%d connects, %d answered and left open, %d closed by the program without an answer, %d open at the end"
          % (data["connects"], data["answered"], data["closed"] - data["answered"], data["open"]))
else:
    print("%(connects)d connects, %(closed)d closed by the program, %(open)d open at the end" % data)
' "$work/$name-clients.json" "$(awk -v a="$started" -v b="$stopped" 'BEGIN { print b - a }')" 2>/dev/null ||
    echo "no figures ($(head -c 200 "$work/$name-clients.err"))")"
  echo "    correct GETLB every second: $(figures "$work/$name-good.txt")"
  echo "      each, in seconds: $(each_request "$work/$name-good.txt")"
  echo "    scheduled imports started: $import_count (every 5 s: about $(( measured / 5 ))); seconds between them: ${gaps:--}"
  [[ -n "$export_took" ]] && echo "    web EXPORT during the flood: ${export_took} s"
  echo "    open descriptors of the program: at most $most; \"Too many open files\" in the log and on standard error: $too_many"
  echo "    memory (RSS): $rss_before -> $rss_after MB; log $(kb $((log_after - log_before))) ($(grep -c . <<<"$new_lines" || true) lines, $callers of them about the callers), extended log $(kb $((extended_after - extended_before)))"
}

flood idle "$idle_seconds" "$(seq -s '|' 2 $((idle_sources + 1)) | awk -F '|' '{ for (i = 1; i <= NF; i++) printf "%s0\\.%d\\.%d", (i > 1 ? "|" : ""), int($i / 256), $i % 256 }')" \
  "$(thousands "$idle") idle connections from $idle_sources address(es)" \
  churn "$requester_port" 127.0.0.2 "$idle_sources" "$idle" $((idle_seconds + 2))
flood shared "$seconds" '0\.0\.1' "$shared_clients clients sending wrong passwords from the good caller's address" \
  flood "$requester_port" 127.0.0.1 "$shared_clients" $((seconds + 2)) "$bad_request"
flood wrong "$seconds" '1\.0\.2' "$clients clients sending wrong passwords from one address" \
  flood "$requester_port" 127.1.0.2 "$clients" $((seconds + 180)) "$bad_request"
flood bad "$seconds" '2\.0\.2' "$clients clients sending requests without a request line from another address" \
  flood "$requester_port" 127.2.0.2 "$clients" $((seconds + 2)) 'hello server\r\n\r\n'
flood parallel 120 '3\.0\.2' "$parallel callers at once from one address, 5 correct GETLB each" \
  calls "$requester_port" 127.3.0.2 "$parallel" 5 "$good_request"
flood kept "$kept_seconds" '4\.[0-9]+\.[0-9]+' "$(thousands "$kept") connections from $kept_sources address(es) with requests answered at once, left open" \
  churn "$requester_port" 127.4.0.2 "$kept_sources" "$kept" $((kept_seconds + 2)) 'hello server\r\n\r\n'
flood left 120 '5\.0\.2' "a client that leaves the connections of its $left_open correct GETLB open" \
  leave "$requester_port" 127.5.0.2 "$left_open" 0.5 "$good_request"
echo "  load average: $(cut -d ' ' -f 1-3 /proc/loadavg) ($(nproc) cores)"

kill -TERM "$zamo_pid"
wait "$zamo_pid" || true
zamo_pid=""
# Every correct request on the quiet program got the demo's stock of article 100010, variant 2.
! awk '$1 != 200 || $3 != 30 { bad = 1 } END { exit !bad }' "$work/quiet.txt"
