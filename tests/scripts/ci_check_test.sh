#!/usr/bin/env bash
# write --check as a CI job runs it over a folder of demos kept in git: before a write it fails
# (1, the demos drifted from the reference project), after the write it passes (0), and with a
# demo that does not load it cannot answer (3); no check changes a byte, a time or a name of the
# tree. The JSON Lines of a check are read by python3's json module and held against the fields
# the man page documents, for demos that would change, are unchanged and are refused.
# Usage: ci_check_test.sh ORVA-TRANSFER FIXTURE-FOLDER MAN-PAGE-SOURCE
set -uo pipefail
transfer=$(realpath "$1")
fixtures=$(realpath "$2")
manpage=$(realpath "$3")
python=/usr/bin/python3
[ -x "$python" ] || {
  echo "FAIL: $python is missing: install the Debian package python3" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

mkdir -p "$work/ci"
for demo in alpha beta gamma; do
  mkdir -p "$work/demos/$demo/app"
  cp "$fixtures/demo.lpi" "$work/demos/$demo/app/$demo.lpi"
done
cp "$fixtures/source.lpi" "$work/reference.lpi"
cd "$work" || exit 1

# Every name under demos/ with its kind, size, mode and modification time (to the nanosecond, a
# folder's too: a temporary file made and removed changes it), then every file's checksum.
snapshot() {
  find demos -printf '%p %y %s %m %T@\n' | LC_ALL=C sort
  find demos -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum
}

# One step of the job: `orva-transfer write --check` with ARGS, its exit status, and the tree
# before and after it. Its output is kept in ci/, outside the tree.
check() {
  local expected=$1 status before after
  shift
  before=$(snapshot)
  "$transfer" write --check --from reference.lpi "$@" >ci/out 2>ci/err
  status=$?
  after=$(snapshot)
  [ "$status" = "$expected" ] ||
    fail "check $*: exit status $status, expected $expected; stderr: $(cat ci/err)"
  [ "$before" = "$after" ] ||
    fail "check $* changed the tree: $(diff <(echo "$before") <(echo "$after"))"
}

check 1 demos
"$transfer" write --from reference.lpi demos || fail "the write failed"
check 0 demos
check 0 -b demos/alpha/app/alpha.lpi demos/beta
[ -s ci/out ] || fail "a check prints the dry run's report"

mkdir -p demos/delta/app
cp "$fixtures/not_xml.lpi" demos/delta/app/delta.lpi
check 3 demos
grep -q "^orva-transfer: demos/delta/app/delta.lpi: " ci/err ||
  fail "the demo that does not load is not named on stderr: $(cat ci/err)"
check 3 demos/alpha demos/missing.lpi

# One demo drifts: its TargetCPU was changed by hand.
sed -i 's/<TargetCPU Value="aarch64"\/>/<TargetCPU Value="x86"\/>/' demos/gamma/app/gamma.lpi
grep -q 'TargetCPU Value="x86"' demos/gamma/app/gamma.lpi || fail "the drift was not made"
check 3 --json -b demos
cp ci/out ci/records.jsonl
check 1 --json demos/alpha demos/gamma

"$python" - ci/records.jsonl "$manpage" <<'PYTHON' || fail "the JSON Lines do not hold the documented records"
import json, re, sys

records_file, manpage_file = sys.argv[1], sys.argv[2]
manpage = open(manpage_file, encoding='utf-8').read()
problems = []

def strict_object(pairs):
    names = [name for name, _ in pairs]
    if len(names) != len(set(names)):
        problems.append('a field given twice: %r' % names)
    return dict(pairs)

def reject(constant):
    raise ValueError('not JSON: ' + constant)

def fields(where, value, expected):
    if not isinstance(value, dict) or set(value) != set(expected):
        problems.append('%s: fields %r, documented %r' % (where, sorted(value), sorted(expected)))
        return False
    return True

TARGET = ['record', 'name', 'outcome', 'keys', 'items', 'project_file', 'local_properties',
          'backups']
REFUSED = ['record', 'name', 'outcome', 'error']
SUMMARY = ['record', 'targets', 'would_change', 'unchanged', 'refused']
KEYS = ['BuildSystem', 'NdkPath', 'SdkPath', 'Filename', 'Libraries', 'TargetCPU',
        'CustomOptions']
PLACE = ['place', 'before', 'after']
PROJECT_FILE = ['state', 'line_ends']
LOCAL_PROPERTIES = ['name', 'state', 'kept_lines', 'line_ends', 'lines']
LINE = ['change', 'old', 'new']
BACKUP = ['of', 'name']
WORDS = {'outcome': ['would_change', 'unchanged', 'refused'],
         'project_file': ['would_change', 'line_ends_only', 'unchanged', 'written_before'],
         'local_properties': ['new', 'would_change', 'unchanged', 'written_before'],
         'change': ['replaced', 'removed', 'added'], 'of': ['project_file', 'local_properties'],
         'line_ends': ['lf', 'crlf']}

raw = open(records_file, 'rb').read()
lines = raw.decode('utf-8').split('\n')
if lines[-1] != '':
    problems.append('the last line has no line end')
records = [json.loads(line, object_pairs_hook=strict_object, parse_constant=reject)
           for line in lines[:-1]]
outcomes = {}
for record in records[:-1]:
    if record.get('record') != 'target':
        problems.append('not a target record: %r' % record)
        continue
    name = record.get('name')
    outcomes[name] = record.get('outcome')
    if record.get('outcome') not in WORDS['outcome']:
        problems.append('%s: outcome %r' % (name, record.get('outcome')))
    if record.get('outcome') == 'refused':
        fields(name, record, REFUSED)
        continue
    if not fields(name, record, TARGET):
        continue
    fields(name + ' keys', record['keys'], KEYS)
    fields(name + ' items', record['items'], ['MinSdk', 'Support'])
    for group in ('keys', 'items'):
        for key, place in record[group].items():
            if fields('%s %s' % (name, key), place, PLACE) and not isinstance(place['place'], bool):
                problems.append('%s %s: place is not true or false' % (name, key))
    if fields(name + ' project_file', record['project_file'], PROJECT_FILE):
        if record['project_file']['state'] not in WORDS['project_file']:
            problems.append('%s: project_file state %r' % (name, record['project_file']['state']))
        if record['project_file']['line_ends'] not in WORDS['line_ends']:
            problems.append('%s: line_ends %r' % (name, record['project_file']['line_ends']))
    local = record['local_properties']
    if fields(name + ' local_properties', local, LOCAL_PROPERTIES):
        if local['state'] not in WORDS['local_properties']:
            problems.append('%s: local_properties state %r' % (name, local['state']))
        for line in local['lines']:
            if fields(name + ' line', line, LINE) and line['change'] not in WORDS['change']:
                problems.append('%s: line change %r' % (name, line['change']))
    for backup in record['backups']:
        if fields(name + ' backup', backup, BACKUP) and backup['of'] not in WORDS['of']:
            problems.append('%s: backup of %r' % (name, backup['of']))

summary = records[-1]
if fields('summary', summary, SUMMARY):
    if summary != {'record': 'summary', 'targets': 4, 'would_change': 1, 'unchanged': 2,
                   'refused': 1}:
        problems.append('summary: %r' % summary)
expected = {'demos/alpha/app/alpha.lpi': 'unchanged', 'demos/beta/app/beta.lpi': 'unchanged',
            'demos/delta/app/delta.lpi': 'refused', 'demos/gamma/app/gamma.lpi': 'would_change'}
if outcomes != expected:
    problems.append('outcomes %r, expected %r' % (outcomes, expected))
gamma = [r for r in records if r.get('name') == 'demos/gamma/app/gamma.lpi'][0]
if gamma.get('keys', {}).get('TargetCPU') != {'place': True, 'before': 'x86', 'after': 'aarch64'}:
    problems.append('gamma TargetCPU: %r' % gamma.get('keys', {}).get('TargetCPU'))
if gamma.get('backups') != [{'of': 'project_file', 'name': 'demos/gamma/app/gamma.lpi~'}]:
    problems.append('gamma backups: %r' % gamma.get('backups'))

# Every field and word is in the man page, set in bold as its JSON OUTPUT section sets them.
section = manpage[manpage.find('.SH JSON OUTPUT'):manpage.find('.SH EXIT STATUS')]
documented = set(TARGET + REFUSED + SUMMARY + PLACE + PROJECT_FILE + LOCAL_PROPERTIES + LINE +
                 BACKUP + ['_base64'])
for name in sorted(documented):
    if not re.search(r'^\.(B|BR|TP) ' + re.escape(name) + r'( |$)', section, re.M):
        problems.append('field %s is not documented in JSON OUTPUT' % name)
for word in sorted({w for words in WORDS.values() for w in words} | {'target', 'summary'}):
    if '\\(dq%s\\(dq' % word not in section:
        problems.append('word "%s" is not documented in JSON OUTPUT' % word)

for problem in problems:
    print('  ' + problem)
sys.exit(1 if problems else 0)
PYTHON

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "PASS: the CI job's checks"
