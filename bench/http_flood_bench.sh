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
# Then it starts the program again under a hard limit of 300 open files (its web interface keeps
# 16 connections) with a LOG page of about 270 KB (--page-kb N), and lets three rounds of 20 s,
# 15 s apart, come to its web interface: 48 connections from 24 addresses (127.6.0.2 and up) whose
# requests are answered at once, each left open as long as the program waits for its client to
# close and then opened again, beside 4 clients that read the LOG page slowly (4 KB every 50 ms,
# with a receive buffer of 4 KB) and send a second request head on the connection half a second
# after the first, and a caller from 127.6.1.2 that gives up on its request when no answer came
# within 50 ms and asks again at once. It prints per round the connections on the web interface's port
# that the program holds, 8 and 16 s into the round and after it, beside the connections it
# keeps, how many LOG pages arrived whole and how many requests the caller gave up on.
# Then two rounds of 40 s of clients that ask for the LOG page with a receive buffer of 4 KB and
# read nothing of it, each connecting again as soon as the program closes its connection: 64 from
# 64 addresses (127.7.0.2 and up), then 64 from one address (127.8.0.2); beside them a browser
# (127.6.2.2) asks for the SUPPORT page about every half second, giving up after 3 s, and a reader
# (127.6.3.2) reads LOG pages one after another at about 80 KB/s with the system's default
# receive buffer. It prints per round how many of the browser's pages were answered and how long
# they took, what the reader got (the pages that came whole, the bytes at which any was cut) and
# what the clients got.
#
#   bench/http_flood_bench.sh [--seconds N] [--idle-seconds N] [--clients N] [--shared-clients N]
#                             [--idle N] [--idle-addresses N] [--parallel N] [--kept N]
#                             [--kept-addresses N] [--kept-seconds N] [--left-open N] [--nofile N]
#                             [--rounds N] [--round-seconds N] [--round-pause N] [--round-nofile N]
#                             [--unread N] [--unread-one N] [--unread-seconds N] [--page-kb N]
#                             [--rounds-only] [--build-dir DIR] [--programs DIR] [--work DIR]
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
#   --rounds N          rounds against the web interface (default 3; 0: none)
#   --round-seconds N   how long a round lasts (default 20)
#   --round-pause N     the seconds between two rounds (default 15)
#   --round-nofile N    the hard limit of open files for the rounds (default 300: 16 connections)
#   --unread N          clients that read nothing, from as many addresses (default 64)
#   --unread-one N      clients that read nothing, from one address (default 64)
#   --unread-seconds N  how long each round of clients that read nothing lasts (default 40; 0: none)
#   --page-kb N         the size of the LOG page in the rounds, in KB (default 270): how long the
#                       program takes to answer the clients that read nothing, and so how long a
#                       browser waits behind them, grows with it
#   --rounds-only       only the rounds against the web interface, not the floods of the requester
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
rounds=3
round_seconds=20
round_pause=15
round_nofile=300
unread=64
unread_one=64
unread_seconds=40
page_kb=270
rounds_only=0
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
    --rounds) rounds="$2"; shift ;;
    --round-seconds) round_seconds="$2"; shift ;;
    --round-pause) round_pause="$2"; shift ;;
    --round-nofile) round_nofile="$2"; shift ;;
    --unread) unread="$2"; shift ;;
    --unread-one) unread_one="$2"; shift ;;
    --unread-seconds) unread_seconds="$2"; shift ;;
    --page-kb) page_kb="$2"; shift ;;
    --rounds-only) rounds_only=1 ;;
    --build-dir) build_dir="$(realpath -m "$2")"; shift ;;
    --programs) programs="$(realpath -m "$2")"; shift ;;
    --work) work="$(realpath -m "$2")"; shift ;;
    *) echo "http_flood_bench.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
for number in "$seconds" "$idle_seconds" "$clients" "$shared_clients" "$idle" "$idle_sources" "$parallel" "$kept" \
  "$kept_sources" "$kept_seconds" "$left_open" "$round_seconds" "$round_nofile" "$unread" "$unread_one" "$page_kb"; do
  [[ "$number" =~ ^[1-9][0-9]*$ ]] || { echo "http_flood_bench.sh: every option but --nofile, --rounds, --round-pause, --unread-seconds and the folders takes a number from 1" >&2; exit 2; }
done
[[ "$rounds" =~ ^[0-9]+$ && "$round_pause" =~ ^[0-9]+$ && "$unread_seconds" =~ ^[0-9]+$ ]] || { echo "http_flood_bench.sh: --rounds, --round-pause and --unread-seconds take a number" >&2; exit 2; }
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
kb() { awk -v b="$1" 'BEGIN { printf "%+.0f KB", b / 1024 }'; }
thousands() { awk -v n="$1" 'BEGIN { s = sprintf("%d", n); while (s ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", s); print s }'; }

