#!/bin/sh
# Builds the Debian packages from a copy of the source tree in OUT/src, so that
# dpkg-buildpackage's results (it writes them beside the tree) land in OUT and the
# working tree stays clean:
#   tools/build-package.sh OUT [JOBS]
# The copy holds what git tracks or would add, or, outside a git checkout, the tree
# without its build directories.
set -eu
out=$1
jobs=${2:-2}
top=$(cd "$(dirname "$0")/.." && pwd)
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
mkdir -p "$out"
out=$(cd "$out" && pwd)
tree="$out/src/vandorisema-$version"
rm -rf "$out/src"
mkdir -p "$tree"
if git -C "$top" rev-parse --show-toplevel >/dev/null 2>&1 &&
   [ "$(git -C "$top" rev-parse --show-toplevel)" = "$top" ]; then
  (cd "$top" && git ls-files -z --cached --others --exclude-standard |
     xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\n" "$f"; done' sh) >"$out/files"
  (cd "$top" && tar -cf - --no-recursion -T "$out/files") | (cd "$tree" && tar -xf -)
  rm -f "$out/files"
else
  (cd "$top" && tar -cf - --exclude=./build --exclude='./build-*' --exclude=./run --exclude=./.git .) |
    (cd "$tree" && tar -xf -)
fi
# Only the package's own variables: a caller's make flags or compiler choice would make
# the package depend on who built it.
(cd "$tree" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u CXX -u CXXFLAGS -u CPPFLAGS -u LDFLAGS \
   DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1 || {
  tail -n 40 "$out/build.log" >&2
  exit 1
}
mv "$out/src/"*.deb "$out/src/"*.changes "$out/src/"*.buildinfo "$out/"
rm -rf "$out/src"
