#!/bin/sh
# Runs the commands of the documentation pages against a build tree and the
# simulated driver, and checks what the pages promise about themselves:
# - every fenced block has a language; a ```sh block is run as a script and
#   must succeed; a ```console block is a transcript: each "$ " line is run,
#   the lines under it are its output (standard output and error together,
#   carriage returns removed), and a last line "[N]" its exit code (else 0);
# - a command block that must not run here (it installs packages, needs a
#   display, real hardware or minutes of building) is marked on the line just
#   above its fence with "<!-- not run: REASON -->", and is listed, never
#   skipped silently; ```bash, ```shell and the Windows command languages are
#   refused unless so marked;
# - a path to a script of the tree named in any block exists;
# - relative links between the pages lead to files that exist;
# - a file or folder of the tree named in a code span (`tests/cli/`) exists;
# - in a table introduced by "<!-- program texts -->", each code span of a
#   row's first cell, cut at every "…", is text found as it is in the
#   program's sources (app/, cli/, gpib/, numbers/, transfer/, drivers/).
# The pages' commands run in a scratch folder where `build` is the build
# tree, with the programs installed from it under usr/ first on PATH, in a
# clean environment (LC_ALL=C, no display).
# Usage: run_doc_commands.sh SOURCE_DIR BUILD_DIR CMAKE_COMMAND
set -u
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
cmake=$3
pages="README.md docs/guide-operateur.md docs/viewer.md docs/architecture.md docs/testing.md docs/benchmarks.md"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL $*" >&2
  failures=$((failures + 1))
}

# The programs as an operator gets them: nicolet2081-demo finds the
# simulator from where it is installed.
if ! "$cmake" --install "$build_dir" --prefix "$scratch/usr" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  echo "FAIL cmake --install of $build_dir" >&2
  exit 1
fi