# start_program OUT [LIMITS]: starts the program (with LIMITS, prlimit's "--nofile=SOFT:HARD")
# with its output in OUT, waits until its requester answers and sets zamo_pid, log and extended.
start_program() {
  local out="$1"
  local start=("$zamo" "$work/ZAMO.INI")
  [[ $# -gt 1 ]] && start=(/usr/bin/prlimit "$2" "${start[@]}")
  QT_QPA_PLATFORM=offscreen "${start[@]}" >"$out" 2>&1 &
  zamo_pid=$!
  demo_await_answer http_flood_bench.sh "$good_url" "$out"
  # A program started again in the same minute writes on in the same log.
  log="$(find "$work/logs" -name 'ZAMO_*.LOG' ! -name '*_Extended.LOG' -printf '%T@ %p\n' | sort -n | tail -n 1 | cut -d ' ' -f 2-)"
  extended="${log%.LOG}_Extended.LOG"
}

stop_program() {
  kill -TERM "$zamo_pid"
  wait "$zamo_pid" || true
  zamo_pid=""
}

# The connections on the port (its side of them) that descriptors of the program hold.
connections_held() {
  local inodes
  inodes="$(find "/proc/$zamo_pid/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n')"
  awk -v port="$(printf '%04X' "$1")" -v inodes="$inodes" '
    BEGIN { n = split(inodes, list, "\n"); for (i = 1; i <= n; i++) own[list[i]] = 1 }
    FNR > 1 { split($2, local, ":"); if (local[2] == port && $4 != "0A" && ($10 in own)) held++ }
    END { print held + 0 }' /proc/net/tcp /proc/net/tcp6
}

# The connections the web interface keeps under the program's soft limit of open files: an
# eighth beyond 256, at least 16, at most 256.
web_places() {
  awk '/^Max open files/ { n = $4 == "unlimited" ? 256 : int(($4 - 256) / 8); print (n < 16 ? 16 : (n > 256 ? 256 : n)) }' \
    "/proc/$zamo_pid/limits"
}

# log_readers PORT CLIENTS SECONDS: CLIENTS clients that read the web interface's LOG page slowly,
# one page after the other for SECONDS (the pages under way still end), each sending a second
# request head half a second after the first; prints how many pages arrived whole, how many cut
# (and at how many bytes) and how many got no reply.
log_readers() {
  /usr/bin/python3 - "$@" <<'PY'
import json, socket, sys, threading, time
port, clients, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
head = b"GET /?function=LOG HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
second = b"GET /?function=SUPPORT HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
end = time.monotonic() + seconds
lock = threading.Lock()
pages = {"whole": 0, "cut": [], "none": 0}

def reader():
    while time.monotonic() < end:
        received, reset = b"", False
        try:
            with socket.socket() as sock:
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                sock.settimeout(30)
                sock.connect(("127.0.0.1", port))
                sock.sendall(head)
                second_due = time.monotonic() + 0.5
                while True:
                    if second_due is not None and time.monotonic() >= second_due:
                        sock.sendall(second)
                        second_due = None
                    chunk = sock.recv(4096)
                    if not chunk:
                        break
                    received += chunk
                    time.sleep(0.05)
        except OSError:
            reset = True
        with lock:
            if not received:
                pages["none"] += 1
            elif received.endswith(b"</body></html>") and not reset:
                pages["whole"] += 1
            else:
                pages["cut"].append(len(received))

threads = [threading.Thread(target=reader, daemon=True) for _ in range(clients)]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
print(json.dumps(pages), flush=True)
PY
}

# steady_reader PORT SECONDS: a client on 127.6.3.2 with the system's default receive buffer that
# reads LOG pages one after another at about 80 KB/s for SECONDS (the page under way still ends);
# prints how many came whole and the bytes at which any was cut.
steady_reader() {
  /usr/bin/python3 - "$@" <<'PY'
import json, socket, sys, time
port, seconds = int(sys.argv[1]), float(sys.argv[2])
head = b"GET /?function=LOG HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
end = time.monotonic() + seconds
pages = {"whole": 0, "cut": []}
while time.monotonic() < end:
    received, reset = b"", False
    try:
        with socket.socket() as sock:
            sock.bind(("127.6.3.2", 0))
            sock.settimeout(30)
            sock.connect(("127.0.0.1", port))
            sock.sendall(head)
            began = time.monotonic()
            while True:
                due = began + len(received) / (80 * 1024)
                if due > time.monotonic():
                    time.sleep(due - time.monotonic())
                chunk = sock.recv(4096)
                if not chunk:
                    break
                received += chunk
    except OSError:
        reset = True
    if received.endswith(b"</body></html>") and not reset:
        pages["whole"] += 1
    else:
        pages["cut"].append(len(received))
print(json.dumps(pages), flush=True)
PY
}

# unread_round NAME FIRST_SOURCE SOURCES CLIENTS: clients that ask for the LOG page and read
# nothing of it, connecting again at once when closed, beside a browser asking for the SUPPORT
# page every half second and a steady reader of the LOG page, for unread_seconds; prints what each
# got.
unread_round() {
  local name="$1" first="$2" sources="$3" clients="$4" readers_pid browser_pid reader_pid held
  /usr/bin/python3 "$clients_py" unread "$web_port" "$first" "$sources" "$clients" $((unread_seconds + 2)) \
    'GET /?function=LOG HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' >"$work/$name-unread.json" 2>"$work/$name-unread.err" &
  readers_pid=$!
  background_pids=("$readers_pid")
  # The clients have taken every place before the browser comes.
  sleep 2
  /usr/bin/python3 "$clients_py" pages "$web_port" 127.6.2.2 "$unread_seconds" 0.5 3 \
    'GET /?function=SUPPORT HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' >"$work/$name-browser.json" 2>"$work/$name-browser.err" &
  browser_pid=$!
  steady_reader "$web_port" "$unread_seconds" >"$work/$name-reader.json" 2>"$work/$name-reader.err" &
  reader_pid=$!
  background_pids+=("$browser_pid" "$reader_pid")
  sleep $((unread_seconds / 2))
  held="$(connections_held "$web_port")"
  wait "$browser_pid" "$reader_pid" 2>/dev/null || true
  kill -TERM "$readers_pid" 2>/dev/null || true
  wait "$readers_pid" 2>/dev/null || true
  background_pids=()
  echo "    round of $clients clients from $sources address(es), $unread_seconds s: the program holds $held connections on the port halfway"
  echo "      $(/usr/bin/python3 -c '
import json, sys
browser = json.load(open(sys.argv[1]))
readers = json.load(open(sys.argv[2]))
reader = json.load(open(sys.argv[3]))
statuses = browser["statuses"]
took = sorted(browser["seconds"])
asked = sum(statuses.values())
answered = statuses.get("200", 0)
times = ", median %.2f s, longest %.2f s" % (took[(len(took) - 1) // 2], took[-1]) if took else ""
others = ", ".join("%d %s" % (n, s) for s, n in sorted(statuses.items()) if s != "200")
cut = ", ".join(str(n) for n in reader["cut"])
print("browser: %d of %d SUPPORT pages answered%s%s; reader at 80 KB/s: %d LOG pages whole of %d%s; the clients: %d connects, %d closed by the program" % (
    answered, asked, times, " (" + others + ")" if others else "", reader["whole"], reader["whole"] + len(reader["cut"]),
    " (cut at %s bytes)" % cut if cut else "", readers["connects"], readers["closed"]))
' "$work/$name-browser.json" "$work/$name-unread.json" "$work/$name-reader.json" 2>/dev/null ||
    echo "no figures ($(head -c 200 "$work/$name-browser.err" "$work/$name-unread.err" "$work/$name-reader.err"))")"
}

# web_rounds: the program started again with few connections for its web interface, under the
# rounds of a crowd and slow LOG readers, then of clients that read nothing (above); ends the
# program.
web_rounds() {
  local places log_url page_bytes lines web_request round crowd_pid readers_pid caller_pid at_8 at_16 after
  [[ "$hard" == unlimited || "$round_nofile" -le "$hard" ]] || round_nofile="$hard"
  start_program "$work/rounds.out" "--nofile=$round_nofile:$round_nofile"
  # A LOG page of about page_kb KB (270: far more than the buffers of a slow client's connection
  # hold), of lines of about 92 bytes on the page.
  log_url="http://127.0.0.1:$web_port/?function=LOG"
  page_bytes="$(curl -s -m 60 "$log_url" | wc -c)"
  lines=$(( (page_kb * 1024 - page_bytes) / 92 ))
  awk -v stamp="$(date +'%d.%m.%y %H:%M:%S')" -v lines="$lines" 'BEGIN {
    for (i = 1; i <= lines; i++) printf "%s - http_flood_bench.sh: a line of the log that the LOG page shows, %04d\r\n", stamp, i }' >>"$log"
  places="$(web_places)"
  page_kb="$(curl -s -m 60 "$log_url" | wc -c | awk '{ printf "%.0f", $1 / 1024 }')"
  web_request='GET /?function=SUPPORT HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n'
  echo "  web interface, the program started again with a limit of $round_nofile open files (runs with $(soft_nofile)): it keeps $places connections"
  [[ "$rounds" -gt 0 ]] &&
    echo "    $rounds rounds of $round_seconds s, $round_pause s apart: 48 connections from 24 addresses answered and left open, opened again; 4 clients reading the LOG page ($page_kb KB) slowly; a caller that gives up after 50 ms"
  for ((round = 1; round <= rounds; round++)); do
    [[ "$round" -gt 1 ]] && sleep "$round_pause"
    /usr/bin/python3 "$clients_py" churn "$web_port" 127.6.0.2 24 48 "$round_seconds" "$web_request" \
      >"$work/round-$round-crowd.json" 2>"$work/round-$round-crowd.err" &
    crowd_pid=$!
    log_readers "$web_port" 4 "$round_seconds" >"$work/round-$round-pages.json" 2>"$work/round-$round-pages.err" &
    readers_pid=$!
    /usr/bin/python3 "$clients_py" hangup "$web_port" 127.6.1.2 "$round_seconds" "$web_request" \
      >"$work/round-$round-caller.json" 2>"$work/round-$round-caller.err" &
    caller_pid=$!
    background_pids=("$crowd_pid" "$readers_pid" "$caller_pid")
    sleep 8
    at_8="$(connections_held "$web_port")"
    sleep 8
    at_16="$(connections_held "$web_port")"
    wait "$crowd_pid" "$readers_pid" "$caller_pid" 2>/dev/null || true
    background_pids=()
    sleep 1
    after="$(connections_held "$web_port")"
    echo "    round $round: connections the program holds on the web interface's port: $at_8 at 8 s, $at_16 at 16 s, $after after the round (it keeps $places)"
    echo "      $(/usr/bin/python3 -c '
import json, sys
crowd = json.load(open(sys.argv[1]))
pages = json.load(open(sys.argv[2]))
caller = json.load(open(sys.argv[3]))
cut = ", ".join(str(n) for n in sorted(pages["cut"]))
print("LOG pages whole: %d of %d%s; crowd: %d connects, %d answered; caller: gave up on %d of %d requests" % (
    pages["whole"], pages["whole"] + len(pages["cut"]) + pages["none"],
    " (cut at %s bytes)" % cut if cut else "", crowd["connects"], crowd.get("answered", 0),
    caller["statuses"].get("quiet", 0), caller["sent"]))
' "$work/round-$round-crowd.json" "$work/round-$round-pages.json" "$work/round-$round-caller.json" 2>/dev/null ||
      echo "no figures ($(head -c 200 "$work/round-$round-crowd.err" "$work/round-$round-pages.err" "$work/round-$round-caller.err"))")"
  done
  if [[ "$unread_seconds" -gt 0 ]]; then
    [[ "$rounds" -gt 0 ]] && sleep "$round_pause"
    echo "    clients that ask for the LOG page ($page_kb KB) and read nothing, beside a browser asking for the SUPPORT page every half second (given up after 3 s) and a reader of the LOG page at 80 KB/s:"
    unread_round spread 127.7.0.2 "$unread" "$unread"
    sleep "$round_pause"
    unread_round one 127.8.0.2 1 "$unread_one"
  fi
  echo "  load average: $(cut -d ' ' -f 1-3 /proc/loadavg) ($(nproc) cores)"
  stop_program
}


echo "zamo on the demo ERP: HTTP requester, web interface, a scheduled import every 5 s"
hard="$(ulimit -Hn)"
if [[ "$rounds_only" == 1 ]]; then
  web_rounds
  exit 0
fi
if [[ "$nofile" -gt 0 ]]; then
  [[ "$hard" == unlimited || "$nofile" -le "$hard" ]] || nofile="$hard"
  start_program "$work/run.out" "--nofile=$nofile:$hard"
else
  nofile="$(ulimit -Sn)"
  start_program "$work/run.out"
fi

# The quiet program.
for ((i = 0; i < 5; i++)); do good_getlb "$work/quiet.txt"; sleep 0.2; done
quiet_export="$(web_export)"
quiet_rss="$(rss_mb)"
quiet_fds="$(open_fds)"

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
stop_program

[[ "$rounds" -eq 0 && "$unread_seconds" -eq 0 ]] || web_rounds
# Every correct request on the quiet program got the demo's stock of article 100010, variant 2.
! awk '$1 != 200 || $3 != 30 { bad = 1 } END { exit !bad }' "$work/quiet.txt"
