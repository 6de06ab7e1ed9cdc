#!/usr/bin/env bash
# Set-up shared by ./run and ./test: install the Debian packages that are missing,
# then configure and build into build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libwxgtk3.2-dev libwxgtk-webview3.2-dev libwebkit2gtk-4.0-dev
  libsqlite3-dev libcurl4-openssl-dev zlib1g-dev libglib2.0-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev libre2-dev libpcre2-dev
  xvfb xauth xdotool openbox x11-utils libgtk-3-dev fonts-ipafont-gothic fonts-ipafont-mincho locales wx3.2-i18n poppler-utils
  # the script screening benchmark's anchor (Lua over raw SQLite reads); it builds without it
  liblua5.4-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "error: these Debian packages are missing and installing them needs root or sudo: ${missing[*]}" >&2
      exit 1
    fi
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The program runs with a UTF-8 locale; make sure one exists.
if ! locale -a 2>/dev/null | grep -qi '^c\.utf-\?8$'; then
  echo "warning: no C.UTF-8 locale found" >&2
fi

# Tests check that numbers in generated texts ignore a German user's decimal comma, and that the
# toolkit's controls and dialogs follow a Japanese user's language.
for loc in de_DE ja_JP; do
  if ! locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8\$" && [ -d /usr/share/i18n/locales ]; then
    if [ "$(id -u)" -eq 0 ]; then
      localedef -i "$loc" -f UTF-8 "$loc.UTF-8" || echo "warning: could not make the $loc.UTF-8 locale" >&2
    elif command -v sudo >/dev/null; then
      sudo localedef -i "$loc" -f UTF-8 "$loc.UTF-8" || echo "warning: could not make the $loc.UTF-8 locale" >&2
    fi
  fi
done

# Work trees of one repository share the compiler cache.
export CCACHE_BASEDIR="$root"
jobs="$(nproc)"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j "$jobs"
