#!/usr/bin/env bash
# Binary download and upload of one random file from the local pyftpdlib server: curl against our FTP engine.
# Usage: bench/ftp_bench.sh
#   PD_BENCH_MIB=64       size of the file in MiB (the transfer-speed goals are judged at 256)
#   PD_BENCH_BUILD=DIR    build tree (default build/bench; its own Wine prefix)
#   PD_BENCH_NO_PAUSE=0   skip the extra engine run with the pacing pause set to 0
#   PD_BENCH_PACED=0      skip the engine run with its own pacing (about 2 minutes per direction at 256 MiB)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PD_BENCH_BUILD:-$root/build/bench}
mib=${PD_BENCH_MIB:-64}
nopause=${PD_BENCH_NO_PAUSE:-1}
paced=${PD_BENCH_PACED:-1}
bytes=$((mib * 1024 * 1024))

command -v curl >/dev/null || { echo "curl is missing: run scripts/setup.sh" >&2; exit 1; }

. "$root/bench/ftp_common.sh"
ftp_bench_setup pyftpd
url="ftp://$user:$pass@127.0.0.1:$port"

head -c "$bytes" /dev/urandom > "$home/bench.bin"
results="$work/results"
: > "$results"

# Transfer time only (sign-on excluded), as the engine's figure is the FtpDownload/FtpUpload call alone.
curl_run() {
  local direction=$1; shift
  local t
  t=$(curl -sS --fail -w '%{time_pretransfer} %{time_total}' "$@")
  awk -v d="$direction" -v b="$bytes" -v t="$t" 'BEGIN { split(t, a, " "); s = a[2] - a[1];
    printf "curl %s bytes=%d seconds=%.3f mbps=%.3f\n", d, b, s, (s > 0 ? b / s / 1e6 : 0) }' >> "$results"
}
curl_run download -o "$work/curl-down.bin" "$url/bench.bin"
curl_run upload -T "$home/bench.bin" "$url/curl-up.bin"

engine_run() {
  local tool=$1; shift
  (
    export BUILD_DIR="$build"
    . "$root/scripts/wine-env.sh"
    wine "$exe" 127.0.0.1 "$port" "$user" "$pass" bench.bin "Z:${work//\//\\}\\$tool-down.bin" "$tool-up.bin" "$@" \
      </dev/null >"$work/$tool.out" 2>"$work/$tool.err"
  ) || { echo "$tool run failed:" >&2; cat "$work/$tool.err" >&2; exit 1; }
  tr -d '\r' < "$work/$tool.out" | sed -n "s/^RESULT engine /$tool /p" >> "$results"
}
[ "$paced" = 1 ] && engine_run engine
[ "$nopause" = 1 ] && engine_run engine-nopause --no-pause

checked=("$work/curl-down.bin" "$home/curl-up.bin")
[ "$paced" = 1 ] && checked+=("$work/engine-down.bin" "$home/engine-up.bin")
[ "$nopause" = 1 ] && checked+=("$work/engine-nopause-down.bin" "$home/engine-nopause-up.bin")
ftp_bench_same "${checked[@]}"

echo "File: $bytes bytes ($mib MiB), pyftpdlib on 127.0.0.1, passive, binary. MB = 10^6 bytes."
awk '
  { for (i = 3; i <= NF; i++) { split($i, kv, "="); f[$1 " " $2, kv[1]] = kv[2] } rows[++n] = $1 " " $2 }
  END {
    printf "%-16s %-9s %9s %9s\n", "tool", "direction", "seconds", "MB/s"
    for (i = 1; i <= n; i++) { split(rows[i], r, " "); printf "%-16s %-9s %9.3f %9.3f\n", r[1], r[2], f[rows[i], "seconds"], f[rows[i], "mbps"] }
    split("download upload", ds, " ")
    for (j = 1; j <= 2; j++) {
      c = f["curl " ds[j], "mbps"]; e = f["engine " ds[j], "mbps"]
      if (c > 0 && e > 0) printf "ratio engine/curl %-9s %.4f (curl %.1fx faster)\n", ds[j], e / c, (e > 0 ? c / e : 0)
      n = f["engine-nopause " ds[j], "mbps"]
      if (c > 0 && n > 0) printf "goal pacing off %-9s %.3f of curl (goal at least 0.5): %s\n", ds[j], n / c, (n / c >= 0.5 ? "met" : "NOT met")
      cap = 40 * 4096 / 0.1 / 1e6
      if (e > 0) printf "goal pacing on  %-9s %.1f%% of the cap (goal at least 95%%): %s\n", ds[j], e / cap * 100, (e / cap >= 0.95 ? "met" : "NOT met")
    }
    printf "pacing cap: 40 x 4096 bytes per 100 ms pause = at most %.3f MB/s\n", 40 * 4096 / 0.1 / 1e6
  }' "$results"
