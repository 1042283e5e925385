#!/bin/sh
# Each demo track model goes through osgconv to the binary format and back: what comes out still holds
# the animation manager on its top node with one animation of one time unit, a translation and a rotation
# channel per link.
#   track_model_round_trip.sh <run root> <vehicle>:<links> ...
set -eu
root=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for entry in "$@"; do
    vehicle=${entry%%:*}
    links=${entry##*:}
    osgconv "$root/assets/visualizers/models/physics/$vehicle/track.osgt" "$work/$vehicle.osgb" >/dev/null
    osgconv "$work/$vehicle.osgb" "$work/$vehicle.osgt" >/dev/null
    out="$work/$vehicle.osgt"
    fail() {
        echo "$vehicle: $1" >&2
        exit 1
    }
    # The manager is the top node's update callback: the first callback of the file.
    [ "$(grep -m1 -o 'osgAnimation::[A-Za-z]*Manager\|osg::[A-Za-z]*Callback' "$out")" = \
        osgAnimation::BasicAnimationManager ] || fail "no animation manager on the top node"
    grep -q '^ *Animations 1 {' "$out" || fail "not exactly one animation"
    grep -q '^ *Duration 1 *$' "$out" || fail "the animation does not last one time unit"
    grep -q "^ *Channels $((2 * links)) {" "$out" || fail "not two channels for each of $links links"
    [ "$(grep -c 'TargetName "link' "$out")" -eq $((2 * links)) ] || fail "channels without their links"
    echo "$vehicle: animation read back"
done
