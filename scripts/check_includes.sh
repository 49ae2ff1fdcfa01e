#!/usr/bin/env bash
# Fails on a quoted include in src/ that src/include_rules.txt does not allow: an include that
# points up a layer (app/ into shell/, app/dsp/ into an operation's header, ...), into a folder
# the rules do not name, or to a file that is not in src/. Prints one line per offending include.
# Usage: scripts/check_includes.sh
set -euo pipefail
cd "$(dirname "$0")/../src"

mapfile -t sources < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort)

# One awk run over the rules, the list of sources and every source.
awk '
  function folder(path) {
    if (path !~ /\//) return "."
    sub(/\/[^\/]*$/, "", path)
    return path
  }
  function mayInclude(from, to,   entries, n, i, entry) {
    if (from == to) return 1
    n = split(rules[from], entries, " ")
    for (i = 1; i <= n; ++i) {
      entry = entries[i]
      if (entry ~ /\/\.\.\.$/) {
        entry = substr(entry, 1, length(entry) - 4)
        if (to == entry || index(to, entry "/") == 1) return 1
      } else if (to == entry) {
        return 1
      }
    }
    return 0
  }
  FILENAME == "include_rules.txt" {
    sub(/#.*/, "")
    if (index($0, ":")) {
      name = substr($0, 1, index($0, ":") - 1)
      rules[name] = substr($0, index($0, ":") + 1)
      gsub(/[ \t]+/, " ", rules[name])
      sub(/^ /, "", rules[name])
      sub(/ $/, "", rules[name])
      ruled[name] = 1
    }
    next
  }
  FILENAME == ARGV[2] { sources[$0] = 1; next }
  FNR == 1 && !(folder(FILENAME) in ruled) {
    print FILENAME ": the folder " folder(FILENAME) " has no line in src/include_rules.txt"
    ++faults
  }
  /^[ \t]*#[ \t]*include[ \t]*"/ {
    header = $0
    sub(/^[^"]*"/, "", header)
    sub(/".*/, "", header)
    if (!(header in sources)) {
      print FILENAME ": includes \"" header "\", which is not a file of src/"
      ++faults
    } else if ((folder(FILENAME) in ruled) && !mayInclude(folder(FILENAME), folder(header))) {
      allowedText = rules[folder(FILENAME)] == "" ? "nothing of ours" : rules[folder(FILENAME)]
      print FILENAME ": includes \"" header "\", but " folder(FILENAME) "/ may include " \
            allowedText " besides its own headers"
      ++faults
    }
  }
  END {
    if (faults) {
      print faults " includes break src/include_rules.txt"
      exit 1
    }
    print "every include of src/ follows src/include_rules.txt"
  }
' include_rules.txt <(printf '%s\n' "${sources[@]}") "${sources[@]}"
