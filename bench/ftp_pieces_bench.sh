#!/usr/bin/env bash
# The order intake against a shop's uploader that writes each order file under its final name
# while the program runs: sets up the demo ERP and the demo configuration in a fresh folder (as
# scripts/demo.sh does), starts the project's FTP test peer (or, with --pickup, uses the demo's
# pickup folder, or with --order-folder no intake at all), and while a writer puts order files
# there, one after another, runs "zamo ZAMO.INI /runonce" back to back until the writer has
# finished and no order file is left (or a few runs after that). The writer writes each file in
# four pieces with a pause between them, or with --fill-in-place it reserves the file's space
# first. Prints the orders written, the documents made, the files in the archive's ERRORS folder,
# the files left, the sources the program took before their last piece and the runs made.
#
#   bench/ftp_pieces_bench.sh [--orders N] [--pause S | --fill-in-place]
#                             [--listing KIND | --pickup | --order-folder] [--clock-offset S]
#                             [--time-step S] [--build-dir DIR] [--programs DIR] [--work DIR]
#
#   --orders N        order files to write, one order each (default 40)
#   --pause S         seconds between two pieces of a file (default 0.3)
#   --fill-in-place   the writer writes each file at its final size in blanks, 0.05 s into a
#                     second of its clock, then the content over the blanks, the first half at
#                     0.5 s and the rest at 2.4 s: a look right after the blanks shares its second
#                     with the first half, and finds the same size
#   --listing KIND    what the server answers: "mlsd" (machine listings), "list" (LIST only, with
#                     MDTM and SIZE), "list-only" (LIST only, neither MDTM nor SIZE; the default)
#   --pickup          no FTP server: the writer writes into the pickup folder, which the demo
#                     configuration copies from (FTPAddress=COPY)
#   --order-folder    no intake (FTPAddress empty): the writer writes into the order folder itself
#   --clock-offset S  seconds the clock of the files' side runs ahead of the program's (negative:
#                     behind; default 0): the FTP server reports every time moved so (the peer's
#                     --time-offset), or, with --pickup or --order-folder, the writer gives the
#                     file that time after each piece, as a mounted share with a wrong clock does
#   --time-step S     with --pickup or --order-folder, the writer gives the file its time in steps
#                     of S seconds after each piece (2: a FAT-formatted share; default: exact)
#   --build-dir DIR   a build holding src/zamo and tools/zamo-olserver (default build-bench)
#   --programs DIR    take zamo and zamo-olserver from DIR instead
#   --work DIR        the folder to run in, emptied first (default: a temp folder, removed at the end)
#
# Ends with 1 unless every order became exactly one document, nothing went to ERRORS, no order
# file is left and no source was taken before its last piece.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$source_dir/scripts/demo-erp.sh"
orders=40
pause=0.3
listing=list-only
pickup=0
order_folder=0
fill_in_place=0
clock_offset=0
time_step=0
build_dir="$source_dir/build-bench"
programs=""
work=""

while [[ $# -gt 0 ]]; do
  case "$1" in
    --orders) orders="$2"; shift ;;
    --pause) pause="$2"; shift ;;
    --listing) listing="$2"; shift ;;
    --pickup) pickup=1 ;;
    --order-folder) order_folder=1 ;;
    --fill-in-place) fill_in_place=1 ;;
    --clock-offset) clock_offset="$2"; shift ;;
    --time-step) time_step="$2"; shift ;;
    --build-dir) build_dir="$(realpath -m "$2")"; shift ;;
    --programs) programs="$(realpath -m "$2")"; shift ;;
    --work) work="$(realpath -m "$2")"; shift ;;
    *) echo "ftp_pieces_bench.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[[ "$orders" =~ ^[1-9][0-9]*$ ]] || { echo "ftp_pieces_bench.sh: --orders takes a number" >&2; exit 2; }
[[ "$pause" =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "ftp_pieces_bench.sh: --pause takes seconds" >&2; exit 2; }
[[ "$clock_offset" =~ ^-?[0-9]+(\.[0-9]+)?$ ]] || { echo "ftp_pieces_bench.sh: --clock-offset takes seconds" >&2; exit 2; }
[[ "$time_step" =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "ftp_pieces_bench.sh: --time-step takes seconds" >&2; exit 2; }
(( pickup + order_folder < 2 )) || { echo "ftp_pieces_bench.sh: --pickup or --order-folder, not both" >&2; exit 2; }
case "$listing" in
  mlsd) peer_switches=() ;;
  list) peer_switches=(--no-mlsd) ;;
  list-only) peer_switches=(--no-mlsd --no-mdtm-size) ;;
  *) echo "ftp_pieces_bench.sh: --listing takes mlsd, list or list-only" >&2; exit 2 ;;
