#!/usr/bin/env bash
# The bash completion of orva-transfer, loaded as bash-completion loads it (from
# share/bash-completion/completions/orva-transfer on XDG_DATA_DIRS) and driven as bash drives it:
# COMP_WORDS and COMP_CWORD set for a command line, the function called, COMPREPLY checked.
# Usage: bash_completion_test.sh COMPLETION-FILE
set -uo pipefail
completion=$1
helpers=/usr/share/bash-completion/bash_completion
if [ ! -f "$helpers" ]; then
  echo "FAIL: $helpers is missing: install the Debian package bash-completion" \
    "(scripts/install-deps.sh does)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

mkdir -p "$work/share/bash-completion/completions"
cp "$completion" "$work/share/bash-completion/completions/orva-transfer"
export XDG_DATA_DIRS="$work/share" BASH_COMPLETION_USER_DIR="$work/none"
# shellcheck source=/dev/null
source "$helpers"
__load_completion orva-transfer || fail "bash-completion did not load the completion by its name"
[ "$(complete -p orva-transfer 2>/dev/null)" = "complete -F _orva_transfer orva-transfer" ] ||
  fail "orva-transfer is not completed by _orva_transfer: $(complete -p orva-transfer 2>&1)"

# A folder as users keep one: project files in several letter cases, other files, folders.
tree=$work/tree
mkdir -p "$tree/demos/a" "$tree/my dir" "$tree/.hidden"
touch "$tree/x.lpi" "$tree/Y.LPI" "$tree/z.Ctpr" "$tree/-dash.lpi" "$tree/notes.txt" \
  "$tree/ORVA_MELOX.ini" "$tree/other.INI" "$tree/demos/a/app.lpi"
cd "$tree" || exit 1

# Completes the end of LINE as bash would: words split at blanks and, as COMP_WORDBREAKS does,
# around the "=" of an option. Prints COMPREPLY sorted, one "|" after each.
complete_line() {
  local line=$1 word
  local -a split_words=()
  read -ra split_words <<<"$line"
  [[ $line == *" " ]] && split_words+=("")
  COMP_WORDS=()
  for word in "${split_words[@]}"; do
    if [[ $word == -*=* ]]; then
      COMP_WORDS+=("${word%%=*}" "=")
      [[ -n ${word#*=} || $word == "${split_words[-1]}" ]] && COMP_WORDS+=("${word#*=}")
    else
      COMP_WORDS+=("$word")
    fi
  done
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _orva_transfer orva-transfer "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  if ((${#COMPREPLY[@]})); then printf '%s|' "${COMPREPLY[@]}" | tr '|' '\n' | sort | tr '\n' '|'; fi
}

# Project files in any letter case and folders, where a name is the one being completed.
projects='-dash.lpi|.hidden|Y.LPI|demos|my dir|x.lpi|z.Ctpr|'
cases=(
  # line                                   expected
  "orva-transfer |--help|--version|-V|-h|read|resave|write|"
  "orva-transfer wr|write|"
  "orva-transfer write --|--|--backup|--backup=|--check|--dry-run|--from|--help|--jobs=|--json|--settings|--suffix=|--verbose|"
  "orva-transfer write -|--|--backup|--backup=|--check|--dry-run|--from|--help|--jobs=|--json|--settings|--suffix=|--verbose|-S|-b|-h|-j|"
  "orva-transfer write --from x.lpi --|--|--backup|--backup=|--check|--dry-run|--help|--jobs=|--json|--suffix=|--verbose|"
  "orva-transfer write --settings=a.ini --d|--dry-run|"
  "orva-transfer write --from x.lpi --c|--check|"
  "orva-transfer write --check --j|--jobs=|--json|"
  "orva-transfer write --from |$projects"
  "orva-transfer write --from=|$projects"
  "orva-transfer write --from=x|x.lpi|"
  "orva-transfer write --settings |.hidden|ORVA_MELOX.ini|demos|my dir|other.INI|"
  "orva-transfer write --from x.lpi |$projects"
  "orva-transfer write --from x.lpi demos/|demos/a|"
  "orva-transfer write --from x.lpi demos/a/|demos/a/app.lpi|"
  "orva-transfer write --backup=|existing|never|nil|none|numbered|off|simple|t|"
  "orva-transfer write --backup=n|never|nil|none|numbered|"
  "orva-transfer write --backup |$projects"
  "orva-transfer write -S |"
  "orva-transfer write --suffix=|"
  "orva-transfer write -S .old |$projects"
  "orva-transfer write -j |"
  "orva-transfer write --jobs=|"
  "orva-transfer write -j 4 |$projects"
  "orva-transfer write --from x.lpi -- -|-dash.lpi|"
  "orva-transfer write -- --from |$projects"
  "orva-transfer read |$projects"
  "orva-transfer read --|--|--help|--json|"
  "orva-transfer read -- -|-dash.lpi|"
  "orva-transfer resave |$projects"
  "orva-transfer resave x.lpi |-dash.lpi|.hidden|ORVA_MELOX.ini|Y.LPI|demos|my dir|notes.txt|other.INI|x.lpi|z.Ctpr|"
  "orva-transfer resave x.lpi out.lpi |"
  "orva-transfer resave -|--|--help|-h|"
  "orva-transfer bogus |"
)
for case in "${cases[@]}"; do
  line=${case%%|*}
  expected=${case#*|}
  [ "$expected" = "|" ] && expected=""
  actual=$(complete_line "$line")
  [ "$actual" = "$expected" ] || fail "'$line': expected '$expected', got '$actual'"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS: ${#cases[@]} command lines completed"
