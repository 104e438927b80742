#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format (with the repository's .clang-format)
# would write, and names the files. Fix with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh clang-format git

# The files come from git, so outside a checkout there is nothing to check, and that must not
# pass as clean.
if ! files=$(git ls-files '*.h' '*.cpp' 2>/dev/null); then
  echo "check-format: $(pwd) is not a git checkout, so no file could be checked." >&2
  exit 1
fi
if [ -z "$files" ]; then
  echo "check-format: git lists no C++ file in $(pwd), so nothing was checked." >&2
  exit 1
fi

unformatted=()
while IFS= read -r file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done <<<"$files"

if [ ${#unformatted[@]} -ne 0 ]; then
  echo "Not formatted with clang-format:"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "formatting: clean ($(wc -l <<<"$files") files)"