esac
[[ -n "$programs" ]] || programs="$build_dir"
demo_programs "$programs"
python=/usr/bin/python3  # Debian's own, which has pyftpdlib
demo_require ftp_pieces_bench.sh "$zamo" "$olserver" "$python"

peer_pid=""
writer_pid=""
cleanup() {
  [[ -z "$writer_pid" ]] || kill "$writer_pid" 2>/dev/null || true
  [[ -z "$peer_pid" ]] || kill "$peer_pid" 2>/dev/null || true
  [[ -z "$remove_work" ]] || rm -rf "$work"
}
remove_work=""
if [[ -z "$work" ]]; then
  work="$(mktemp -d)"
  remove_work=1
fi
trap cleanup EXIT
demo_erp_create "$work" "$olserver" "$source_dir" bench >/dev/null
demo_config_write "$work" "$source_dir" "http://127.0.0.1:9"
mkdir -p "$work/ftp/orders"

grep -q "^FTPAddress=COPY$" "$work/ZAMO.INI" || { echo "ftp_pieces_bench.sh: ZAMO.INI has no FTPAddress=COPY" >&2; exit 1; }
writer_times=""
if (( pickup )); then
  # The demo configuration copies from its pickup folder (FTPAddress=COPY) with the mask *.*.
  source_folder="$work/pickup"
  mkdir -p "$source_folder"
  writer_times=1
  where="pickup folder"
elif (( order_folder )); then
  # No intake: the import reads the order folder, where the writer writes.
  sed -i -e "s|^FTPAddress=COPY$|FTPAddress=|" "$work/ZAMO.INI"
  source_folder="$work/orders"
  writer_times=1
  where="order folder, no intake"
else
  # The FTP peer, on a port it picks and prints first.
  ftp_password="bench-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"
  "$python" "$source_dir/tests/support/peers/ftp_server.py" --record "$work/ftp-commands.jsonl" --root "$work/ftp" \
    --user shop "$ftp_password" elradfmwMT "${peer_switches[@]}" --time-offset "$clock_offset" \
    >"$work/ftp-port.txt" 2>"$work/ftp-peer.err" &
  peer_pid=$!
  for _ in $(seq 100); do
    [[ -s "$work/ftp-port.txt" ]] && break
    sleep 0.1
  done
  port="$(head -n 1 "$work/ftp-port.txt")"
  [[ "$port" =~ ^[0-9]+$ ]] || { echo "ftp_pieces_bench.sh: the FTP peer did not start" >&2; cat "$work/ftp-peer.err" >&2; exit 1; }

  # The order download from the peer into the order folder, in place of the demo's local copy.
  sed -i -e "s|^FTPAddress=COPY$|FTPAddress=127.0.0.1:$port\nFTPUser=shop\nFTPPassword=$ftp_password\nFTPRemoteDir=/orders|" \
    -e "s|^FTPDir=.*|FTPDir=$work/orders|" -e "s|^FTPFilemask=.*|FTPFilemask=*.xml|" "$work/ZAMO.INI"
  grep -q "^FTPAddress=127.0.0.1:$port" "$work/ZAMO.INI" || { echo "ftp_pieces_bench.sh: ZAMO.INI has no FTPAddress=COPY" >&2; exit 1; }
  source_folder="$work/ftp/orders"
  where="FTP server ($listing)"
fi
# The FTP server tells times of its own (moved by the peer's --time-offset).
writer_offset=""
writer_step=""
if [[ -n "$writer_times" ]]; then
  writer_offset="$clock_offset"
  writer_step="$time_step"
fi

# The writer: each order file under its final name, in four pieces with a pause after each piece
# but the last, or (fill-in-place) in blanks and then in two halves over them; the next file
# follows at once. With a clock offset or a time step of its own (the pickup or the order folder)
# it gives the file the time of its clock after each write. Before each further write it looks
# whether the program took the file meanwhile (the folder no longer has it under its name) and
# writes the names of such files to taken-early.txt at its end.
"$python" - "$source_folder" "$orders" "$pause" "$fill_in_place" "$writer_offset" "$writer_step" \
  "$work/taken-early.txt" <<'EOF' &
import os, sys, time
folder, orders, pause, in_place = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4] == "1"
offset, step, report = float(sys.argv[5] or 0), float(sys.argv[6] or 0), sys.argv[7]
taken_early = []

def sleep_until(moment):
    time.sleep(max(0.0, moment - time.time()))

def stamp(out):
    """The file's time as the writer's clock tells it: moved by the offset, in its steps."""
    if not offset and not step:
        return
    moment = time.time() + offset
    if step:
        moment -= moment % step
    os.utime(out.fileno(), (moment, moment))