# Cuts a page into its fenced blocks: block files K.sh / K.console / K.other
# under $2, with K.line (the fence's line), K.tag and, when marked, K.skip.
# Problems of form go to $2/problems, one a line.
split_page() {  # page, folder
  mkdir -p "$2"
  awk -v out="$2" '
    function problem(text) { print FILENAME ":" NR ": " text >> (out "/problems") }
    !inside && /^[ \t]*```/ {
      inside = 1; count++; file = out "/" count
      tag = $0; sub(/^[ \t]*```[ \t]*/, "", tag); sub(/[ \t].*$/, "", tag)
      print NR > (file ".line"); close(file ".line")
      print tag > (file ".tag"); close(file ".tag")
      if (skip != "") { print skip > (file ".skip"); close(file ".skip") }
      if (tag == "") problem("a fenced block without a language (sh, console, text...)")
      command = (tag == "sh" || tag == "console" || tag == "bat" || tag == "powershell")
      if (tag == "bash" || tag == "shell" || tag == "zsh" || tag == "shell-session")
        problem("```" tag ": write ```sh (a script) or ```console (a transcript)")
      if (skip != "" && !command) problem("<!-- not run --> above a block that is no command block")
      if ((tag == "bat" || tag == "powershell") && skip == "")
        problem("Windows commands cannot run here: mark them <!-- not run: REASON -->")
      body = file "." (tag == "sh" ? "sh" : tag == "console" ? "console" : "other")
      printf "" > body
      skip = ""; next
    }
    inside && /^[ \t]*```[ \t]*$/ { inside = 0; close(body); next }
    inside { print > body; next }
    {
      if (match($0, /^[ \t]*<!-- not run:.*-->[ \t]*$/)) {
        skip = $0; sub(/^[ \t]*<!-- not run:[ \t]*/, "", skip); sub(/[ \t]*-->[ \t]*$/, "", skip)
        if (skip == "") problem("<!-- not run: --> without a reason")
        if (skip == "") skip = "?"
      } else if ($0 !~ /^[ \t]*$/) {
        skip = ""
      }
    }
    END { if (inside) problem("a fenced block that never ends") }
  ' "$1"
}

# Runs one transcript; every command in the same folder and environment.
run_console() {  # block file, page, line, work folder
  awk -v out="$1.d" '
    BEGIN { n = 0 }
    /^\$ / { n++; cmd = $0; sub(/^\$ /, "", cmd); print cmd > (out "/" n ".cmd"); printf "" > (out "/" n ".expected"); next }
    n > 0 { print >> (out "/" n ".expected") }
    END { print n > (out "/count") }
  ' "$1"
  count=$(cat "$1.d/count")
  [ "$count" -gt 0 ] || fail "$2:$3: a console block without a \"\$ \" command"
  c=1
  while [ "$c" -le "$count" ]; do
    cmd=$(cat "$1.d/$c.cmd")
    expected_code=0
    last=$(tail -n 1 "$1.d/$c.expected")
    case "$last" in
      \[[0-9]*\])
        expected_code=${last#[}
        expected_code=${expected_code%]}
        sed '$d' "$1.d/$c.expected" >"$1.d/$c.want"
        ;;
      *) cp "$1.d/$c.expected" "$1.d/$c.want" ;;
    esac
    (cd "$4" && run_clean sh -c "$cmd") >"$1.d/$c.raw" 2>&1
    code=$?
    tr -d '\r' <"$1.d/$c.raw" >"$1.d/$c.got"
    if [ "$code" -ne "$expected_code" ]; then
      fail "$2:$3: \$ $cmd: exit code $code, the page says $expected_code"
      cat "$1.d/$c.got" >&2
    elif ! cmp -s "$1.d/$c.want" "$1.d/$c.got"; then
      fail "$2:$3: \$ $cmd: the output differs from the page (- page, + program)"
      diff -u "$1.d/$c.want" "$1.d/$c.got" | tail -n +3 >&2
    fi
    c=$((c + 1))
  done
}

# The environment a reader's shell would have on a machine without a display,
# plus the sanitizers' settings of a sanitizer build.
run_clean() {
  env -i HOME="$home" PATH="$scratch/usr/bin:/usr/bin:/bin" LC_ALL=C TMPDIR="$scratch/tmp" \
    XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$runtime" \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} \
    ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} "$@"
}

mkdir -p "$scratch/tmp"
runtime="$scratch/runtime"
mkdir -m 700 "$runtime"
ran=0
not_run=0
for page in $pages; do
  [ -f "$source_dir/$page" ] || { fail "$page is missing"; continue; }
  name=$(echo "$page" | tr '/.' '__')
  blocks="$scratch/blocks/$name"
  split_page "$source_dir/$page" "$blocks"
  [ -f "$blocks/problems" ] && while IFS= read -r problem; do fail "${problem#"$source_dir"/}"; done <"$blocks/problems"

  # Each page's commands share one folder, in the page's order.
  work="$scratch/work/$name"
  home="$work"
  mkdir -p "$work"
  ln -s "$build_dir" "$work/build"
  k=0
  while [ -f "$blocks/$((k + 1)).tag" ]; do
    k=$((k + 1))
    block="$blocks/$k"
    line=$(cat "$block.line")
    # Scripts of the tree that a block names, run or not.
    for body in "$block.sh" "$block.console" "$block.other"; do
      [ -f "$body" ] || continue
      case "$body" in *.other) [ "$(cat "$block.tag")" = bat ] || continue ;; esac
      for path in $(grep -oE '(^|[ ;(&|])(\./)?(scripts|bench|tests|\.ci)/[A-Za-z0-9_./-]+' "$body" |
        sed -E 's/^[ ;(&|]//; s|^\./||'); do
        [ -e "$source_dir/$path" ] || fail "$page:$line: $path does not exist in the tree"
      done
    done
    if [ -f "$block.skip" ]; then
      echo "not run  $page:$line ($(cat "$block.skip"))"
      not_run=$((not_run + 1))
      continue
    fi
    if [ -f "$block.sh" ]; then
      if ! (cd "$work" && run_clean sh -eu "$block.sh") >"$block.out" 2>&1; then
        fail "$page:$line: the sh block fails:"
        sed 's/^/  /' "$block.out" >&2
      fi
      echo "ran      $page:$line (sh)"
      ran=$((ran + 1))
    elif [ -f "$block.console" ]; then
      mkdir -p "$block.console.d"
      run_console "$block.console" "$page" "$line" "$work"
      echo "ran      $page:$line (console)"
      ran=$((ran + 1))
    fi
  done

  # Relative links: the file (or folder) must be there.
  grep -oE '\]\([^)[:space:]]+\)' "$source_dir/$page" | sed -E 's/^\]\(//; s/\)$//' | while IFS= read -r target; do
    case "$target" in http://* | https://* | mailto:* | \#*) continue ;; esac
    file=${target%%#*}
    [ -e "$(dirname "$source_dir/$page")/$file" ] || echo "$target"
  done >"$scratch/broken"
  while IFS= read -r target; do fail "$page: the link $target leads to no file"; done <"$scratch/broken"

  # Files and folders of the tree named in code spans, as `tests/cli/`:
  # they must be there (a span with a wildcard or an ellipsis is a pattern).
  grep -oE '`(tests|scripts|bench|docs)/[A-Za-z0-9_./-]*`' "$source_dir/$page" | tr -d '`' | sort -u |
    while IFS= read -r path; do
      [ -e "$source_dir/$path" ] || echo "$path"
    done >"$scratch/missing"
  while IFS= read -r path; do fail "$page: $path does not exist in the tree"; done <"$scratch/missing"

  # Texts the program shows, quoted in marked tables.
  awk '
    /^<!-- program texts -->[ \t]*$/ { marked = 1; next }
    marked && /^[ \t]*$/ { marked = 0; next }
    marked && /^\|/ {
      cell = $0; sub(/^\|/, "", cell); sub(/\|.*$/, "", cell)
      while (match(cell, /`[^`]+`/)) {
        span = substr(cell, RSTART + 1, RLENGTH - 2); cell = substr(cell, RSTART + RLENGTH)
        n = split(span, parts, "…")
        for (k = 1; k <= n; k++) if (parts[k] ~ /[^ ]/) print NR "\t" parts[k]
      }
    }
  ' "$source_dir/$page" >"$scratch/texts"
  while IFS="$(printf '\t')" read -r line text; do
    grep -rqF -- "$text" "$source_dir/app" "$source_dir/cli" "$source_dir/gpib" "$source_dir/numbers" \
      "$source_dir/transfer" "$source_dir/drivers" ||
      fail "$page:$line: \"$text\" is not in the program's sources"
  done <"$scratch/texts"
done

# The continuous integration runs the test command the README gives.
ci=$(sed -n 's/^exec //p' "$source_dir/.ci/run")
grep -qxF "$ci" "$source_dir/README.md" || grep -qF "$ci " "$source_dir/README.md" ||
  fail ".ci/run runs '$ci', which the README does not give"

echo "docs: $ran blocks run, $not_run marked not run, $failures failures"
[ "$failures" -eq 0 ]
