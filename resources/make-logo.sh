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

# The mark is drawn at this fraction of its full size about the image's centre, so that
# the header leaves a visible gap between the logo and the maker's name beside it.
size=0.85

# Every point and length below is given at full size and scaled here.
draw() {
    awk -v k="${size}" -v shape="$1" 'BEGIN {
        pi = atan2 (0, -1); c = 128
        if (shape == "ring")
        {
            # One filled outline (ImageMagick closes stroked open paths, so the arc is not
            # stroked): the outer edge from -10 to 280 degrees, then the inner edge back.
            for (a = -10; a <= 280; a += 2) printf "%.2f,%.2f ", c + k * 106 * cos (a * pi / 180), c + k * 106 * sin (a * pi / 180)
            for (a = 280; a >= -10; a -= 2) printf "%.2f,%.2f ", c + k * 82 * cos (a * pi / 180), c + k * 82 * sin (a * pi / 180)
        }
        else if (shape == "ends")
        {
            # The ring'"'"'s round ends.
            split ("-10 280", angles, " ")
            for (i = 1; i <= 2; ++i)
            {
                x = c + k * 94 * cos (angles[i] * pi / 180); y = c + k * 94 * sin (angles[i] * pi / 180)
                printf "circle %.2f,%.2f %.2f,%.2f ", x, y, x + k * 12, y
            }
        }
        else
        {
            # A circle "circle cx cy r" or a bar "bar x0 y0 x1 y1", rounded by 5.
            split (shape, p, " ")
            if (p[1] == "circle")
                printf "circle %.2f,%.2f %.2f,%.2f", c + k * (p[2] - c), c + k * (p[3] - c), c + k * (p[2] - c), c + k * (p[3] - c) - k * p[4]
            else
                printf "roundrectangle %.2f,%.2f %.2f,%.2f %.2f,%.2f", c + k * (p[2] - c), c + k * (p[3] - c), c + k * (p[4] - c), c + k * (p[5] - c), k * 5, k * 5
        }
    }'
}

convert -size 256x256 xc:none \
    -fill "${purple}" -draw "$(draw "circle 128 128 68")" \
    -fill "${amber}" -draw "polygon $(draw ring)" -draw "$(draw ends)" \
    -fill white -draw "$(draw "circle 194 62 16")" \
    -fill "${lilac}" -draw "$(draw "bar 93 108 111 148")" \
    -fill white -draw "$(draw "bar 119 88 137 168")" \
    -fill "${lilac}" -draw "$(draw "bar 145 100 163 156")" \
    -define png:exclude-chunks=date,time +set date:create +set date:modify -strip \
    PNG32:corvane_icon__256.png