for n in range(1, orders + 1):
    order = (
        '<?xml version="1.0" encoding="UTF-8"?>\r\n<OLWebOrder><Version1.0/>'
        '<TransactionHeader><TransactionID>P%d</TransactionID></TransactionHeader>'
        '<OrderHeader><OrderDate>03.02.2026</OrderDate><DebNo>10000</DebNo>'
        '<Customer><Name1>Bestand</Name1></Customer></OrderHeader>'
        '<OrderPositions><Pos><ArticleNo>100001</ArticleNo><Quantity>%d</Quantity></Pos>'
        '<Pos><ArticleNo>100002</ArticleNo><Quantity>1</Quantity></Pos></OrderPositions>'
        '</OLWebOrder>\r\n' % (n, 1 + n % 7)).encode("utf-8")
    name = "order-%04d.xml" % n
    path = os.path.join(folder, name)
    if in_place:
        half = len(order) // 2
        second = int(time.time()) + 1
        # (when, where, bytes): the blanks at the file's full size, then the content over them.
        writes = [(second + 0.05, 0, b" " * len(order)), (second + 0.5, 0, order[:half]), (second + 2.4, half, order[half:])]
    else:
        quarter = len(order) // 4
        begun = time.time()
        writes = [(begun + i * pause, i * quarter, order[i * quarter:(i + 1) * quarter if i < 3 else len(order)])
                  for i in range(4)]
    sleep_until(writes[0][0])
    with open(path, "wb") as out:
        for i, (when, where, piece) in enumerate(writes):
            sleep_until(when)
            # Gone from the folder (copied and deleted, fetched, or moved to the archive): the
            # program took the file before this piece.
            if i > 0 and (not os.path.exists(path) or os.fstat(out.fileno()).st_nlink == 0):
                if name not in taken_early:
                    taken_early.append(name)
            out.seek(where)
            out.write(piece)
            out.flush()
            if os.path.exists(path):
                stamp(out)
with open(report, "w") as out:
    out.write("".join(name + "\n" for name in taken_early))
EOF
writer_pid=$!

source_files() { find "$source_folder" -maxdepth 1 -type f -name '*.xml' | wc -l; }
runs=0
runs_after_writer=0
start="$(date +%s.%N)"
while :; do
  writer_done=0
  kill -0 "$writer_pid" 2>/dev/null || writer_done=1
  if (( writer_done )); then
    # The writer has finished: two seconds on, a run finds every file unchanged at its second look.
    (( runs_after_writer == 0 )) && sleep 2
    if [[ "$(source_files)" == 0 ]] || (( runs_after_writer >= 3 )); then break; fi
    runs_after_writer=$((runs_after_writer + 1))
  fi
  QT_QPA_PLATFORM=offscreen "$zamo" "$work/ZAMO.INI" /runonce >>"$work/runs.out" 2>&1 || true
  runs=$((runs + 1))
done
wait "$writer_pid" || true
writer_pid=""
seconds="$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')"

documents="$("$olserver" documents OLDemo | grep -c ' | Shop-Bestellung DEMO-P' || true)"
distinct="$("$olserver" documents OLDemo | { grep -o 'Shop-Bestellung DEMO-P[0-9]*' || true; } | sort -u | wc -l)"
errors="$(find "$work/archive/ERRORS" -type f | wc -l)"
left="$(source_files)"
left_lines="$(find "$work/logs" -name 'ZAMO_*.LOG' ! -name '*_Extended.LOG' -exec cat {} + | iconv -f WINDOWS-1252 -t UTF-8 |
  grep -cE 'wird erst beim nächsten Lauf (abgeholt|verarbeitet) \(wird evtl' || true)"
taken_early="$(wc -l <"$work/taken-early.txt")"

offset_text=""
case "$clock_offset" in
  0 | 0.0) ;;
  -*) offset_text=", its clock ${clock_offset#-} s behind the program's" ;;
  *) offset_text=", its clock ${clock_offset} s ahead of the program's" ;;
esac
step_text=""
[[ -z "$writer_step" || "$writer_step" == 0 ]] || step_text=", times in steps of ${writer_step} s"
if (( fill_in_place )); then
  writing="writer filling each file in place (blanks, then halves 0.45 s and 1.9 s later)"
else
  writing="writer in four pieces ${pause} s apart"
fi
echo "Order intake, $writing, from the $where$offset_text$step_text"
echo "  orders written: $orders, documents made: $documents (distinct orders: $distinct)"
echo "  files in ERRORS: $errors, order files left: $left, sources taken before their last piece: $taken_early"
echo "  runs: $runs in ${seconds} s; lines naming a file left for the next run: $left_lines"
[[ "$documents" == "$orders" && "$distinct" == "$orders" && "$errors" == 0 && "$left" == 0 && "$taken_early" == 0 ]]
