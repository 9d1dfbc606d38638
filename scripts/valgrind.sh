#!/usr/bin/env bash
# Runs the end-to-end tests with every notavo run under valgrind's memcheck;
# any memcheck error makes the run exit 99 and its test fail. Slow: minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
# A build of its own, linked dynamically: valgrind can only watch the heap
# through a shared C library.
cmake -S . -B build-valgrind -DNOTAVO_STATIC=OFF >/dev/null && cmake --build build-valgrind -j2
NOTAVO_WRAPPER="valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite" \
  ctest --test-dir build-valgrind -L e2e --output-on-failure --timeout 1800
