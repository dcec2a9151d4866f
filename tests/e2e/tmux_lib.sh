# Helpers for end-to-end tests in a real terminal: a private tmux server, a plain sh in an
# 80-column pane, keys typed with send-keys and the screen read with capture-pane.
TMUX_CONF="$WORK/tmux.conf"
printf 'set -g status off\nset -g escape-time 0\n' >"$TMUX_CONF"
mkdir -p "$WORK/bin"
ln -s "$KELVO" "$WORK/bin/kelvo"
SOCK=
STARTS=0
trap '[ -n "$SOCK" ] && tmux -L "$SOCK" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT

# term_start DIR ROWS: a fresh pane of 80 by ROWS running sh with the prompt "$ " in DIR and
# kelvo on its PATH. Each start has a server of its own: a server being killed still holds
# its socket for a moment.
term_start() {
  [ -n "$SOCK" ] && tmux -L "$SOCK" kill-server 2>/dev/null
  STARTS=$((STARTS + 1))
  SOCK="kelvo-e2e-$$-$STARTS"
  tmux -L "$SOCK" -f "$TMUX_CONF" new-session -d -x 80 -y "$2" -c "$1" \
    "env -i PATH=$WORK/bin:/usr/bin:/bin TERM=tmux-256color PS1='$ ' HOME=$WORK sh"
  sleep 0.3
}

# term_type KEY...: keys as tmux names them (Enter, Escape, S-F6, M-2); term_literal TEXT.
term_type() { tmux -L "$SOCK" send-keys "$@"; }
term_literal() { tmux -L "$SOCK" send-keys -l "$1"; }

# term_run ARGS-TEXT [KEY...]: types the command line, Enter and then the keys (tmux key names
# such as y, S-F6, M-2, Escape) in one burst, so that they are typed ahead of the run, and
# waits until the program has ended (its status is then in $STATUS).
term_run() {
  local line="kelvo $1; echo \$? >$WORK/status"
  shift
  local keys=()
  for key in "$@"; do keys+=(\; send-keys "$key"); done
  rm -f "$WORK/status"
  tmux -L "$SOCK" send-keys -l "$line" \; send-keys Enter "${keys[@]}"
  term_wait
}

term_wait() {
  for _ in $(seq 1 300); do
    [ -s "$WORK/status" ] && break
    sleep 0.05
  done
  sleep 0.2
  STATUS=$(cat "$WORK/status" 2>/dev/null || echo none)
}

# The pane as text, trailing blank rows dropped; with -e the colours as escape sequences.
term_screen() { tmux -L "$SOCK" capture-pane -p "$@" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }
term_row() { tmux -L "$SOCK" capture-pane -p "${@:2}" | sed -n "$1p"; }
term_cursor() { tmux -L "$SOCK" display -p '#{cursor_y} #{cursor_x}'; }
