#!/usr/bin/env bash
# Installs what is missing, builds an optimised tvx4800 when the sources are newer than the
# build, and starts it. Arguments and the environment pass through to the program, e.g.
#   TVX_COM1=/dev/ttyUSB0 scripts/run.sh
# The program keeps its files in TVX_HOME, else in ~/.local/share/Varnox/tvx4800; with TVX_HOME
# its remembered values (TVX4800.conf) lie there too, else in ~/.config/Varnox.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/deps.sh"
tvx_install_deps

build="$root/build/run"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVX_BUILD_TESTS=OFF -DTVX_BUILD_BENCH=OFF
fi
# Ninja rebuilds only what is older than its sources.
cmake --build "$build" -j"$(nproc)" --target tvx4800
exe="$build/app/exe/tvx4800"

# The first start makes the account ADMIN with the installation's initial password. It is
# asked for here, handed to this run of the program only, and never written anywhere.
if [ -n "${TVX_HOME:-}" ]; then
    home="$TVX_HOME"
else
    home="${XDG_DATA_HOME:-$HOME/.local/share}/Varnox/tvx4800"
fi
# A user file of two 1024-byte header records holds no account yet.
usr_size=$(stat -c %s "$home/TVX.USR" 2>/dev/null || echo 0)
if [ "$usr_size" -le 2048 ] && [ -z "${TVX_ADMIN_PASSWORD:-}" ]; then
    if [ ! -t 0 ]; then
        echo "Erster Start: setzen Sie TVX_ADMIN_PASSWORD auf das Anfangskennwort des Benutzers ADMIN." >&2
        exit 1
    fi
    echo "Erster Start: Legen Sie das Anfangskennwort des Benutzers ADMIN fest."
    while true; do
        read -r -s -p "Kennwort: " first
        echo
        read -r -s -p "Kennwort wiederholen: " second
        echo
        if [ -z "$first" ]; then
            echo "Das Kennwort darf nicht leer sein."
        elif [ "${#first}" -gt 8 ]; then
            echo "Das Kennwort darf höchstens 8 Zeichen lang sein."
        elif [ "$first" != "$second" ]; then
            echo "Die Kennwörter stimmen nicht überein."
        else
            break
        fi
    done
    unset second
    export TVX_ADMIN_PASSWORD="$first"
    unset first
fi

exec "$exe" "$@"
