#!/usr/bin/env bash
# The real program on many orders: sets up the demo ERP and the demo configuration in a fresh
# folder (as scripts/demo.sh does), writes generated order files into its pickup folder, runs
# "zamo ZAMO.INI /runonce" once under /usr/bin/time -v, and prints orders per second, the peak
# memory and the load of the machine. The run also does what the demo configuration asks besides
# the import (the customer, order-status and article exports), as run-once mode always does; the
# import's own share is printed from the log's time stamps.
#
#   bench/runonce_bench.sh [--orders N] [--build-dir DIR] [--programs DIR] [--work DIR]
#
#   --orders N       orders to import (default 1000); every second one of a new customer, the
#                    others of the demo customers 10000 and 10001; 5 positions each, 10 orders a file
#   --build-dir DIR  a Release build holding src/zamo and tools/zamo-olserver (default build-bench,
#                    as `make bench` builds it)
#   --programs DIR   take zamo and zamo-olserver from DIR instead
#   --work DIR       the folder to run in, emptied first (default: a temp folder, removed at the end)
#
# Ends with 1 when the run did not import every order.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$source_dir/scripts/demo-erp.sh"
orders=1000
build_dir="$source_dir/build-bench"
programs=""
work=""

while [[ $# -gt 0 ]]; do
  case "$1" in
    --orders) orders="$2"; shift ;;
    --build-dir) build_dir="$(realpath -m "$2")"; shift ;;
    --programs) programs="$(realpath -m "$2")"; shift ;;
    --work) work="$(realpath -m "$2")"; shift ;;
    *) echo "runonce_bench.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[[ "$orders" =~ ^[1-9][0-9]*$ ]] || { echo "runonce_bench.sh: --orders takes a number" >&2; exit 2; }
[[ -n "$programs" ]] || programs="$build_dir"
demo_programs "$programs"
demo_require runonce_bench.sh "$zamo" "$olserver" /usr/bin/time

if [[ -z "$work" ]]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
demo_erp_create "$work" "$olserver" "$source_dir" bench >/dev/null
# No shop answers here: the generated orders are neither delivered nor invoiced, so the status
# sweep has nothing to report.
demo_config_write "$work" "$source_dir" "http://127.0.0.1:9"

# The orders: files of ten orders in the list format, written under a temp name and renamed.
position() {  # article, variant ('' for none), quantity
  printf '<Pos><ArticleNo>%s</ArticleNo>%s<Quantity>%s</Quantity></Pos>' "$1" \
    "${2:+<ArticleVariantID>$2</ArticleVariantID>}" "$3"
}
file=""
for ((n = 1; n <= orders; n++)); do
  if (( (n - 1) % 10 == 0 )); then
    file="$work/pickup/bench-$(printf '%06d' "$n").xml"
    printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<OLOrders><Version1.1/>' >"$file.tmp"
  fi
  if (( n % 2 == 0 )); then
    customer="<DebNo>1000$(( n / 2 % 2 ))</DebNo><Customer><Name1>Bestand</Name1></Customer>"
  else
    customer="<Customer><Title>Frau</Title><Name1>Lena Vögel $n</Name1><Street>Schwarzwaldstraße $n</Street>"
    customer+="<ZIPCode>79102</ZIPCode><City>Freiburg</City><Country>DE</Country>"
    customer+="<EMail>lena.voegel.$n@example.org</EMail></Customer>"
  fi
  {
    printf '<OLWebOrder><TransactionHeader><TransactionID>B%s</TransactionID></TransactionHeader>' "$n"
    printf '<OrderHeader><OrderDate>03.02.2026</OrderDate>%s</OrderHeader><OrderPositions>' "$customer"
    position 100001 '' $(( 1 + n % 12 ))
    position 100002 '' $(( 1 + (n + 1) % 12 ))
    position 100010 2 $(( 1 + (n + 2) % 12 ))
    position 100001 '' $(( 1 + (n + 3) % 12 ))
    position 100002 '' $(( 1 + (n + 4) % 12 ))
    printf '</OrderPositions></OLWebOrder>'
  } >>"$file.tmp"
  if (( n % 10 == 0 || n == orders )); then
    printf '</OLOrders>\r\n' >>"$file.tmp"
    mv "$file.tmp" "$file"
  fi
done

load_before="$(cut -d ' ' -f 1-3 /proc/loadavg)"
set +e
QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$work/time.txt" "$zamo" "$work/ZAMO.INI" /runonce >"$work/run.out" 2>&1
status=$?
set -e
load_after="$(cut -d ' ' -f 1-3 /proc/loadavg)"

seconds="$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$work/time.txt")"
peak_kb="$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")"
imported="$("$olserver" documents OLDemo | grep -c ' | Shop-Bestellung DEMO-B' || true)"
# The import's share: from the first to the last log line of the import run.
log="$(find "$work/logs" -name 'ZAMO_*.LOG' ! -name '*_Extended.LOG' | sort | head -n 1)"
import_seconds="$(iconv -f WINDOWS-1252 -t UTF-8 "$log" | tr -d '\r' | awk '
  function t(line) { split(substr(line, 10, 8), p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
  /Import/ && first == "" { first = t($0) }
  /Zusammenfassung|Verarbeitete/ { last = t($0) }
  END { if (first != "" && last != "") print last - first }')"

echo "zamo /runonce on $orders generated orders (5 positions each, half of new customers), demo configuration"
echo "  exit status $status, documents imported: $imported of $orders"
printf '  whole run %.2f s: %.1f orders/s' "$seconds" "$(awk -v o="$orders" -v s="$seconds" 'BEGIN { print o / s }')"
if [[ -n "$import_seconds" && "$import_seconds" != 0 ]]; then
  printf '; the import (log time stamps, to the second) %s s: %.0f orders/s' "$import_seconds" \
    "$(awk -v o="$orders" -v s="$import_seconds" 'BEGIN { print o / s }')"
fi
printf '\n  peak memory %.1f MB\n' "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')"
echo "  load average before: $load_before, after: $load_after ($(nproc) cores)"
[[ "$imported" == "$orders" ]]
