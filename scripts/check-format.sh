#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format (with the repository's .clang-format)
# would write, and names the files. Fix with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/install-packages.sh" clang-format

unformatted=()
while IFS= read -r file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done < <(git ls-files '*.h' '*.cpp')

if [ ${#unformatted[@]} -ne 0 ]; then
  echo "Not formatted with clang-format:"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "formatting: clean"
