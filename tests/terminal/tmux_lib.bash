# Shared by the terminal tests (sourced, not a test itself): a private tmux
# server, a temporary work folder as the current directory, and polling of
# the pane. The caller sets `name` (the socket's name) and passes the zarn
# binary as $1.
#   zarn, work, dos   the binary, the work folder and its DOS form (C:\...)
#   tm ARGS           tmux on the private server
#   fail TEXT         records a failure (status=1) and goes on
#   pane [-e]         the rows of the pane (with -e, colours as SGR sequences)
#   wait_for TEXT [S] polls the pane until TEXT shows (default 15 seconds)
#   wait_until WHAT CMD...  polls until CMD succeeds (15 seconds), else fails
#                     with WHAT and the pane and ends the test
#   wait_child PID NAME  polls until process PID runs a child program NAME
# The time-outs are generous: they only run out when something is wrong, so
# a loaded machine does not make a test fail.
set -u
zarn=$(realpath "$1")
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux not available"
  exit 0
fi
work=$(realpath "$(mktemp -d)")
dos="C:$(printf '%s' "$work" | tr / '\\')"
sock="zarn-$name-$$"
tm() { tmux -L "$sock" "$@"; }
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
cd "$work"
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
pane() { tm capture-pane -p -t main "$@"; }
wait_for() {
  local i tries=$(( ${2:-15} * 20 ))
  for ((i = 0; i < tries; i++)); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "timed out waiting for '$1'; the pane shows:"
  pane | sed 's/^/| /'
  exit 1
}
wait_until() {
  local what=$1 i
  shift
  for ((i = 0; i < 300; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  fail "timed out waiting for $what; the pane shows:"
  pane | sed 's/^/| /'
  exit 1
}
has_child() { pgrep -P "$1" -x "$2" >/dev/null; }
wait_child() { wait_until "process $1 to run $2" has_child "$1" "$2"; }
