#!/usr/bin/env bash
# Whether the project builds as a sub-project (add_subdirectory) of another. No CMake file may name
# the including project's folders (CMAKE_SOURCE_DIR and the like; PROJECT_SOURCE_DIR,
# CMAKE_CURRENT_SOURCE_DIR and PROJECT_IS_TOP_LEVEL serve), and the project configures and
# generates, tests and benchmarks on, below a small outer project. A few seconds; nothing is built.
set -euo pipefail
cd "$(dirname "$0")/.."
cmakefiles=$(find . -path ./build -prune -o -path ./.git -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -print)
# shellcheck disable=SC2086
if grep -nE '^[^#]*\b(CMAKE_SOURCE_DIR|CMAKE_BINARY_DIR|CMAKE_HOME_DIRECTORY|CMAKE_CACHEFILE_DIR)\b' $cmakefiles; then
    echo "These CMake lines name the including project's folders; name the project's own." >&2
    exit 1
fi
outer=$(mktemp -d)
trap 'rm -rf "$outer"' EXIT
trap 'exit 130' INT
cat >"$outer/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(tvx4800_outer LANGUAGES CXX)
add_subdirectory("$PWD" tvx4800)
EOF
cmake -S "$outer" -B "$outer/build" -G Ninja -DTVX_BUILD_TESTS=ON -DTVX_BUILD_BENCH=ON >"$outer/configure.log" 2>&1 ||
    { cat "$outer/configure.log"; echo "The project does not configure as a sub-project." >&2; exit 1; }
