#!/usr/bin/env bash
# The embedded demo: the whole job as a user sees it. It builds the program, creates the demo ERP
# in a fresh folder, starts a small local shop and writes the demo configuration. Then:
# - the first run drops the sample orders of demo/orders/ into a pickup folder and runs the
#   program once without a display: it imports them, exports the demo customers (CSV and XML),
#   the order states of the documents (XML) and the demo catalogue (CSV, as article XML in two
#   part files, and the article group tree as XML) into export/, packs them into zip/export.zip
#   and copies the files and the archive into the shop's folder upload/ through the upload cache;
# - the second run drops the same files again, to show that nothing is imported twice;
# - then the first order is delivered, invoiced and paid in the ERP (zamo-olserver), and the
#   status sweep of a third run reports that to the shop.
# After the last run it shows every export file with an excerpt, the archive, the upload folder
# and the requests that the shop answered.
#
#   scripts/demo.sh [--no-deps] [--no-build] [--build-dir DIR] [--programs DIR] [--once] [--work DIR]
#
#   --no-deps        do not install packages (scripts/install-deps.sh)
#   --no-build       use the programs already built in the build folder
#   --build-dir DIR  the build folder (default build-demo); the programs are DIR/src/zamo and
#                    DIR/tools/zamo-olserver
#   --programs DIR   use the programs zamo and zamo-olserver in DIR (an installed program, for
#                    example /usr/local/bin); implies --no-build
#   --once           only the first run
#   --work DIR       the demo's folder, emptied first (default DIR/demo-run of the build folder)
#
# Ends with 0 when every run ended with exit status 0 (no error line), the export files are whole
# and arrived in the archive and the upload folder, no order is in the ERP twice and the shop
# received the delivery, the invoice and the payment report; otherwise with 1.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$source_dir/scripts/demo-erp.sh"
install_deps=1
build=1
build_dir="$source_dir/build-demo"
programs=""
once=0
work=""

while [[ $# -gt 0 ]]; do
  case "$1" in
    --no-deps) install_deps=0 ;;
    --no-build) build=0 ;;
    --build-dir) build_dir="$(realpath -m "$2")"; shift ;;
    --programs) programs="$(realpath -m "$2")"; build=0; shift ;;
    --once) once=1 ;;
    --work) work="$(realpath -m "$2")"; shift ;;
    *) echo "demo.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[[ -n "$work" ]] || work="$build_dir/demo-run"

if [[ -n "$programs" ]]; then
  zamo="$programs/zamo"
  olserver="$programs/zamo-olserver"
else
  zamo="$build_dir/src/zamo"
  olserver="$build_dir/tools/zamo-olserver"
fi

heading() { printf '\n=== %s\n' "$*"; }

if [[ $install_deps == 1 ]]; then
  heading "Packages"
  "$source_dir/scripts/install-deps.sh"
fi

if [[ $build == 1 ]]; then
  heading "Build ($build_dir)"
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAMO_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build_dir" --target zamo zamo-olserver -j "${JOBS:-$(nproc)}"
fi
for program in "$zamo" "$olserver"; do
  [[ -x "$program" ]] || { echo "demo.sh: $program is missing; build it first" >&2; exit 1; }
done

heading "Demo ERP in $work"
demo_erp_create "$work" "$olserver" "$source_dir" demo

# The shop: a plain file server on a free port of 127.0.0.1, which answers every status report
# with status.xml and logs each request it answered (the query of the request is only logged).
heading "Shop"
printf '<?xml version="1.0"?>\n<Status>OK</Status>\n' >"$work/shop/status.xml"
/usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/shop" >"$work/shop.log" 2>&1 &
shop_pid=$!
trap 'kill "$shop_pid" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 100); do
  port=$(grep -o 'port [0-9]*' "$work/shop.log" | head -n 1 | cut -d ' ' -f 2 || true)
  [[ -n "$port" ]] && break
  sleep 0.1
done
[[ -n "$port" ]] || { echo "demo.sh: the demo shop did not start" >&2; exit 1; }
echo "  http://127.0.0.1:$port/, its log $work/shop.log"

heading "Configuration $work/ZAMO.INI"
demo_config_write "$work" "$source_dir" "http://127.0.0.1:$port"
grep -v '^OLPassword=' "$work/ZAMO.INI" | sed 's/^/  /'

# The log files (not the extended logs), oldest first.
log_files() { find "$work/logs" -name 'ZAMO_*.LOG' ! -name '*_Extended.LOG' | sort; }
# The lines of the log files (Windows-1252) from line $1 on, as UTF-8.
log_lines() {
  log_files | xargs -r cat | tail -n "+$1" | iconv -f WINDOWS-1252 -t UTF-8 | tr -d '\r'
}
log_count() { log_files | xargs -r cat | wc -l; }

listing() { "$olserver" documents OLDemo; }

# The exit status of each run, and the start of the last one (seconds since 1970).
statuses=()
last_start=0

