#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need; does nothing when all are
# present. Run as root, or as a user who may use sudo.
set -euo pipefail

packages=(
  g++ make cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools fonts-dejavu-core
  libxml2-dev libxslt1-dev
  libcurl4-openssl-dev ca-certificates
  libzip-dev
  libsqlite3-dev sqlite3
  libssl-dev openssl
  unixodbc unixodbc-dev odbcinst libsqliteodbc tdsodbc
  python3 python3-pyftpdlib python3-aiosmtpd
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lld
  curl chromium
  systemd  # systemd-analyze checks the service units that the program writes
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "install-deps: root or sudo needed for: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
