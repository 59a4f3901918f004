#!/usr/bin/env bash
# ansible-test sanity on the kelvaro.printserver collection, with the Python packages of Debian only
# (no package index is reached). ansible-test runs most checks in virtual environments of its own,
# which it fills from the package index; here each one it asks for is made beforehand from the
# system's Python with its site packages (Debian's pylint, pycodestyle, yamllint, voluptuous,
# PyYAML, Jinja2), so the checks run with those.
# Usage: tests/ansible/sanity.sh [COLLECTION_DIR]
set -euo pipefail
source_dir=${1:-$(cd "$(dirname "$0")/../.." && pwd)/ansible/ansible_collections/kelvaro/printserver}
python=/usr/bin/python3.11

for tool in ansible-test "$python"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/deps.sh test installs ansible-core)"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kv-ansible-sanity-$$-XXXXXX")
trap 'rm -rf "$work"' EXIT
# A copy, so that ansible-test's output stays out of the source tree.
mkdir -p "$work/ansible_collections/kelvaro" "$work/home"
cp -r "$source_dir" "$work/ansible_collections/kelvaro/printserver"
rm -rf "$work/ansible_collections/kelvaro/printserver/tests/output"
cd "$work/ansible_collections/kelvaro/printserver"
export HOME=$work/home ANSIBLE_TEST_PREFER_PODMAN= LC_ALL=C.UTF-8

run() {
  ansible-test sanity --python 3.11 --python-interpreter "$python" --color no "$@"
}

# Each round stops at the first environment that is missing; at most one round per environment.
for round in $(seq 1 12); do
  status=0
  run "$@" >"$work/log" 2>&1 || status=$?
  venv=$(grep -o '"[^"]*/\.ansible/test/venv/[^"]*/bin/python" does not have pip available' "$work/log" |
         sed 's/^"\(.*\)\/bin\/python".*/\1/' | head -n 1 || true)
  if [ -z "$venv" ]; then
    grep -v 'Using locale' "$work/log" || true
    exit "$status"
  fi
  rm -rf "$venv"
  "$python" -m venv --system-site-packages --without-pip "$venv"
  echo true >"$venv/meta.yaml.json"  # PyYAML with its C loader, as Debian's has it
  touch "$venv/marker.txt"
done
echo "FAIL: ansible-test kept asking for environments" >&2
cat "$work/log" >&2
exit 1
