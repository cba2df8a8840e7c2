#!/usr/bin/env bash
# Installs the build into a scratch prefix, moves the prefix, and builds and
# runs a program of one's own against the installed Fillgauge package (the
# project beside this script), then builds the example of docs/.
#
# Usage: run_consumer.sh BUILD_DIR CMAKE GENERATOR CXX_COMPILER DOCS_EXAMPLE_DIR
set -euo pipefail
build=$1 cmake=$2 generator=$3 cxx=$4 example=$5
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d /tmp/zq540-fillgauge-consumer-XXXXXX)
trap '[ -n "${ZQ_KEEP:-}" ] || rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
fail() { echo "fillgauge consumer: FAIL: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$work/installed" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
# The package is found where the prefix is, not where it was installed.
mv "$work/installed" "$work/prefix"
prefix=$work/prefix

# The library: versioned file, SONAME link and the link for the linker.
real=$(cd "$prefix" && ls libFillgauge.so.*.*.* 2>/dev/null | head -1)
[ -n "$real" ] || fail "no versioned libFillgauge.so.X.Y.Z in the prefix"
soname=$(objdump -p "$prefix/$real" | awk '$1 == "SONAME" { print $2 }')
echo "fillgauge consumer: $real, SONAME $soname"
[ "$(readlink "$prefix/$soname")" = "$real" ] || fail "$soname does not lead to $real"
[ "$(readlink "$prefix/libFillgauge.so")" = "$soname" ] || fail "libFillgauge.so does not lead to $soname"

configure_build() {
    local src=$1 bin=$2
    "$cmake" -S "$src" -B "$bin" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$prefix" >"$bin.log" 2>&1 \
        || { cat "$bin.log"; fail "configuring $src"; }
    "$cmake" --build "$bin" >>"$bin.log" 2>&1 || { cat "$bin.log"; fail "building $src"; }
}

configure_build "$here" "$work/consumer"
loaded=$(ldd "$work/consumer/fillgauge_consumer" | awk '$1 ~ /^libFillgauge/ { print $3 }')
[ -n "$loaded" ] && [ "$(readlink -f "$loaded")" = "$(readlink -f "$prefix/$soname")" ] || fail "the consumer loads '$loaded', not the prefix's $soname"
QT_QPA_PLATFORM=offscreen "$work/consumer/fillgauge_consumer" || fail "the consumer's checks"
configure_build "$example" "$work/example"
echo "fillgauge consumer: the example of docs/ builds"
