# CPU time of a running process from /proc/PID/stat, a share of one core, a wait until the
# process has gone quiet, and the processes of a wine prefix; sourced by bench/idle_cpu.sh and
# by the window's end-to-end test.

# cpu_ticks PID: the clock ticks the process has run so far, in user and system mode (the
# fields after the name, which is in parentheses and may hold spaces).
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# cpu_share TICKS SECONDS: TICKS of CPU time over SECONDS, in percent of one core ("0.13").
cpu_share() {
  awk -v t="$1" -v hz="$(getconf CLK_TCK)" -v s="$2" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

# wait_quiet PID [SECONDS]: returns once the process has run for at most one clock tick within
# a second (a window that has drawn and sleeps), or fails after SECONDS (default 30). Start-up
# (fonts, wine's own services) takes longer on a busy machine; counting before it has ended
# measures the start-up, not the idle window.
wait_quiet() {
  local pid=$1 left=${2:-30} before
  while [ "$left" -gt 0 ]; do
    before=$(cpu_ticks "$pid")
    sleep 1
    [ $(($(cpu_ticks "$pid") - before)) -le 1 ] && return 0
    left=$((left - 1))
  done
  return 1
}

# prefix_pid NAME PREFIX: a process whose name (/proc/PID/comm, at most 15 characters) matches
# the pattern NAME whole and that was started for the wine prefix PREFIX, as the WINEPREFIX in
# its environment tells (other prefixes on the machine have servers and programs of their own);
# the last that pgrep lists, and a failure when there is none.
prefix_pid() {
  local pid found=""
  for pid in $(pgrep -x "$1"); do
    grep -qzxF "WINEPREFIX=$2" "/proc/$pid/environ" 2>/dev/null && found=$pid
  done
  [ -n "$found" ] && echo "$found"
}
