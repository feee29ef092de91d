# The demo folder, shared by scripts/demo.sh and the scripts in bench/ (sourced, not run): the
# stand-in ERP with the demo company, and the program's demo configuration.

# demo_programs DIR
# Sets zamo and olserver to the programs in DIR: an installed bin folder, or a build folder.
demo_programs() {
  zamo="$1/zamo"
  olserver="$1/zamo-olserver"
  [[ -x "$zamo" ]] || zamo="$1/src/zamo"
  [[ -x "$olserver" ]] || olserver="$1/tools/zamo-olserver"
}

# demo_require NAME PROGRAM...
# Ends the script NAME with status 1, saying which, when a program is not there to run.
demo_require() {
  local name="$1" program
  shift
  for program in "$@"; do
    [[ -x "$program" ]] || { echo "$name: $program is missing" >&2; exit 1; }
  done
}

# demo_erp_create WORK OLSERVER SOURCE_DIR PASSWORD_PREFIX
# Empties WORK, makes its folders and the demo ERP in it, and exports what the stand-in ERP and
# the program look for: ZAMO_ROOT, ZAMO_OLSERVER_INI and a password of this folder only
# (ZAMO_OL_PASSWORD). The stand-in's own lines go to standard output.
demo_erp_create() {
  local work="$1" olserver="$2" source_dir="$3" prefix="$4"
  rm -rf "$work"
  mkdir -p "$work"/{pickup,orders,archive/ERRORS,logs,export,zip,upload,shop}
  export ZAMO_ROOT="$work"
  export ZAMO_OLSERVER_INI="$work/OLServer.ini"
  ZAMO_OL_PASSWORD="$prefix-$(od -An -N9 -tx1 /dev/urandom | tr -d ' \n')"
  export ZAMO_OL_PASSWORD
  "$olserver" create-database OLDemo
  "$olserver" add-user demo
  "$olserver" add-mandant OLDemo 1 "Beispiel Handels GmbH"
  "$olserver" load-demo OLDemo "$source_dir/demo/erp/company-demo.sql"
  "$olserver" load-system-demo "$source_dir/demo/erp/system-demo.sql"
}

# demo_config_write WORK SOURCE_DIR SHOP_ROOT
# Writes WORK/ZAMO.INI from the demo configuration (readable by its owner only: it holds the
# password) with its data configuration files, stylesheets and pictures beside it.
demo_config_write() {
  local work="$1" source_dir="$2" shop_root="$3"
  (
    umask 077
    sed -e "s|@OLPASSWORD@|$ZAMO_OL_PASSWORD|" -e "s|@PICKUP@|$work/pickup|" -e "s|@SHOPROOT@|$shop_root|" \
      "$source_dir/demo/config/ZAMO.INI" >"$work/ZAMO.INI"
  )
  cp "$source_dir/demo/config/"*.xsl "$source_dir/demo/config/"*.cfg "$work/"
  cp -r "$source_dir/demo/images" "$work/bilder"
}

# demo_config_servers WORK PASSWORD_PREFIX IMPORT_INTERVAL
# Adds to WORK/ZAMO.INI the HTTP requester, started with the program, for the user "shop" with a
# password of this folder only, and the web interface, each on a free port of 127.0.0.1, and a
# scheduled import every IMPORT_INTERVAL (as RepeatIntervalImport takes it, "5s"). Sets
# requester_port, web_port and password.
demo_config_servers() {
  local work="$1" prefix="$2" interval="$3"
  free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
  }
  requester_port="$(free_port)"
  web_port="$(free_port)"
  password="$prefix-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"
  sed -i -e "/^\[Interface\]/a HTTPRequesterAutostart=1\nHTTPRequesterPort=$requester_port\nHTTPRequesterUser=shop\nHTTPRequesterPassword=$password\nHTTPWebservicePort=$web_port\nRepeatIntervalImport=$interval" \
    "$work/ZAMO.INI"
}

# demo_config_import_precommand WORK COMMAND
# Makes COMMAND (as PreCommand takes it, "POST:http://...") the pre-command of every import in
# WORK/ZAMO.INI.
demo_config_import_precommand() {
  local work="$1" command="$2"
  sed -i -e "/^\[SellOrderImport\]/a PreCommand=${command//\\/\\\\}" "$work/ZAMO.INI"
}

# demo_lifetime
# For a script that runs the program and helpers in the background: defines stop_all, which kills
# the processes in background_pids and ends the program in zamo_pid with SIGTERM and waits for it;
# makes work a fresh temporary folder when it is empty; and at exit runs stop_all, then removes
# that temporary folder (a folder given in work stays).
demo_lifetime() {
  zamo_pid=""
  background_pids=()
  stop_all() {
    local pid
    for pid in "${background_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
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
}

# demo_await_answer NAME URL OUT
# Waits about a minute at most until URL answers 200, while the program in zamo_pid runs; when
# the program ends first, or the minute passes, says so as NAME (with the program's output OUT)
# and exits 1.
demo_await_answer() {
  local name="$1" url="$2" out="$3" code="" i
  for ((i = 0; i < 600; i++)); do
    code="$(curl -s -o /dev/null -m 5 -w '%{http_code}' "$url" || true)"
    [[ "$code" == 200 ]] && return 0
    kill -0 "$zamo_pid" 2>/dev/null || { echo "$name: the program ended:" >&2; cat "$out" >&2; exit 1; }
    sleep 0.1
  done
  echo "$name: the program did not answer within about a minute" >&2
  exit 1
}
