# Set-up shared by the whole-process benchmarks (sourced, not run): the system tool
# folders on PATH, mtools without its drive check, an installer for the peers and the
# memory meter (tools of the benchmarks only), a clock in microseconds and a median.
export PATH="$PATH:/usr/sbin:/sbin"
export MTOOLS_SKIP_CHECK=1

actualizado=0
# instalar COMMAND PACKAGE: installs PACKAGE unless COMMAND is already there.
instalar() {
  command -v "$1" >/dev/null 2>&1 && return
  if [ "$actualizado" = 0 ]; then apt-get update >/dev/null; actualizado=1; fi
  apt-get install -y "$2" >/dev/null
}

ahora_us() { echo $(($(date +%s%N) / 1000)); }
mediana() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {
  if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
