#!/usr/bin/env bash
# The Debian package from end to end: build it (reusing the Release build in `build`),
# check its file list and lintian's verdict, install it system-wide with apt-get, check
# that lilv, the framework's hosting classes, the renderer and a first start find what
# it installed, then purge it and check that nothing of it is left behind.
#
# Installs and removes a system package: run it as root on a machine you can throw away
# (CI does).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    echo "package-check: must run as root (it installs and removes the package)" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
uri="https://velmora.audio/plugins/quorvane"
factory=/usr/share/Velmora/Quorvane/Presets
work=$(mktemp -d /tmp/quorvane-package-check.XXXXXX)
trap 'rm -rf "$work"' EXIT

step() { echo; echo "== package-check (${SECONDS} s): $*"; }
fail() { echo "package-check: FAILED: $*" >&2; exit 1; }

if dpkg-query -W -f='${Status}' quorvane 2>/dev/null | grep -q "install ok installed"; then
    fail "the package is installed already: remove it first (apt-get purge quorvane)"
fi

step "build the package"
bash scripts/package.sh
cmake --build build -j"$(nproc)" --target quorvane_installed_tests
deb=$(ls build/quorvane_*_amd64.deb)
[ "$(echo "$deb" | wc -l)" -eq 1 ] || fail "expected one package, found: $deb"
version=$(dpkg-deb -f "$deb" Version)
echo "$deb: version $version, $(stat -c %s "$deb") bytes"

