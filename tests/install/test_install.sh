# Installs a build into a fresh prefix and packages it, then checks what a
# user gets: the layout, the desktop entry and metainfo (validated), the
# command line, and the installed program run under Xvfb by a user who
# cannot write the prefix, whose settings then live in ~/.config/pelvance.
#
#   bash tests/install/test_install.sh BUILD_DIR [--deb]
#
# BUILD_DIR is a configured and built tree (a packager's build will do:
# -DPELVANCE_TESTS=OFF -DPELVANCE_BENCH=OFF). With --deb (CI, as root) the
# Debian package made by cpack is also installed with apt-get, run the same
# way, and removed again.
set -euo pipefail

BUILD=$(cd "$1" && pwd)
DEB=${2:-}
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelvance-install.XXXXXX")
chmod 755 "$WORK"
XVFB_PID=""
READER_PID=""
DEB_INSTALLED=""

cleanup() {
  local rc=$?
  set +e
  [ -n "$READER_PID" ] && kill "$READER_PID" 2>/dev/null && wait "$READER_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  [ -n "$DEB_INSTALLED" ] && apt-get remove -y -qq pelvance >/dev/null 2>&1
  rm -rf "$WORK"
  exit "$rc"
}
trap cleanup EXIT

fail() {
  echo "FAIL (install): $*" >&2
  exit 1
}

wait_until() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# --- the installed tree ------------------------------------------------------
P=$WORK/prefix
cmake --install "$BUILD" --prefix "$P" >/dev/null
for f in lib/pelvance/pelvance share/applications/pelvance.desktop \
  share/icons/hicolor/scalable/apps/pelvance.svg share/metainfo/org.pelvance.Pelvance.metainfo.xml \
  share/doc/pelvance/README.md lib/pelvance/hyphenation/en_US.tex \
  share/doc/pelvance/copyright share/doc/pelvance/changelog.gz share/man/man1/pelvance.1.gz \
  share/lintian/overrides/pelvance; do
  [ -s "$P/$f" ] || fail "missing after install: $f"
done
# One copyright file, naming every pattern file and giving each distinct
# licence of the dictionaries once.
copyright=$P/share/doc/pelvance/copyright
head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not machine-readable"
for tex in "$P"/lib/pelvance/hyphenation/*.tex; do
  grep -q "^Files: .*hyphenation/$(basename "$tex")" "$copyright" || fail "no licence for $(basename "$tex")"
done
licences=$(grep -c '^License: hyphen-dictionary-' "$copyright")
files=$(grep -c '^Files: hyphenation/' "$copyright")
[ "$licences" = "$((files * 2))" ] || fail "$files dictionary stanzas but $licences licence lines"
[ "$(awk '/^License: hyphen-dictionary-/ { n[$2]++ } END { for (k in n) if (n[k] != 2) print k }' "$copyright")" = "" ] ||
  fail "a dictionary licence is not given exactly once"
# The manual page names every option that --help prints.
for option in $("$P/lib/pelvance/pelvance" --help | grep -E '^ +-' | grep -oE -- '--?[a-z]+' | sort -u); do
  zcat "$P/share/man/man1/pelvance.1.gz" | sed 's/\\-/-/g' | grep -q -- "$option" ||
    fail "the manual page lacks $option"
done
[ -L "$P/bin/pelvance" ] || fail "bin/pelvance is not a link"
[ "$(readlink -f "$P/bin/pelvance")" = "$(readlink -f "$P/lib/pelvance/pelvance")" ] ||
  fail "bin/pelvance points to $(readlink "$P/bin/pelvance")"
desktop-file-validate "$P/share/applications/pelvance.desktop" || fail "the desktop entry is not valid"
grep -qx 'Exec=pelvance %f' "$P/share/applications/pelvance.desktop" || fail "no Exec=pelvance %f"
# "Open with" offers the reader for plain texts and for the books it reads.
mime=$(grep '^MimeType=' "$P/share/applications/pelvance.desktop")
for t in text/plain application/epub+zip application/x-fictionbook+xml; do
  [[ ";${mime#MimeType=}" == *";$t;"* ]] || fail "the desktop entry does not offer $t"
done
appstreamcli validate --no-net "$P/share/metainfo/org.pelvance.Pelvance.metainfo.xml" >"$WORK/as" 2>&1 ||
  fail "the metainfo is not valid: $(cat "$WORK/as")"

# --- the command line, without a display ----------------------------------
version=$(env -u DISPLAY "$P/bin/pelvance" --version) || fail "--version failed"
[[ $version =~ ^pelvance\ [0-9]+(\.[0-9]+)+$ ]] || fail "--version printed '$version'"
env -u DISPLAY "$P/bin/pelvance" --help | grep -q '^usage: pelvance' || fail "--help"
set +e
env -u DISPLAY "$P/bin/pelvance" --no-such-option 2>/dev/null
rc=$?
set -e
[ "$rc" = 2 ] || fail "a bad option exits with $rc"

# --- the installed program, run by a user who cannot write the prefix -------
USER_NAME=nobody
# Replaces the calling (background) shell, so that its process id is the
# program's own.
as_user() {
  if [ "$(id -u)" = 0 ]; then
    exec setpriv --reuid="$USER_NAME" --regid="$(id -g "$USER_NAME")" --clear-groups -- "$@"
  else
    exec "$@"
  fi
}
if [ "$(id -u)" != 0 ] && [ -w "$P/lib/pelvance" ]; then
  chmod -R a-w "$P"
  trap 'rc=$?; set +e; chmod -R u+w "$P" 2>/dev/null; (exit $rc); cleanup' EXIT
fi
HOME_DIR=$WORK/home
mkdir -p "$HOME_DIR"
chmod 777 "$HOME_DIR"
BOOK=$WORK/book.txt
for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$SRC/tests/e2e/data/english.txt"; done >"$BOOK"
chmod 644 "$BOOK"

: >"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$WORK/display" \
  >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
wait_until 30 test -s "$WORK/display" || fail "no X server: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$(tr -d '\n' <"$WORK/display")"

window_visible() {
  xdotool search --onlyvisible --name '^Corvenna Inline$' >/dev/null 2>&1
}
ini_value() {
  tr -d '\r' <"$1" | awk -v k="$2" 'index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }'
}

# Runs PROGRAM [ARGS] as the user until its window shows, then ends it the
# way a session does (SIGTERM: the settings are saved).
run_once() {
  as_user env HOME="$HOME_DIR" XDG_RUNTIME_DIR= XDG_CONFIG_HOME= "$@" >>"$WORK/reader.log" 2>&1 &
  READER_PID=$!
  wait_until 60 window_visible || fail "no window from $*: $(cat "$WORK/reader.log")"
  kill -TERM "$READER_PID"
  wait_until 30 bash -c "! kill -0 $READER_PID 2>/dev/null" || fail "$* did not end on SIGTERM"
  wait "$READER_PID" 2>/dev/null || true
  READER_PID=""
}

check_installed() {
  local program=$1 ini=$HOME_DIR/.config/pelvance/pelvance.ini
  rm -rf "$HOME_DIR/.config"
  run_once "$program" "$BOOK"
  [ -s "$ini" ] || fail "$program: no settings in $ini: $(cat "$WORK/reader.log")"
  [ "$(ini_value "$ini" LastText)" = "$BOOK" ] || fail "$program: LastText is not the book"
  # The pattern files beside the real program were found through the link:
  # detection chose one of them for the book.
  local chosen
  chosen=$(ini_value "$ini" HyphenFile)
  [[ $chosen == hyphenation/*.tex ]] && [ -s "$(dirname "$(readlink -f "$program")")/$chosen" ] ||
    fail "$program: no pattern file was found for the book: '$chosen'"
  # Settings survive: the next start without a file reads them.
  sed -i 's/^Width=.*/Width=500\r/' "$ini"
  run_once "$program"
  [ "$(ini_value "$ini" Width)" = 500 ] || fail "$program: the settings were not read back"
  [ "$(ini_value "$ini" LastText)" = "$BOOK" ] || fail "$program: LastText was lost"
  [ ! -e "$(dirname "$(readlink -f "$program")")/pelvance.ini" ] ||
    fail "$program: settings were written beside the installed program"
}
if [ "$(id -u)" = 0 ] && ! command -v setpriv >/dev/null; then
  fail "running the installed program as another user needs setpriv (util-linux)"
