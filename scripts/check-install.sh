#!/usr/bin/env bash
# Installs the build into a fresh folder and checks what a user gets: the two programs run
# from there, kestrin-cli reads the installed window program's settings file (in the user's
# configuration folder; beside the programs in a portable folder), the desktop
# entry validates, the man pages format without warnings, and CPack makes a .deb of it all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRIN_BUILD_DIR:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/kestrin-cli bin/kestrin share/applications/kestrin.desktop \
         share/icons/hicolor/scalable/apps/kestrin.svg share/man/man1/kestrin.1 \
         share/man/man1/kestrin-cli.1 share/doc/kestrin/copyright share/doc/kestrin/README.md; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done

cd "$work"   # nothing of the source or build tree is near
# The default bench keeps its chips in the state folder: one of this check's own, not the user's.
export XDG_STATE_HOME=$work/state
scan=$("$prefix/bin/kestrin-cli" --sim scan 2>/dev/null) || fail "installed kestrin-cli scan failed"
[ "$scan" = $'Dev: 40\nDev: 90\nDev: A0\nDev: AE' ] || fail "installed kestrin-cli scan printed: $scan"
# The i2c-dev bridge finds umockdev's preload library from the installed program too.
adapters=$(PATH=$PATH:/usr/sbin "$prefix/bin/kestrin-cli" --sim i2cdev -- i2cdetect -l) ||
  fail "installed kestrin-cli i2cdev -- i2cdetect -l failed"
[[ $adapters == i2c-1*"Kestrin: simulated bench"* ]] ||
  fail "installed kestrin-cli i2cdev -- i2cdetect -l printed: $adapters"
QT_QPA_PLATFORM=offscreen "$prefix/bin/kestrin" --help | grep -q '^Usage: kestrin ' ||
  fail "installed kestrin --help printed no usage"

# The settings file: an installed program keeps it in the user's configuration folder, also
# where it could write beside itself (a per-user install under ~/.local); a file beside it is
# not read ...
profile() { printf '[Profiles]\nCount=1\nActiveProfile=0\nProfile0=%s\n[Profile0]\n' "$1"; }
mkdir -p "$work/home/.config/kestrin"
profile InHome >"$work/home/.config/kestrin/kestrin.ini"
profile Beside >"$prefix/bin/kestrin.ini"
listed=$(env -u XDG_CONFIG_HOME HOME="$work/home" "$prefix/bin/kestrin-cli" profiles) ||
  fail "installed kestrin-cli profiles failed"
[ "$listed" = "* InHome" ] || fail "installed kestrin-cli did not read ~/.config/kestrin/kestrin.ini: $listed"
rm "$prefix/bin/kestrin.ini"
# ... while the same programs copied into a folder of their own (a portable folder) keep it
# beside themselves, and in the user's folder when theirs cannot be written (root may write
# anywhere, so the tool then runs as nobody).
portable=$work/portable
mkdir "$portable"
cp "$prefix/bin/kestrin" "$prefix/bin/kestrin-cli" "$portable/"
profile Portable >"$portable/kestrin.ini"
listed=$(env -u XDG_CONFIG_HOME HOME="$work/home" "$portable/kestrin-cli" profiles) ||
  fail "portable kestrin-cli profiles failed"
[ "$listed" = "* Portable" ] || fail "portable kestrin-cli did not read $portable/kestrin.ini: $listed"
rm "$portable/kestrin.ini"
chmod -R a+rX "$work" && chmod a-w "$portable"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
listed=$(env -u XDG_CONFIG_HOME HOME="$work/home" "${as_user[@]}" "$portable/kestrin-cli" profiles) ||
  fail "kestrin-cli profiles failed with a read-only program folder"
[ "$listed" = "* InHome" ] || fail "kestrin-cli did not read ~/.config/kestrin/kestrin.ini: $listed"
chmod u+w "$portable"

desktop-file-validate "$prefix/share/applications/kestrin.desktop" || fail "desktop file not valid"
for page in kestrin kestrin-cli; do
  warnings=$(groff -t -man -ww -z -Tutf8 "$prefix/share/man/man1/$page.1" 2>&1)
  [ -z "$warnings" ] || fail "man page $page.1: $warnings"
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$(ls "$work"/deb/kestrin_*.deb)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/kestrin-cli ./usr/bin/kestrin ./usr/share/applications/kestrin.desktop; do
  grep -q " $f\$" <<<"$contents" || fail "$(basename "$deb") lacks $f"
done
dpkg-deb -f "$deb" Depends | grep -q libqt6core6 || fail "$(basename "$deb") depends on no Qt"
dpkg-deb -f "$deb" Depends | grep -qw umockdev ||
  fail "$(basename "$deb") does not depend on umockdev (kestrin-cli i2cdev needs its preload library)"
echo "Install: the installed programs run, the settings file is found, $(basename "$deb") built."
