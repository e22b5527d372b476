#!/usr/bin/env bash
# Checks of the program `game` as a person runs it: check_game.sh GAME START_WALK CHECK.
# Each check prints what went wrong and exits non-zero when the program misbehaves.
set -uo pipefail
game="$1"
walk="$2"
check="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

fail() {
    echo "FAIL: $*"
    exit 1
}

# Runs the game; keeps its exit code in $code and its standard error in $work/err.
play() {
    "$game" "$@" >"$work/out" 2>"$work/err"
    code=$?
}

expect_error() {
    grep -qF -- "$1" "$work/err" || fail "no message \"$1\" in: $(cat "$work/err")"
}

# From a scene's first visit to its tenth: the textures in use (the same each run of a seed) no
# more than 10 % and 1 MB more; the resident memory, which keeps what the busiest scene between
# the visits took from the system, no more than 50 % more. Under the sanitizers, whose quarantine
# and shadow memory grow as the run goes on, the textures only.
flat_memory() {
    local pattern='^scene ([0-9]+): [0-9]+ visits, ([0-9.]+) MB at the first, ([0-9.]+) MB at the tenth; textures ([0-9.]+) MB at the first, ([0-9.]+) MB at the tenth$'
    local line seen=0
    while IFS= read -r line; do
        [[ "$line" =~ $pattern ]] || continue
        seen=1
        local scene="${BASH_REMATCH[1]}" first="${BASH_REMATCH[2]}" tenth="${BASH_REMATCH[3]}"
        local firstTextures="${BASH_REMATCH[4]}" tenthTextures="${BASH_REMATCH[5]}"
        awk -v a="$firstTextures" -v b="$tenthTextures" 'BEGIN { exit !(b <= a * 1.1 + 1) }' ||
            fail "scene $scene's textures grew from $firstTextures MB to $tenthTextures MB"
        [ -n "${GAME_SANITIZED:-}" ] && continue
        awk -v a="$first" -v b="$tenth" 'BEGIN { exit !(b <= a * 1.5) }' ||
            fail "scene $scene's resident memory grew from $first MB to $tenth MB"
    done <"$1"
    [ "$seen" -eq 1 ] || fail "no scene was visited ten times: $(cat "$1")"
}

case "$check" in
walk-twice)
    play --headless --out "$work/first"
    [ "$code" -eq 0 ] || fail "the start walk failed ($code): $(cat "$work/err")"
    play --headless --out "$work/second"
    [ "$code" -eq 0 ] || fail "the second start walk failed ($code)"
    ls "$work/first"/*.png >/dev/null 2>&1 || fail "no screenshots in $work/first"
    for file in "$work/first"/*; do
        cmp -s "$file" "$work/second/$(basename "$file")" || fail "$(basename "$file") differs"
    done
    ;;
random)
    play --headless --random 300 --seed 7 --out "$work/first"
    [ "$code" -eq 0 ] || fail "the random play failed ($code): $(tail -n 3 "$work/err")"
    grep -q "^game: random play, seed 7: [0-9]* actions" "$work/out" || fail "no account: $(cat "$work/out")"
    play --headless --random 300 --seed 7 --out "$work/second"
    cmp -s "$work/first/log.txt" "$work/second/log.txt" || fail "the same seed played another game"
    flat_memory "$work/out"
    ;;
bad-line)
    printf 'wait 1\ntap\n' >"$work/bad.walk"
    play --headless --script "$work/bad.walk" --out "$work/out-folder"
    [ "$code" -eq 2 ] || fail "exit code $code, not 2"
    expect_error "bad.walk:2: tap takes a node name or a point"
    ;;
failed-expectation)
    printf 'wait 0.1\nexpect node no_such_node within 0.5\nscreenshot never\n' >"$work/x.walk"
    play --headless --script "$work/x.walk" --out "$work/o"
    [ "$code" -eq 1 ] || fail "exit code $code, not 1"
    expect_error "x.walk:2: expect node no_such_node within 0.5: waited 0.5 s for the node"
    [ ! -e "$work/o/never.png" ] || fail "the walk went on after the failed step"
    grep -q "^FAILED .*x.walk:2:" "$work/o/log.txt" || fail "log.txt does not end with the failure"
    ;;
unknown-node)
    printf 'tap no_such_node\n' >"$work/u.walk"
    play --headless --script "$work/u.walk" --out "$work/o"
    [ "$code" -eq 1 ] || fail "exit code $code, not 1"
    expect_error "u.walk:1: tap no_such_node: no node \"no_such_node\" is shown"
    ;;
missing-pack)
    play --headless --assets "$work/nothing" --out "$work/o"
    [ "$code" -eq 2 ] || fail "exit code $code, not 2"
    expect_error "no asset pack in $work/nothing: build it with"
    ;;
bad-argument)
    play --headless --size 0x7
    [ "$code" -eq 2 ] || fail "exit code $code, not 2"
    expect_error "--size takes WIDTHxHEIGHT"
    ;;
window)
    command -v xvfb-run >/dev/null || { echo "no xvfb-run"; exit 77; }
    xvfb-run -a -s "-screen 0 1600x900x24" "$game" --window --script "$walk" --out "$work/window" \
        >"$work/out" 2>"$work/err"
    code=$?
    [ "$code" -eq 0 ] || fail "the window walk failed ($code): $(cat "$work/err")"
    play --headless --script "$walk" --out "$work/headless"
    for file in "$work/headless"/*.png; do
        window="$work/window/$(basename "$file")"
        cmp -s "$file" "$window" || difference="$("$(dirname "$0")/close_pictures.py" "$file" "$window")" ||
            fail "the window's $(basename "$file") differs from the headless one: $difference"
    done
    ;;
*)
    fail "unknown check $check"
    ;;
esac
echo "passed: $check"
