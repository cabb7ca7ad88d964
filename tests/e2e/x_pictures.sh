# Helpers for checking a window's picture under Xvfb by its pixels: xwd
# takes it, netpbm masks, cuts and counts. Sourced after x_session.sh.

require_picture_tools() {
  local tool
  for tool in xwd xwdtopnm ppmhist ppmcolormask pamcut pamflip pamtable; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (Debian packages x11-apps and netpbm)"
      exit "$SKIPPED"
    fi
  done
}

# Window $1's picture into the PPM file $2.
take_picture() {
  xwd -silent -id "$1" | xwdtopnm 2>/dev/null >"$2" && [ -s "$2" ]
}

# How many pixels of picture $1 have the colour R G B ($2 $3 $4).
count_colour() {
  ppmhist -noheader "$1" | awk -v r="$2" -v g="$3" -v b="$4" '$1 == r && $2 == g && $3 == b { n = $5 } END { print n + 0 }'
}

# Red text however smoothed: pixels whose red is well above green and blue.
count_reddish() {
  ppmhist -noheader "$1" | awk '$1 > 120 && $2 * 2 < $1 && $3 * 2 < $1 { n += $5 } END { print n + 0 }'
}

# One line per row of picture $1, a 0 for each pixel of colour R G B ($2
# $3 $4) and a 1 for any other.
colour_rows() {
  ppmcolormask "rgb:$(printf '%02x/%02x/%02x' "$2" "$3" "$4")" "$1" | pamtable
}

# The plot's frame: the black rows longest in black, top and bottom, from
# their first black pixel to their last. Prints left top right bottom.
plot_frame() {
  colour_rows "$1" 0 0 0 | awk '
    { n = 0; first = -1; for (i = 1; i <= NF; i++) if ($i == 0) { n++; if (first < 0) first = i - 1; last = i - 1 }
      if (n > best) { best = n; top = NR - 1; left = first; right = last }
      if (n == best) bottom = NR - 1 }
    END { print left, top, right, bottom }'
}

# How many columns strictly inside the plot's frame of picture $1 hold no
# pixel of colour R G B ($2 $3 $4).
columns_without() {
  local left top right bottom
  read -r left top right bottom < <(plot_frame "$1")
  [ -n "$bottom" ] && [ "$((right - left))" -gt 2 ] && [ "$((bottom - top))" -gt 2 ] || { echo "no frame"; return; }
  ppmcolormask "rgb:$(printf '%02x/%02x/%02x' "$2" "$3" "$4")" "$1" |
    pamcut -left $((left + 1)) -top $((top + 1)) -width $((right - left - 1)) -height $((bottom - top - 1)) |
    pamflip -transpose | pamtable | awk '{ found = 0; for (i = 1; i <= NF && !found; i++) found = $i == 0; missing += !found }
                                         END { print missing + 0 }'
}
