#!/usr/bin/env bash
# The Sharpen / Blur dialog's value 2 (Sharpen(2, 4): value + 0.2 x (value - 5 x 5 mean)) on the
# generated 6000 x 4000 photo beside ImageMagick's -unsharp 2x2+0.2+0 (gain on value - local
# mean, sigma 2), best of 5 each: twbench sharpen times the operation alone (load not timed);
# ImageMagick's operation is convert with -unsharp minus convert without it on the same PAM.
# A policy of our own raises ImageMagick's memory and map limits, so that its 24 MP pixel cache
# stays in memory (-debug cache must show no disk cache). Then the colour dialog's preview steps
# (tw_bench_editing). Targets: twbench sharpen at most 1.2 x ImageMagick's operation; the colour
# dialog's fit-mode slider step at most 33 ms.
set -euo pipefail
BIN="${TW_BENCH_BIN:?run through scripts/bench editing}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cat >"$dir/policy.xml" <<'XML'
<policymap>
  <policy domain="resource" name="memory" value="4GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="area" value="1GP"/>
</policymap>
XML
export MAGICK_CONFIGURE_PATH="$dir"
CONVERT=/usr/bin/convert
"$BIN/twbench" decode generated "$dir/photo.pam" 2>/dev/null
# Both read the same pixels as PPM (our reader takes PPM, not PAM).
$CONVERT "$dir/photo.pam" "$dir/photo.ppm"
echo "cores: $(nproc), ImageMagick threads: $($CONVERT -list resource | awk '/Thread/ {print $2}')"
if $CONVERT "$dir/photo.ppm" -debug cache -unsharp 2x2+0.2+0 "$dir/im.pam" 2>&1 | grep -qi 'disk'; then
  echo "ImageMagick put its pixel cache on disk: the figures below are not comparable" >&2
fi

now() { date +%s%N; }
best() { sort -g | head -1; }
ours=() im=() plain=()
for i in 1 2 3 4 5; do
  ours+=("$("$BIN/twbench" sharpen "$dir/photo.ppm" "$dir/ours.pam" 2 2>&1 | sed -n 's/^sharpen: \([0-9.]*\) ms/\1/p')")
  a=$(now); $CONVERT "$dir/photo.ppm" -unsharp 2x2+0.2+0 "$dir/im.pam"; b=$(now)
  im+=("$(echo "($b - $a) / 1000000" | bc -l)")
  a=$(now); $CONVERT "$dir/photo.ppm" "$dir/plain.pam"; b=$(now)
  plain+=("$(echo "($b - $a) / 1000000" | bc -l)")
done
o=$(printf '%s\n' "${ours[@]}" | best)
u=$(printf '%s\n' "${im[@]}" | best)
p=$(printf '%s\n' "${plain[@]}" | best)
op=$(echo "$u - $p" | bc -l)
printf 'twbench sharpen 2: %.1f ms\n' "$o"
printf 'ImageMagick -unsharp 2x2+0.2+0: %.1f ms whole, %.1f ms without it, operation %.1f ms\n' "$u" "$p" "$op"
printf 'ratio: %.2f x (target 1.2 x)\n' "$(echo "$o / $op" | bc -l)"

"$BIN/tw_bench_editing" --benchmark_min_time=1 | tee "$dir/editing.txt"
step=$(awk '$1 == "EnhanceColors/Step/fit/real_time" {print $2}' "$dir/editing.txt")
printf 'colour dialog fit-mode slider step: %s ms (target 33 ms)\n' "$step"