step "file list"
dpkg-deb -c "$deb" | awk '{ $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }' | grep -v '/$' \
    | sed 's|^\./|/|' | sort > "$work/files"
{
    echo /usr/bin/quorvane
    echo /usr/bin/quorvane-render
    echo /usr/lib/lv2/Quorvane.lv2/dsp.ttl
    echo /usr/lib/lv2/Quorvane.lv2/libQuorvane.so
    echo /usr/lib/lv2/Quorvane.lv2/manifest.ttl
    echo /usr/lib/lv2/Quorvane.lv2/ui.ttl
    echo /usr/lib/vst3/Quorvane.vst3/Contents/x86_64-linux/Quorvane.so
    echo /usr/share/applications/quorvane.desktop
    echo /usr/share/doc/quorvane/changelog.gz
    echo /usr/share/doc/quorvane/copyright
    echo /usr/share/icons/hicolor/256x256/apps/quorvane.png
    echo /usr/share/icons/hicolor/48x48/apps/quorvane.png
    echo /usr/share/icons/hicolor/scalable/apps/quorvane.svg
    echo /usr/share/man/man1/quorvane-render.1.gz
    echo /usr/share/man/man1/quorvane.1.gz
    for preset in presets/*.vmpreset; do
        echo "$factory/$(basename "$preset")"
    done
} | sort > "$work/expected"
cat "$work/files"
if ! diff -u "$work/expected" "$work/files"; then
    fail "the package's files differ from the expected list (- expected, + packed)"
fi
echo "$(wc -l < "$work/files") files, as expected"

# The binaries are stripped; the package names its library dependencies.
dpkg-deb -x "$deb" "$work/root"
for binary in usr/bin/quorvane usr/bin/quorvane-render usr/lib/lv2/Quorvane.lv2/libQuorvane.so \
              usr/lib/vst3/Quorvane.vst3/Contents/x86_64-linux/Quorvane.so; do
    file "$work/root/$binary" | grep -q ', stripped' || fail "$binary is not stripped"
done
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "the package declares no library dependencies"
dpkg-deb -f "$deb" Depends
rm -rf "$work/root"

step "lintian"
# Information tags are shown; an error or a warning fails the check.
lintian --fail-on error,warning --display-info "$deb" || fail "lintian reports an error or a warning"
echo "lintian: no error, no warning"

step "install"
snapshot() {
    # Everything under the system's folders except package managers' own records and caches.
    find /usr /etc /opt /var -xdev \
        \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache -o -path /var/log \
           -o -path /var/tmp -o -path /var/lib/systemd -o -path /var/lib/ucf \) -prune -o -print \
        2>/dev/null | sort
}
snapshot > "$work/before"
apt-get install -y --no-install-recommends "./$deb"

# A user who has nothing of Quorvane yet: empty home, no plug-in paths of their own.
user_home() {
    local home="$work/$1"
    mkdir -p "$home"
    echo "$home"
}
as_user() {
    local home=$1; shift
    env -u LV2_PATH -u VST3_PATH -u XDG_DATA_HOME -u XDG_DATA_DIRS -u XDG_CONFIG_HOME \
        HOME="$home" "$@"
}
# The user's preset folder holds exactly the installed factory presets.
check_first_start() {
    local folder="$1/.local/share/Velmora/Quorvane/Presets"
    [ -d "$folder" ] || fail "$2: no user preset folder $folder"
    diff -r "$factory" "$folder" || fail "$2: the user folder differs from $factory"
    echo "$2: the first start copied $(ls "$folder" | wc -l) factory presets from $factory"
}

step "lilv finds the LV2 plug-in in /usr/lib/lv2 (no LV2_PATH)"
home=$(user_home lilv)
as_user "$home" lv2info "$uri" > "$work/lv2info"
head -20 "$work/lv2info"
grep -Eq 'Name: +Quorvane$' "$work/lv2info" || fail "lv2info shows no name"
grep -Eq 'Class: +Instrument Plugin' "$work/lv2info" || fail "lv2info shows no instrument class"
grep -Eq 'Bundle: +file:///usr/lib/lv2/Quorvane.lv2/' "$work/lv2info" || fail "lv2info found another bundle"

step "the framework's hosting classes load the installed VST3 and LV2 and play a note"
home=$(user_home hosts)
as_user "$home" QUORVANE_INSTALLED_PREFIX=/usr build/tests/quorvane_installed_tests
# The plug-in bundles carry no preset copy: the presets can only come from the system folder.
check_first_start "$home" "VST3 and LV2"

step "/usr/bin/quorvane-render renders the demo song"
home=$(user_home renderer)
# This user has an empty preset folder already (a first start made it, then lost its files).
mkdir -p "$home/.local/share/Velmora/Quorvane/Presets"
as_user "$home" /usr/bin/quorvane-render demo/demo-song.mid -o "$work/demo-song.wav" 2> "$work/render.log" \
    || { cat "$work/render.log"; fail "quorvane-render failed"; }
# Its messages without the progress line.
tr '\r' '\n' < "$work/render.log" | grep -Ev '^rendering|^ *$' || true
python3 - "$work/demo-song.wav" <<'EOF'
import sys, wave
with wave.open(sys.argv[1]) as w:
    seconds = w.getnframes() / w.getframerate()
    print("%s: %d channels, %d Hz, %.1f s" % (sys.argv[1], w.getnchannels(), w.getframerate(), seconds))
    assert w.getnchannels() == 2 and w.getframerate() == 48000 and seconds > 5
EOF
check_first_start "$home" "quorvane-render"

step "/usr/bin/quorvane starts on a display and keeps running"
home=$(user_home standalone)
status=0
as_user "$home" xvfb-run -a -s "-screen 0 1280x800x24" timeout -s TERM 5 /usr/bin/quorvane \
    > "$work/standalone.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$work/standalone.log"; fail "the Standalone ended with status $status"; }
check_first_start "$home" "quorvane"

step "purge"
apt-get purge -y quorvane
snapshot > "$work/after"
comm -13 "$work/before" "$work/after" > "$work/left"
echo "$(wc -l < "$work/left") paths new since before the install:"
cat "$work/left"
# Caches the desktop rebuilds through its own triggers belong to the packages that own them.
left=$(grep -Ev '^/usr/share/icons/hicolor/icon-theme\.cache$|^/usr/share/applications/mimeinfo\.cache$' \
           "$work/left" || true)
# Files of other packages (a dependency the install brought in) are not the package's.
left=$(while read -r path; do
           [ -n "$path" ] || continue
           dpkg -S "$path" > /dev/null 2>&1 || echo "$path"
       done <<< "$left")
if [ -n "$left" ]; then
    echo "$left"
    fail "these paths appeared with the package and are still there"
fi
while read -r path; do
    [ ! -e "$path" ] || fail "$path is still there"
done < "$work/files"
for dir in /usr/lib/lv2/Quorvane.lv2 /usr/lib/vst3/Quorvane.vst3 /usr/share/Velmora /usr/share/doc/quorvane; do
    [ ! -e "$dir" ] || fail "$dir is still there"
done
echo "nothing of the package is left; the users' own preset folders stay:"
ls -d "$work"/*/.local/share/Velmora/Quorvane/Presets

echo
echo "package-check: all checks passed in ${SECONDS} s ($deb)"
