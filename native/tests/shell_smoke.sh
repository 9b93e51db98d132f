#!/usr/bin/env bash
# Starts the real program on the display, waits for its window, screenshots it
# and checks that the page was drawn (not a blank or black window).
set -euo pipefail
binary=$1
out=$2
mkdir -p "$(dirname "$out")"
log=${out%.png}.log

"$binary" >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quorvel$' | head -n1)
[[ -n $window ]] || { echo "no window"; cat "$log"; exit 1; }
# Let the page paint; the pixel check below decides whether it did.
for _ in $(seq 1 40); do
  sleep 0.25
  import -window "$window" "$out" 2>/dev/null || continue
  # Standard deviation of the grey levels: 0 for a blank window, well above for text on a background.
  spread=$(convert "$out" -colorspace Gray -format '%[fx:standard_deviation]' info:)
  mean=$(convert "$out" -colorspace Gray -format '%[fx:mean]' info:)
  # The page's background reaches every corner of the window.
  corners=$(convert "$out" -colorspace Gray \( +clone -gravity NorthWest -crop 16x16+0+0 \) \
    \( -clone 0 -gravity SouthEast -crop 16x16+0+0 \) -delete 0 -format '%[fx:minima] ' info: | tr -d '\n')
  if awk -v s="$spread" -v m="$mean" -v c="$corners" 'BEGIN { split(c, v, " "); exit !(s > 0.01 && m > 0.8 && v[1] > 0.9 && v[2] > 0.9) }'; then
    echo "window $window drawn: mean $mean, spread $spread -> $out"
    exit 0
  fi
done
echo "the window never showed the page (mean $mean, spread $spread)"
exit 1
