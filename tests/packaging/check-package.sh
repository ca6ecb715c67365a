#!/usr/bin/env bash
# check-package.sh BUILD_DIR VERSION EXTENSION(yes|no): makes the Debian
# package and the archive from a built tree into a temporary folder, and
# checks, without installing anything, that they hold exactly the system
# install (each file where hosts and the plug-ins look for it, with its
# mode), that the package asks for the runtime libraries the binaries link
# (not -dev packages), and that the archive is the same tree.
set -euo pipefail
build=$1 version=$2 extension=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/deb.log" 2>&1 ||
  { cat "$work/deb.log"; fail "cpack -G DEB"; }
cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$work" >"$work/tgz.log" 2>&1 ||
  { cat "$work/tgz.log"; fail "cpack -G TGZ"; }
deb="$work/zumbak_${version}_$(dpkg --print-architecture).deb"
tgz="$work/zumbak-${version}-linux-$(uname -m).tar.gz"
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$work")"
[ -f "$tgz" ] || fail "no $(basename "$tgz") in: $(ls "$work")"

# What the package must hold: mode and path of every file and link.
{
  bundle=usr/lib/vst3/Zumbak.vst3/Contents
  printf '%s\n' \
    "-rwxr-xr-x usr/bin/zumbak-render" \
    "-rw-r--r-- usr/lib/clap/Zumbak.clap" \
    "-rwxr-xr-x usr/libexec/zumbak/zumbak-panel" \
    "-rw-r--r-- $bundle/Resources/moduleinfo.json" \
    "-rw-r--r-- $bundle/x86_64-linux/Zumbak.so" \
    "-rwxr-xr-x $bundle/x86_64-linux/zumbak-panel" \
    "-rw-r--r-- usr/share/doc/zumbak/COPYING" \
    "-rw-r--r-- usr/share/doc/zumbak/README.md"
  if [ "$extension" = yes ]; then
    for folder in usr/libexec/zumbak $bundle/x86_64-linux; do
      echo "-rw-r--r-- $folder/zumbak-panel-extensions/zumbak-page-extension.so"
    done
  fi
  presets=0
  for preset in "$build"/vst3-presets/*.vstpreset; do
    echo "-rw-r--r-- usr/share/vst3/presets/Zumbak/Zumbak/$(basename "$preset")"
    presets=$((presets + 1))
  done
  [ "$presets" -gt 0 ] || fail "the build wrote no .vstpreset files"
} | LC_ALL=C sort >"$work/expected"

dpkg-deb --contents "$deb" >"$work/contents"
# Mode and path of each entry but folders; a path may hold spaces.
entries() {
  awk -v top="$1" '$1 !~ /^d/ {
    owner[$2] = 1; path = $0
    for (i = 0; i < 5; i++) sub(/^[^ ]+ +/, "", path)
    sub("^" top, "", path); print $1, path
  } END { for (o in owner) if (o != "root/root") print "owner", o }'
}
entries '\\./' <"$work/contents" |
  LC_ALL=C sort >"$work/actual"
diff -u "$work/expected" "$work/actual" || fail "the package's files differ from the list above"

# The modules go in as the build made them.
dpkg-deb -x "$deb" "$work/tree"
cmp "$build/Zumbak.clap" "$work/tree/usr/lib/clap/Zumbak.clap" || fail "Zumbak.clap changed"
cmp "$build/Zumbak.vst3/Contents/x86_64-linux/Zumbak.so" \
  "$work/tree/usr/lib/vst3/Zumbak.vst3/Contents/x86_64-linux/Zumbak.so" || fail "Zumbak.so changed"

# Nothing runs on install or removal, so a removed package leaves nothing.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v '^\./$' | LC_ALL=C sort | xargs)
[ "$control" = "./control ./md5sums" ] || fail "control files: $control"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = zumbak ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
names=$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }')
for needed in libc6 libstdc++6 libgtk-3-0 libwebkit2gtk-4.1-0 libx11-6; do
  grep -qxF "$needed" <<<"$names" || fail "Depends lacks $needed: $depends"
done
if grep -q -- '-dev$' <<<"$names"; then fail "Depends asks for a -dev package: $depends"; fi

# The archive: the same files below one top folder, without the /usr.
top="zumbak-${version}-linux-$(uname -m)/"
tar -tvzf "$tgz" | entries "$top" | grep -v '^owner' | sed 's| | usr/|' | LC_ALL=C sort >"$work/archive"
diff -u <(grep -v '^owner' "$work/actual") "$work/archive" || fail "the archive differs from the package"

echo "zumbak_${version} package: $(wc -l <"$work/expected") files; Depends: $depends"
