#!/usr/bin/env bash
# The folders depend one way down: a window folder includes no header of
# another window folder, ui/ includes none of theirs, and only app/ sees them
# all. The viewer uses no window of ZQ540. Prints every include that breaks
# the rule and fails when there is one.
set -u
root=${1:?source folder}
cd "$root" || exit 2
windows=(mainwin parameters patterns multi)
headers_of() { ls "$1"/*.h 2>/dev/null | xargs -n1 basename 2>/dev/null; }
bad=0
check() {  # check FROM TO: FROM must include no header of TO
    local from=$1 to=$2 h
    for h in $(headers_of "$to"); do
        # A header name both folders hold is the folder's own.
        [ -e "$from/$h" ] && continue
        if grep -nH -F "#include \"$h\"" "$from"/*.cpp "$from"/*.h 2>/dev/null; then bad=1; fi
    done
}
for a in "${windows[@]}" ui viewer; do
    for b in "${windows[@]}" app; do
        [ "$a" = "$b" ] || check "$a" "$b"
    done
done
check viewer ui
[ "$bad" -eq 0 ] && echo "layout: every include goes one way down"
exit "$bad"
