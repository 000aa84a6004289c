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

# Facilities of one operating system, allowed only in that system's backend folder: its headers
# (one extended regular expression per group, matched against the whole included name,
# lower-cased) and the text /proc/ (Linux's process file system).
#   group name | folders that may include them | headers
system_headers='
POSIX|platform/linux|unistd\.h|fcntl\.h|spawn\.h|sys/.+|signal\.h|csignal|dirent\.h|pwd\.h|grp\.h|poll\.h|dlfcn\.h|execinfo\.h|termios\.h|pthread\.h|semaphore\.h|sched\.h|netdb\.h|netinet/.+|arpa/.+|net/.+|syslog\.h|glob\.h|fnmatch\.h|wordexp\.h|libgen\.h|strings\.h|langinfo\.h|nl_types\.h|iconv\.h|ifaddrs\.h|linux/.+|err\.h|error\.h|mntent\.h|utmpx?\.h|pty\.h|ucontext\.h|link\.h|elf\.h|paths\.h|xlocale\.h|ftw\.h|aio\.h|mqueue\.h|regex\.h|utime\.h|endian\.h|byteswap\.h|features\.h
compiler ABI|platform/linux platform/win|cxxabi\.h
Win32|platform/win|windows\.h|win[a-z0-9_]*\.h|ws2[a-z0-9_]*\.h|mswsock\.h|iphlpapi\.h|shlobj(_core)?\.h|shlwapi\.h|shellapi\.h|shobjidl(_core)?\.h|shtypes\.h|knownfolders\.h|objbase\.h|objidl(base)?\.h|unknwn(base)?\.h|ole2\.h|oleauto\.h|olectl\.h|oaidl\.h|ocidl\.h|comdef\.h|comip\.h|comutil\.h|propidl\.h|propkey\.h|propsys\.h|propvarutil\.h|[a-z0-9]+api\.h|[a-z0-9-]+apiset\.h|mmdeviceapi\.h|audioclient\.h|audiopolicy\.h|endpointvolume\.h|functiondiscoverykeys(_devpkey)?\.h|devpkey\.h|mmsystem\.h|mmreg\.h|ks\.h|ksmedia\.h|dsound\.h|xaudio2\.h|mf[a-z0-9]*\.h|sapi[a-z0-9]*\.h|sphelper\.h|dbghelp\.h|psapi\.h|tlhelp32\.h|sddl\.h|aclapi\.h|accctrl\.h|userenv\.h|wtsapi32\.h|lm[a-z0-9]*\.h|powrprof\.h|setupapi\.h|cfgmgr32\.h|devguid\.h|initguid\.h|guiddef\.h|rpc[a-z0-9]*\.h|wtypes(base)?\.h|commctrl\.h|commdlg\.h|dwmapi\.h|uxtheme\.h|d3d[a-z0-9_]*\.h|dxgi[a-z0-9_]*\.h|d2d1[a-z0-9_]*\.h|dwrite[a-z0-9_]*\.h|wincodec\.h|gdiplus\.h|versionhelpers\.h|strsafe\.h|tchar\.h|intsafe\.h|ntstatus\.h|ntdef\.h|ntsecapi\.h|io\.h|direct\.h|process\.h|conio\.h|crtdbg\.h|wbemidl\.h|taskschd\.h|wlanapi\.h|netlistmgr\.h|bcrypt\.h|ncrypt\.h|dpapi\.h|imm\.h|atl[a-z0-9]*\.h|wrl(/.+|\.h)|winrt/.+
'
linux_only_calls='newlocale|uselocale|freelocale|duplocale|isw?[a-z]+_l|tow?(upper|lower)_l|strcoll_l|strxfrm_l|wcscoll_l'

cd "$src"
files=$(find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) | sed 's|^\./||' | sort)

awk -v allowed="$allowed" -v system_headers="$system_headers" \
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
    groups = 0
    n = split(system_headers, lines, "\n")
    for (i = 1; i <= n; i++) {
        if (lines[i] !~ /\|/) continue
        groups++
        group_name[groups] = lines[i]; sub(/\|.*/, "", group_name[groups])
        rest = lines[i]; sub(/^[^|]*\|/, "", rest)
        group_folders[groups] = rest; sub(/\|.*/, "", group_folders[groups])
        sub(/^[^|]*\|/, "", rest)
        group_pattern[groups] = "^(" rest ")$"
    }
    failures = 0
}
# The group whose headers include `target`; 0 for none.
function system_group(target,    g) {
    target = tolower(target)
    for (g = 1; g <= groups; g++)
        if (target ~ group_pattern[g]) return g
    return 0
}
function may_use(group, folder,    names, n, i) {
    n = split(group_folders[group], names, " ")
    for (i = 1; i <= n; i++)
        if (names[i] == folder) return 1
    return 0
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
    to = folder_of(target)
    group = (to in known) ? 0 : system_group(target)
    if (group && !may_use(group, from)) {
        printf "%s:%d: <%s> is a %s header: only %s may include it\n", FILENAME, FNR, target,
            group_name[group], group_folders[group]
        failures++
        next
    }
    if (!(to in known)) next  # a system or library header, or one next to the file
    if (to == from || edge[from, "*"] || edge[from, to]) next
    printf "%s:%d: %s may not include %s (%s)\n", FILENAME, FNR, from, to, target
    failures++
    next
}
from != "platform/linux" && index($0, "/proc/") {
    printf "%s:%d: /proc/ is the Linux process file system: only platform/linux may name it\n",
        FILENAME, FNR
    failures++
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
