# Shared by the terminal tests (sourced, not a test itself): a private tmux
# server, a temporary work folder as the current directory, and waits that
# poll the pane until what they wait for is there. The caller sets `name`
# (the socket's name) and passes the zarn binary as $1. Without tmux the
# test cannot run: it says so and exits with 77, which CTest reports as
# skipped.
#   zarn, work, dos   the binary, the work folder and its DOS form (C:\...)
#   tm ARGS           tmux on the private server
#   start_shell COLS ROWS [NAME=VALUE...]
#                     a plain bash in the pane `main` of that size, in the
#                     work folder, with the prompt 'READY$ ' (or PS1=... among
#                     the variables given to it); returns once the prompt shows.
#                     Its ZARN_HISTORY is empty (no history file: a test never
#                     reads or writes the user's) unless given among them
#   resize COLS ROWS  resizes the pane; returns once its terminal has the size
#                     (tmux hands a new size on after a moment)
#   fail TEXT         records a failure (status=1) and goes on
#   pane [-e]         the rows of the pane (with -e, colours as SGR sequences)
#   wait_for TEXT [S] polls the pane until TEXT shows
#   wait_until WHAT CMD...  polls until CMD succeeds
#   wait_child PID NAME  polls until process PID runs a child program NAME
#   wait_sleeping PID polls until a thread of process PID sleeps (a script's
#                     sleep has begun)
#   wait_raw          polls until the pane's terminal is in raw mode: zarn
#                     (or zsc) waits for a key, and Ctrl-C or Ctrl-\ typed now
#                     is a key, not a signal
#   want ROWS, want_row N TEXT  the expected pane: ROWS empty rows, row N set
#   expect_pane WHAT [S]   polls until the pane is the expected one, row by row
# Each wait gives up after S seconds (30 unless given): it fails the test,
# shows the pane and ends the test (expect_pane fails and goes on). The
# deadlines are far beyond what a wait takes on a loaded machine; they only
# run out when something is wrong.
set -u
zarn=$(realpath "$1")
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 77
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

# poll SECONDS CMD...: runs CMD every 50 ms until it succeeds (status 0) or
# SECONDS have passed (status 1); CMD runs at least once.
now_us() { local t=$EPOCHREALTIME; echo "${t//[!0-9]/}"; }
poll() {
  local deadline=$(( $(now_us) + $1 * 1000000 ))
  shift
  until "$@"; do
    [ "$(now_us)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}
# give_up WHAT: fails with the pane shown and ends the test.
give_up() {
  fail "timed out waiting for $1; the pane shows:"
  pane | sed 's/^/| /'
  exit 1
}
pane_shows() { pane | grep -qF -- "$1"; }
wait_for() { poll "${2:-30}" pane_shows "$1" || give_up "'$1'"; }
wait_until() {
  local what=$1
  shift
  poll 30 "$@" || give_up "$what"
}
has_child() { pgrep -P "$1" -x "$2" >/dev/null; }
wait_child() { wait_until "process $1 to run $2" has_child "$1" "$2"; }
sleeping() { grep -qs nanosleep /proc/"$1"/task/*/wchan; }
wait_sleeping() { wait_until "process $1 to sleep" sleeping "$1"; }
# Raw mode is the one without ISIG: the shell's idle mode and the
# terminal's own modes both have it.
pane_is_raw() { stty -F "$(tm display -p -t main '#{pane_tty}')" -a 2>/dev/null | grep -qw -- -isig; }
wait_raw() { wait_until "a key to be read (raw mode)" pane_is_raw; }

start_shell() {
  local cols=$1 rows=$2 prompt='READY$ ' v
  shift 2
  for v in "$@"; do [[ $v == PS1=* ]] && prompt=${v#PS1=}; done
  tm -f /dev/null new-session -d -s main -x "$cols" -y "$rows" -c "$work" \
    env PS1="$prompt" ZARN_HISTORY= "$@" bash --norc --noprofile
  tm set-option -g status off  # the pane grows by the status line's row
  wait_until "the pane's terminal to be $cols x $rows" pane_tty_size_is "$cols" "$rows"
  prompt=${prompt%"${prompt##*[! ]}"}  # the pane's rows end without blanks
  wait_for "$prompt"
}

pane_tty_size_is() { [ "$(stty -F "$(tm display -p -t main '#{pane_tty}')" size 2>/dev/null)" = "$2 $1" ]; }
resize() {
  tm resize-window -t main -x "$1" -y "$2"
  wait_until "the pane's terminal to be $1 x $2" pane_tty_size_is "$1" "$2"
}

# The expected pane and its comparison with the real one.
want() {
  expected=()
  local i
  for ((i = 0; i < $1; i++)); do expected[i]=; done
}
want_row() { expected[$1 - 1]=$2; }
expected_text() { printf '%s\n' "${expected[@]}" | sed 's/ *$//'; echo .; }
pane_text() { pane | sed 's/ *$//'; echo .; }
pane_is_expected() { [ "$(pane_text)" = "$(expected_text)" ]; }
expect_pane() {
  poll "${2:-30}" pane_is_expected && return 0
  fail "$1: the pane is not as expected (- expected, + pane):"
  diff -u <(expected_text) <(pane_text) | tail -n +3 | sed 's/^/| /'
}
