#!/usr/bin/env bash
# Installs what the tests need, checks the layout of the C and C++ sources,
# builds and runs every test: the C++ suite in Release, the voice and core tests again with the portable kernels (the
# paths of a CPU without AVX2), the host-facing tests again under
# AddressSanitizer, the fuzzers for a bounded time, and the web panel's
# browser tests.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh

need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
need_node
jobs=$(nproc)

echo "== Source layout"
bash tools/check-format.sh

# Each stage configures its own options explicitly, whatever an earlier
# configure (such as the quick start's, with tests off) left in the cache,
# and a test stage that finds no tests fails. Warnings are errors here.
echo "== Release build and tests"
cmake --preset release -DZUMBAK_TESTS=ON -DZUMBAK_BENCH=ON -DZUMBAK_PORTABLE_KERNELS=OFF \
  -DZUMBAK_WERROR=ON
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs" --no-tests=error

echo "== Voice and core tests again with the portable kernels"
for area in voices lib; do
  ZUMBAK_PORTABLE_KERNELS=1 "build/release/tests/$area/zumbak_${area}_tests" --gtest_brief=1
done

echo "== AddressSanitizer build and tests"
cmake --preset asan -DZUMBAK_TESTS=ON -DZUMBAK_PORTABLE_KERNELS=OFF -DZUMBAK_WERROR=ON
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" -L asan --no-tests=error

echo "== Fuzzers"
cmake --preset fuzz -DZUMBAK_WERROR=ON
cmake --build --preset fuzz -j "$jobs"
for fuzzer in build/fuzz/tests/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  corpus=$(mktemp -d)
  echo "-- $(basename "$fuzzer")"
  "$fuzzer" -max_total_time="${ZUMBAK_FUZZ_SECONDS:-60}" -print_final_stats=1 "$corpus" 2>&1 | tail -n 5
  rm -rf "$corpus"
done

if [ -f tests/web/package.json ]; then
  echo "== Web panel"
  (cd tests/web && npm ci --no-audit --no-fund && npm test)
fi
