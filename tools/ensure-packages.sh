#!/bin/sh
# Installs the Debian packages that the build needs, when some are missing.
missing=""
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing the packages the build needs:$missing"
if [ "$(id -u)" = 0 ]; then
  run=""
elif command -v sudo >/dev/null 2>&1; then
  run="sudo"
else
  echo "These Debian packages are missing:$missing" >&2
  echo "Install them as root (apt-get install$missing) and run make again." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$run apt-get -o DPkg::Lock::Timeout=600 update -qq </dev/null && $run apt-get -o DPkg::Lock::Timeout=600 install -y -qq $missing </dev/null && exit 0
echo "Could not install:$missing. Install them by hand (apt-get install$missing)." >&2
exit 1
