#!/usr/bin/env bash
# Runs the end-to-end tests with every notavo run under valgrind's memcheck;
# any memcheck error makes the run exit 99 and its test fail. Slow: minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null && cmake --build build -j2
NOTAVO_WRAPPER="valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite" \
  ctest --test-dir build -L e2e --output-on-failure --timeout 1800
