#!/usr/bin/env bash
# The embedded demo: builds the program, creates the demo ERP in a fresh folder, drops the sample
# orders of demo/orders/ into a pickup folder, runs the program once without a display and shows
# what happened (the run also exports the demo customers as CSV and XML, the order states of the
# documents as XML, and the demo catalogue as CSV, as article XML in two part files and with the
# article group tree as XML, into the export folder);
# then drops the same files again and runs again, to show that nothing is imported
# twice. Last it delivers the first document (a delivery note made with zamo-olserver) and runs
# once more, with a small local shop that takes the status report.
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
# Ends with 0 when the runs ran (whatever their own exit statuses) and no order is in the ERP
# twice; otherwise with 1.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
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
rm -rf "$work"
mkdir -p "$work"/{pickup,orders,archive/ERRORS,logs,export}
# The stand-in ERP and the program find everything in the demo folder: the catalogue
# OLServer.ini, ZAMO.ERR and {ZAMOROOT}.
export ZAMO_ROOT="$work"
export ZAMO_OLSERVER_INI="$work/OLServer.ini"
# A password of this demo folder only.
ZAMO_OL_PASSWORD="demo-$(od -An -N9 -tx1 /dev/urandom | tr -d ' \n')"
export ZAMO_OL_PASSWORD
"$olserver" create-database OLDemo
"$olserver" add-user demo
"$olserver" add-mandant OLDemo 1 "Beispiel Handels GmbH"
"$olserver" load-demo OLDemo "$source_dir/demo/erp/company-demo.sql"
"$olserver" load-system-demo "$source_dir/demo/erp/system-demo.sql"

heading "Configuration $work/ZAMO.INI"
umask 077
sed -e "s|@OLPASSWORD@|$ZAMO_OL_PASSWORD|" -e "s|@PICKUP@|$work/pickup|" \
  "$source_dir/demo/config/ZAMO.INI" >"$work/ZAMO.INI"
umask 022
cp "$source_dir/demo/config/"*.xsl "$source_dir/demo/config/"*.cfg "$work/"
cp -r "$source_dir/demo/images" "$work/bilder"
grep -v '^OLPassword=' "$work/ZAMO.INI" | sed 's/^/  /'

# The log files (not the extended logs), oldest first.
log_files() { find "$work/logs" -name 'ZAMO_*.LOG' ! -name '*_Extended.LOG' | sort; }
# The lines of the log files (Windows-1252) from line $1 on, as UTF-8.
log_lines() {
  log_files | xargs -r cat | tail -n "+$1" | iconv -f WINDOWS-1252 -t UTF-8 | tr -d '\r'
}
log_count() { log_files | xargs -r cat | wc -l; }

listing() { "$olserver" documents OLDemo; }

# Runs the program once and shows what a user wants to see afterwards.
run_once() {
  local title="$1" before status
  heading "$title: the orders in the pickup folder"
  cp "$source_dir"/demo/orders/* "$work/pickup/"
  ls -1 "$work/pickup" | sed 's/^/  /'
  before=$(( $(log_count) + 1 ))
  heading "$title: zamo $work/ZAMO.INI /runonce"
  set +e
  QT_QPA_PLATFORM=offscreen "$zamo" "$work/ZAMO.INI" /runonce
  status=$?
  set -e
  echo "  exit status $status (0 no error lines, 1 with error lines, 2 did not run)"
  if [[ -s "$work/ZAMO.ERR" ]]; then
    echo "  ZAMO.ERR:"
    iconv -f WINDOWS-1252 -t UTF-8 "$work/ZAMO.ERR" | tr -d '\r' | sed 's/^/    /'
  fi
  heading "$title: summary and error lines of the run"
  log_lines "$before" |
    grep -aE 'Zusammenfassung| - (Fehler|Warnungen|Anzahl|Verarbeitete|Neue Kunden)|FEHLER:|übersprungen|verarbeitet OK|Keine Dateien' |
    sed 's/^/  /' || true
  heading "$title: archive $work/archive"
  (cd "$work/archive" && find . -type f | sort | sed 's|^\./|  |')
  heading "$title: customer, order-status and article export $work/export"
  (cd "$work/export" && find . -type f | sort | sed 's|^\./|  |')
  heading "$title: documents in the ERP"
  listing | sed 's/^/  /'
  [[ $status -le 1 ]]
}

run_once "First run" || { echo "demo.sh: the program did not run" >&2; exit 1; }
first_count=$(listing | grep -c ' | shop order ' || true)
if [[ $once == 1 ]]; then
  heading "Result"
  echo "  documents after the run: $first_count"
  exit 0
fi
run_once "Second run, the same files again" || { echo "demo.sh: the program did not run" >&2; exit 1; }
second_count=$(listing | grep -c ' | shop order ' || true)

heading "Result"
duplicates=$(listing | grep -o '| shop order [^ |]*' | grep -v ' -$' | sort | uniq -d || true)
echo "  documents after the first run: $first_count, after the second run: $second_count"
if [[ -n "$duplicates" || $first_count != "$second_count" ]]; then
  echo "  FAILED: an order was imported twice ${duplicates}"
  exit 1
fi
echo "  nothing was imported twice"

heading "Delivery: a delivery note for the first document"
first_document=$(listing | awk '$1 == "VPW" { print $2; exit }')
"$olserver" deliver OLDemo "$first_document" | sed 's/^/  /'

# The shop: a plain file server of this demo folder, which answers the status report with
# status.xml (the query of the request is only logged).
mkdir -p "$work/shop"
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
# The program wrote the file back with CR LF line ends.
sed -i "/^\[SellOrderImport\]\r\?\$/a XMLHTTPStatusChangeDelivered=http://127.0.0.1:$port/status.xml?order=\$ORDERNR\$&status=\$STATUSID\$" \
  "$work/ZAMO.INI"
grep '^XMLHTTPStatusChangeDelivered=' "$work/ZAMO.INI" | sed 's/^/  /'

heading "Delivery: zamo $work/ZAMO.INI /runonce"
before=$(( $(log_count) + 1 ))
set +e
QT_QPA_PLATFORM=offscreen "$zamo" "$work/ZAMO.INI" /runonce
status=$?
set -e
echo "  exit status $status (0 no error lines, 1 with error lines, 2 did not run)"
heading "Delivery: the status report in the log"
log_lines "$before" | grep -aE 'Belegstatus|geliefert|Geliefert' | sed 's/^/  /' || true
heading "Delivery: what the shop received"
grep -aoE '"GET [^"]*"' "$work/shop.log" | sed 's/^/  /' || true
heading "Delivery: documents in the ERP"
listing | sed 's/^/  /'
[[ $status -le 1 ]] || { echo "demo.sh: the program did not run" >&2; exit 1; }
