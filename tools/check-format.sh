#!/usr/bin/env bash
# Fails when a C or C++ source of the project differs from what clang-format
# makes of it under .clang-format, and names each such file. The files are
# the tracked ones in a git checkout, otherwise every source outside the
# build folders. Set CLANG_FORMAT to use another binary than Debian 12's
# clang-format 14, whose output this tree is held to.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${CLANG_FORMAT:-}" ]; then
  if command -v clang-format-14 >/dev/null 2>&1; then
    CLANG_FORMAT=clang-format-14
  else
    CLANG_FORMAT=clang-format
  fi
fi

pattern='\.(c|cc|cpp|cxx|h|hh|hpp|hxx)$'
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' f; do
    [[ "$f" =~ $pattern ]] && [ -f "$f" ] && files+=("$f")
  done < <(git ls-files -z)
else
  while IFS= read -r -d '' f; do
    files+=("${f#./}")
  done < <(find . \( -path ./build -o -path ./.git -o -name node_modules \) -prune -o \
    -type f -regextype posix-extended -regex ".*$pattern" -print0 | sort -z)
fi

if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C or C++ files found" >&2
  exit 1
fi

if ! printf '%s\0' "${files[@]}" | xargs -0 "$CLANG_FORMAT" --dry-run --Werror; then
  echo "check-format: the files above differ from $CLANG_FORMAT's layout;" \
    "run $CLANG_FORMAT -i on them" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files match $("$CLANG_FORMAT" --version | head -n 1)"
