#!/usr/bin/env bash
# check_listing.sh ZDIS NAME: the code zdis lists for tests/code/NAME.zsc must
# equal NAME.lst.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/$2.zsc" "$work/T.ZSC"
(cd "$work" && "$1" T.ZSC) > "$work/listing" 2>&1
if ! diff -u "$here/$2.lst" "$work/listing"; then
  echo "FAIL: the code of $2.zsc differs from $2.lst"
  exit 1
fi
