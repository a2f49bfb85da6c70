#!/usr/bin/env bash
# run_freedos.sh DOSREAL FREEDOS LOGS "CONFIGS" ZARN.EXE CHILD.COM KEYS.COM SCRDUMP.COM FAULT.EXE
# The DOS tests (run_dos_tests.sh, the same cases as under DOSBox) on
# FreeDOS in QEMU, once for each configuration of CONFIGS: a memory setup or
# a DPMI host of the real-DOS harness at DOSREAL, whose stand-in for dosbox
# (DOSREAL/dosbox-shim/dosbox, first on PATH) boots FREEDOS, the folder of
# FreeDOS binaries, with DOSBOX_SHIM_CONFIG set to the configuration.
# - Up to $JOBS configurations run at once (each QEMU is one thread); each
#   one's whole report goes to LOGS/CONFIG.log, its summary and the names of
#   its failed cases to standard output.
# - Without the harness, the folder or a tool the harness needs, nothing
#   runs: it says skipped and exits 77. A configuration whose files the
#   folder lacks is skipped alone. Exits 1 when a configuration failed or was
#   skipped, 0 when every one passed.
set -u
dosreal=$1 freedos=$2 logs=$3 configs=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)

skip() {
  echo "test-freedos: skipped: $1"
  exit 77
}
[ -x "$dosreal/dosbox-shim/dosbox" ] && [ -f "$dosreal/freedos_vm.py" ] ||
  skip "no real-DOS harness at $dosreal (give DOSREAL=DIR)"
[ -n "$freedos" ] || skip "no FreeDOS folder (give FREEDOS=DIR)"
[ -d "$freedos" ] || skip "the FreeDOS folder $freedos does not exist"
for tool in python3 qemu-system-i386 mcopy mformat mkfs.fat nasm; do
  command -v "$tool" > /dev/null || skip "$tool is not installed (apt-get install qemu-system-x86 mtools dosfstools nasm)"
done
freedos=$(cd "$freedos" && pwd)
dosreal=$(cd "$dosreal" && pwd)
programs=()
for p in "$@"; do programs+=("$(realpath "$p")"); done

# The FreeDOS files a configuration boots with, and the shim's MEM and
# SWSUBST, as the harness lists them.
needed_files() {
  python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import freedos_vm as vm
print(" ".join(vm.needed(sys.argv[2], ("MEM.EXE", "SWSUBST.EXE"))))' "$dosreal" "$1"
}

mkdir -p "$logs"
run_config() {
  local config=$1 log=$logs/$1.log missing=() files f
  if ! files=$(needed_files "$config" 2>&1); then
    echo "skipped: $files" > "$log"
    return
  fi
  for f in $files; do
    [ -f "$freedos/$f" ] || missing+=("$f")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "skipped: the FreeDOS folder lacks ${missing[*]}" > "$log"
    return
  fi
  # The stand-in ends a session after a minute without a mark on QEMU's
  # debug port, and the whole session of run_dos_tests.sh lasts longer on
  # FreeDOS (over 70 s with HIMEMX): the harness's QMARK.COM (on A:) marks
  # each case. A machine without XMS is booted without HIMEMX and without a
  # DPMI host. Where FreeDOS gives other output than DOSBox, NAME.freedos.out
  # is expected.
  PATH=$dosreal/dosbox-shim:$PATH ZARN_FREEDOS=$freedos DOSBOX_SHIM_CONFIG=$config DOS_TESTS_KEEP_WORK=0 \
    DOS_TESTS_MARK='A:\QMARK.COM' DOS_TESTS_VARIANT=freedos DOS_TESTS_NOXMS_ENV=DOSBOX_SHIM_CONFIG=noxms \
    bash "$here/run_dos_tests.sh" "${programs[@]}" > "$log" 2>&1
}

echo "FreeDOS in QEMU: harness $dosreal, folder $freedos, logs in $logs"
for config in $configs; do
  while [ "$(jobs -rp | wc -l)" -ge "${JOBS:-1}" ]; do wait -n; done
  run_config "$config" &
done
wait

failed=0
for config in $configs; do
  log=$logs/$config.log
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" 2>/dev/null | tail -1)
  if grep -q '^skipped:' "$log" 2>/dev/null; then
    printf '%-16s %s\n' "$config" "$(cat "$log")"
    failed=$((failed + 1))
  elif [ -z "$summary" ]; then
    printf '%-16s FAIL: no report (see %s)\n' "$config" "$log"
    failed=$((failed + 1))
  else
    printf '%-16s %s\n' "$config" "${summary%% (*}"
    if grep -q 'the processor is in virtual-8086 mode' "$log"; then
      echo "                 (ZARN.EXE refuses to start in virtual-8086 mode)"
    fi
    grep -E '^FAIL ' "$log" | sed -e 's/^FAIL //' -e 's/:.*//' | paste -sd, - | sed 's/,/, /g' |
      fold -s -w 80 | sed 's/^/                 /'
    case $summary in *" 0 failed"*) ;; *) failed=$((failed + 1)) ;; esac
  fi
done
total=$(echo $configs | wc -w)
echo "test-freedos: $((total - failed)) of $total configurations passed"
[ $failed -eq 0 ]
