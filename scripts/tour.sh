# Sourced by scripts/screenshots and scripts/peak-memory: plays the tour routes of
# tests/scenario/tour/routes.json headless on a built game.
#   tour_setup                     checks the build and jq, makes a scratch folder ($tour_scratch)
#   tour_route_count               how many routes there are
#   tour_route_name I              the name of route I
#   tour_route_shots I DIR         prints the --screenshot options of route I (one per line), into DIR
#   tour_play I DISPLAY [ARG...]   plays route I on a fresh save area at DISPLAY (WxH); ARG... go to
#                                  the game. $tour_wrapper (an array) goes before the game's path, so a
#                                  measuring tool can run it. Stderr goes to $tour_scratch/<name>.stderr.
here=${here:?}
build=${DINDOLO_BUILD_DIR:-$here/build}
tour=$here/tests/scenario/tour
game=$build/dindolo
tour_wrapper=()

tour_setup() {
  [[ -x $game ]] || { echo "no game program at $game: build first" >&2; exit 1; }
  [[ -d $build/data ]] || { echo "no data tree at $build/data: build first" >&2; exit 1; }
  command -v jq >/dev/null || { echo "jq is needed to read $tour/routes.json" >&2; exit 1; }
  tour_scratch=$(mktemp -d)
  trap 'rm -rf "$tour_scratch"' EXIT
}

tour_route_count() { jq '.routes | length' "$tour/routes.json"; }

tour_route() { jq -c ".routes[$1]" "$tour/routes.json"; }

tour_route_name() { tour_route "$1" | jq -r .name; }

tour_route_shots() {
  local frame file
  while IFS=$'\t' read -r frame file; do
    [[ $file =~ ^[A-Za-z0-9_-]+$ ]] || { echo "route $(tour_route_name "$1"): bad shot name $file" >&2; exit 1; }
    printf '%s\n' --screenshot "$frame:$2/$file.png"
  done < <(tour_route "$1" | jq -r '(.shots // [])[] | "\(.frame)\t\(.name // .scene)"')
}

tour_play() {
  local i=$1 display=$2
  shift 2
  [[ $display =~ ^[0-9]+x[0-9]+$ ]] || { echo "a display must be WxH, not $display" >&2; exit 1; }
  local route name save file
  route=$(tour_route "$i")
  name=$(jq -r .name <<<"$route")
  save=$tour_scratch/save-$name-$display
  rm -rf "$save"
  mkdir -p "$save"
  # Seeded save files: names are the tour's own, kept inside this route's save area.
  while IFS= read -r file; do
    [[ $file == */* || $file == .* ]] && { echo "route $name: bad save file name $file" >&2; exit 1; }
    jq -j --arg f "$file" '.save[$f]' <<<"$route" >"$save/$file"
  done < <(jq -r '(.save // {}) | keys[]' <<<"$route")

  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "${tour_wrapper[@]}" "$game" --headless \
    --frames "$(jq -r .frames <<<"$route")" \
    --script "$tour/$(jq -r .script <<<"$route")" \
    --save-dir "$save" --data-dir "$build/data" \
    --seed "$(jq -r '.seed // 3' <<<"$route")" \
    --clock "$(jq -r '.clock // "2026-12-30T10:00:00"' <<<"$route")" \
    --platform "$(jq -r '.platform // "android"' <<<"$route")" \
    --device-language "$(jq -r '.device_language // "en"' <<<"$route")" \
    --display "$display" \
    "$@" 2>"$tour_scratch/$name.stderr" ||
    { echo "route $name failed:" >&2; cat "$tour_scratch/$name.stderr" >&2; exit 1; }
}
