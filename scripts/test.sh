#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test; the thread tests run once more under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
tvx_install_deps

# The project as a sub-project of another: its CMake files name only its own folders.
scripts/check_subproject.sh

build=build/asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTVX_SANITIZE=ON -DTVX_WERROR=ON
cmake --build "$build" -j"$(nproc)"

# ThreadSanitizer: a second, small build that runs only the thread tests (the framework's and the
# maintenance scheduler's).
tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTVX_TSAN=ON -DTVX_WERROR=ON -DTVX_BUILD_BENCH=OFF
cmake --build "$tsan" -j"$(nproc)" --target test_framework_threads test_maintenance_threads
# Run in the build folder: logs the tests provoke go to the working directory.
for t in tests/framework/test_framework_threads tests/maintenance/test_maintenance_threads; do
    (cd "$tsan" && QT_QPA_PLATFORM=offscreen TSAN_OPTIONS=halt_on_error=1 timeout 600 "$t" --gtest_brief=1)
done

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 300
