# CPU time of a running process from /proc/PID/stat, and a share of one core; sourced by
# bench/idle_cpu.sh and by the window's end-to-end test.

# cpu_ticks PID: the clock ticks the process has run so far, in user and system mode (the
# fields after the name, which is in parentheses and may hold spaces).
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# cpu_share TICKS SECONDS: TICKS of CPU time over SECONDS, in percent of one core ("0.13").
cpu_share() {
  awk -v t="$1" -v hz="$(getconf CLK_TCK)" -v s="$2" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}
