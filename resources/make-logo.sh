#!/usr/bin/env bash
# Draws the program's logo, corvane_icon__256.png: a 256 x 256 RGBA mark on a transparent
# ground. An amber ring, open at the upper right, stands for a signal's round trip; the
# white dot at the opening is the pulse leaving and coming back; the three bars inside are
# a level meter. Needs ImageMagick's convert and awk; the PNG it makes is committed, so a
# build never runs this script.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

amber='#ffd040'
purple='#705090'
lilac='#9882af'

# The ring as one filled outline (ImageMagick closes stroked open paths, so the arc is not
# stroked): the outer edge from -10 to 280 degrees, then the inner edge back, with round ends.
ring=$(awk 'BEGIN {
    pi = atan2 (0, -1); cx = 128; cy = 128; outer = 106; inner = 82
    for (a = -10; a <= 280; a += 2) printf "%.2f,%.2f ", cx + outer * cos (a * pi / 180), cy + outer * sin (a * pi / 180)
    for (a = 280; a >= -10; a -= 2) printf "%.2f,%.2f ", cx + inner * cos (a * pi / 180), cy + inner * sin (a * pi / 180)
}')
ends=$(awk 'BEGIN {
    pi = atan2 (0, -1); cx = 128; cy = 128; r = 94
    split ("-10 280", angles, " ")
    for (i = 1; i <= 2; ++i)
    {
        x = cx + r * cos (angles[i] * pi / 180); y = cy + r * sin (angles[i] * pi / 180)
        printf "circle %.2f,%.2f %.2f,%.2f ", x, y, x + 12, y
    }
}')

convert -size 256x256 xc:none \
    -fill "${purple}" -draw "circle 128,128 128,60" \
    -fill "${amber}" -draw "polygon ${ring}" -draw "${ends}" \
    -fill white -draw "circle 194,62 194,46" \
    -fill "${lilac}" -draw "roundrectangle 93,108 111,148 5,5" \
    -fill white -draw "roundrectangle 119,88 137,168 5,5" \
    -fill "${lilac}" -draw "roundrectangle 145,100 163,156 5,5" \
    -define png:exclude-chunks=date,time +set date:create +set date:modify -strip \
    PNG32:corvane_icon__256.png