fi
check_installed "$P/bin/pelvance"

# --- the Debian package ----------------------------------------------------
(cd "$BUILD" && cpack -G DEB >"$WORK/cpack.log" 2>&1) || fail "cpack failed: $(cat "$WORK/cpack.log")"
deb=$BUILD/pelvance_$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")_$(dpkg --print-architecture).deb
[ -s "$deb" ] || fail "no package $deb: $(cat "$WORK/cpack.log")"
depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6widgets6 libqt6gui6 libfreetype6 libfontconfig1 libicu fonts-liberation \
  qt6-qpa-plugins; do
  [[ $depends == *"$need"* ]] || fail "the package does not depend on $need: $depends"
done
dpkg-deb -c "$deb" >"$WORK/contents"
for f in ./usr/lib/pelvance/pelvance ./usr/lib/pelvance/hyphenation/en_US.tex \
  ./usr/share/applications/pelvance.desktop ./usr/share/metainfo/org.pelvance.Pelvance.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/pelvance.svg ./usr/share/doc/pelvance/README.md; do
  grep -q " $f\$" "$WORK/contents" || fail "the package lacks $f"
done
grep -q " ./usr/bin/pelvance -> ../lib/pelvance/pelvance\$" "$WORK/contents" ||
  fail "the package lacks the link ./usr/bin/pelvance"
# Clean at the error and warning levels (CI has lintian; elsewhere it is
# used when installed).
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$WORK/lintian.log" 2>&1 ||
    fail "lintian: $(grep -E '^[EW]:' "$WORK/lintian.log")"
elif [ "$DEB" = --deb ]; then
  fail "lintian is not installed (scripts/setup installs it)"
fi

if [ "$DEB" = --deb ]; then
  [ "$(id -u)" = 0 ] || fail "--deb installs the package: run as root"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq "$deb" >/dev/null || fail "apt-get could not install $deb"
  DEB_INSTALLED=1
  [ "$(readlink -f /usr/bin/pelvance)" = /usr/lib/pelvance/pelvance ] || fail "no /usr/bin/pelvance"
  check_installed /usr/bin/pelvance
fi
echo "ok (${deb##*/}: Depends: $depends)"