# Runs the program once and shows what a user wants to see afterwards. With orders set, the
# sample orders are dropped into the pickup folder first.
run_once() {
  local title="$1" orders="$2" before status
  if [[ $orders == orders ]]; then
    heading "$title: the orders in the pickup folder"
    cp "$source_dir"/demo/orders/* "$work/pickup/"
    ls -1 "$work/pickup" | sed 's/^/  /'
  fi
  before=$(( $(log_count) + 1 ))
  heading "$title: zamo $work/ZAMO.INI /runonce"
  last_start=$(date +%s)
  set +e
  QT_QPA_PLATFORM=offscreen "$zamo" "$work/ZAMO.INI" /runonce
  status=$?
  set -e
  statuses+=("$status")
  echo "  exit status $status (0 no error lines, 1 with error lines, 2 did not run)"
  if [[ -s "$work/ZAMO.ERR" ]]; then
    echo "  ZAMO.ERR:"
    iconv -f WINDOWS-1252 -t UTF-8 "$work/ZAMO.ERR" | tr -d '\r' | sed 's/^/    /'
  fi
  heading "$title: what the run did, from its log"
  # The record count of each export ("5 Kundendatensätze", "15 Artikeldatensätze", ...) is logged
  # while the file still has its temporary name "_tmp_<name>"; it is shown under the final name.
  log_lines "$before" |
    grep -aE 'Zusammenfassung| - (Fehler|Warnungen|Anzahl|Verarbeitete|Neue Kunden)|FEHLER:|ERROR:|WARNUNG:|WARNING:|übersprungen|verarbeitet OK|Keine Dateien|neu angelegt|Status aktualisiert|atensätze wurden exportiert|gezippt nach|Dateien kopieren|Datei wird nicht kopiert' |
    sed -E -e "/atensätze wurden exportiert/s|/_tmp_([^/']*)'|/\1'|" -e 's/^/  /' || true
  if [[ $orders == orders ]]; then
    heading "$title: archive $work/archive"
    (cd "$work/archive" && find . -type f | sort | sed 's|^\./|  |')
  fi
  heading "$title: documents in the ERP"
  listing | sed 's/^/  /'
  [[ $status -le 1 ]]
}

# Shows the export files with an excerpt of each, the archive and the upload folder, and checks
# that they are whole and arrived; false when not.
show_exports() {
  heading "The export files in $work/export, the archive and the upload folder"
  /usr/bin/python3 "$source_dir/demo/show_exports.py" "$work/export" "$work/zip/export.zip" "$work/upload" "$last_start"
}

# The requests the shop answered: method, path and query, and the status it answered with.
shop_requests() {
  sed -nE 's/.*"(GET|POST) ([^ ]*) HTTP\/[0-9.]*" ([0-9]+) .*/\1 \2 -> \3/p' "$work/shop.log"
}

# Every run ended with exit status 0.
every_run_clean() {
  local status
  for status in "${statuses[@]}"; do [[ $status == 0 ]] || return 1; done
}

# The last lines: the exit status of each run and what failed; ends the script.
finish() {
  local failed=("$@")
  heading "Result"
  echo "  exit status of each run: ${statuses[*]}"
  every_run_clean || failed+=("a run ended with error lines or did not run")
  if [[ ${#failed[@]} -gt 0 ]]; then
    printf '  FAILED: %s\n' "${failed[@]}"
    exit 1
  fi
  echo "  every run ended without an error line"
  exit 0
}

failed=()
run_once "First run" orders || { echo "demo.sh: the program did not run" >&2; exit 1; }
first_count=$(listing | grep -c ' | Shop-Bestellung ' || true)
if [[ $once == 1 ]]; then
  show_exports || failed+=("the exports are not whole or did not arrive")
  echo
  echo "  documents after the run: $first_count"
  finish ${failed[@]+"${failed[@]}"}
fi
run_once "Second run, the same files again" orders || { echo "demo.sh: the program did not run" >&2; exit 1; }
second_count=$(listing | grep -c ' | Shop-Bestellung ' || true)

heading "Nothing imported twice?"
duplicates=$(listing | grep -o '| Shop-Bestellung [^ |]*' | grep -v ' -$' | sort | uniq -d || true)
echo "  documents after the first run: $first_count, after the second run: $second_count"
if [[ -n "$duplicates" || $first_count != "$second_count" ]]; then
  echo "  an order was imported twice: ${duplicates}"
  failed+=("an order was imported twice")
else
  echo "  nothing was imported twice"
fi

heading "The first order is delivered, invoiced and paid in the ERP"
first_document=$(listing | awk '$1 == "VPW" { print $2; exit }')
"$olserver" deliver OLDemo "$first_document" | sed 's/^/  /'
invoice=$("$olserver" invoice OLDemo "$first_document")
echo "  $invoice"
# "Rechnung 50001/2026 zu 10001/2026 gespeichert und gebucht": its open item is paid.
"$olserver" pay OLDemo "$(awk '{ print $2 }' <<<"$invoice")" | sed 's/^/  /'

run_once "Third run, the status sweep" no-orders || { echo "demo.sh: the program did not run" >&2; exit 1; }

show_exports || failed+=("the exports are not whole or did not arrive")

heading "The requests the shop answered"
shop_requests | sed 's/^/  /'
# The sweep reports each state once: the delivery (status 9 with deliverycomplete), the invoice
# and the payment, each answered with 200.
for report in 'status=9&deliverycomplete=1' 'status=invoiced' 'status=paid'; do
  [[ $(shop_requests | grep -cF "$report") == 1 && $(shop_requests | grep -F "$report") == *' -> 200' ]] ||
    failed+=("the shop did not receive the report $report once")
done
finish ${failed[@]+"${failed[@]}"}
