#!/usr/bin/env bash
# Fails when a file under src/ includes a folder its own folder may not reach, or calls the
# operating system's own facilities outside the backend of that system. Includes go downward
# only; the table below is the whole set of allowed edges between folders (a folder may always
# include itself). Tests and benchmarks may include anything and are not checked.
#
# Usage: scripts/check_layers.sh [SOURCE_DIR]   (default: src/ of this repository)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
src=${1:-$top/src}

# folder: the folders it may include. platform is the service interfaces (src/platform/*.h);
# its sub-folders are backends. A system's backend (linux, win) builds that system's whole
# platform, the clients of outside services (net) and the listening code every system shares
# (listening) included. shell is the top: it reaches the backends only through the interfaces
# and native.h, never a system's own folder or a client of its own.
allowed='
base:
platform: base
platform/sim: platform base
platform/linux: platform platform/listening platform/net base
platform/win: platform platform/listening platform/net base
platform/listening: platform platform/net base
platform/net: platform base
winv: platform base
unitconv: base
core: platform winv connection base
connection: platform base
tasks: core platform winv connection base
commands: core tasks unitconv winv connection platform base
shell: commands tasks core unitconv winv connection platform platform/sim base
'

# Facilities of one operating system: allowed only in that system's backend folder.
linux_only_headers='execinfo\.h|cxxabi\.h|xlocale\.h'
linux_only_calls='newlocale|uselocale|freelocale|duplocale|isw?[a-z]+_l|tow?(upper|lower)_l|strcoll_l|strxfrm_l|wcscoll_l'

cd "$src"
files=$(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) | sed 's|^\./||' | sort)

awk -v allowed="$allowed" -v linux_headers="$linux_only_headers" \
    -v linux_calls="$linux_only_calls" '
function folder_of(path,    parts, n) {
    n = split(path, parts, "/")
    if (n < 2) return ""
    if (parts[1] == "platform") {
        if (n >= 3 && (parts[2] == "sim" || parts[2] == "linux" || parts[2] == "net" ||
                       parts[2] == "win" || parts[2] == "listening"))
            return "platform/" parts[2]
        return "platform"
    }
    if (parts[1] == "shell") return "shell"
    return parts[1]
}
BEGIN {
    n = split(allowed, lines, "\n")
    for (i = 1; i <= n; i++) {
        if (lines[i] !~ /:/) continue
        name = lines[i]; sub(/:.*/, "", name)
        rest = lines[i]; sub(/^[^:]*:/, "", rest)
        known[name] = 1
        m = split(rest, targets, " ")
        for (j = 1; j <= m; j++) edge[name, targets[j]] = 1
    }
    failures = 0
}
FNR == 1 {
    from = folder_of(FILENAME)
    if (!(from in known)) {
        printf "%s: folder %s is not in the table of scripts/check_layers.sh\n", FILENAME, from
        failures++
    }
}
/^[ \t]*#[ \t]*include[ \t]*["<]/ {
    target = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", target)
    sub(/[">].*$/, "", target)
    if (target ~ ("^(" linux_headers ")$") && from != "platform/linux") {
        printf "%s:%d: <%s> belongs to the Linux backend (platform/linux)\n", FILENAME, FNR, target
        failures++
        next
    }
    to = folder_of(target)
    if (!(to in known)) next  # a system or library header, or one next to the file
    if (to == from || edge[from, "*"] || edge[from, to]) next
    printf "%s:%d: %s may not include %s (%s)\n", FILENAME, FNR, from, to, target
    failures++
    next
}
from != "platform/linux" && $0 !~ /^[ \t]*\/\// && match($0, "(^|[^A-Za-z0-9_])(" linux_calls ")[ \t]*\\(") {
    printf "%s:%d: POSIX locale call outside platform/linux: %s\n", FILENAME, FNR, $0
    failures++
}
END {
    if (failures) {
        printf "check_layers: %d include(s) or call(s) break the layers\n", failures
        exit 1
    }
}
' $files
echo "check_layers: every include follows the table"
