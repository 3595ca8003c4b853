#!/usr/bin/env bash
# Installs the Debian packages the build needs, and with them those of the tests and benchmarks
# unless called with --program (what scripts/start.sh builds), when any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libsqlite3-dev libcurl4-openssl-dev
          fonts-liberation2)
if [ "${1:-}" != "--program" ]; then
  packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev sqlite3 python3-pyftpdlib)
  # The FTP program's tests check SFTP host keys against an sshd of their own.
  packages+=(openssh-server)
  # The installer's tests check its menu entries and start them as the desktop does.
  packages+=(desktop-file-utils libglib2.0-bin)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
# No service is started by the install (the tests start the sshd they need themselves).
policy=/usr/sbin/policy-rc.d
own_policy=""
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null && $sudo chmod 755 "$policy" && own_policy=1
fi
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
if [ -n "$own_policy" ]; then $sudo rm -f "$policy"; fi
# An SSH server installed here only for the tests does not start with the machine either.
if [[ " ${missing[*]} " == *" openssh-server "* ]] && command -v systemctl >/dev/null 2>&1; then
  $sudo systemctl disable ssh >/dev/null 2>&1 || true
fi
