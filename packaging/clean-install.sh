#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the .deb into a freshly debootstrapped Debian 12 (minbase) chroot and
# runs it there under Xvfb, to prove that the package's Depends alone make it run.
#   packaging/clean-install.sh [--fresh] [PATH/TO/mofunews_*.deb]
# Without a .deb argument it builds one with packaging/build-deb.sh. The debootstrap
# result is kept in build/clean-install/base and copied afresh for every run, so each
# run starts from a system that has none of our packages; --fresh debootstraps again.
# Needs root (debootstrap, mount, chroot) and the Debian archive the host's apt uses.
set -euo pipefail

suite=bookworm
title='もふ電波NEWS'
source_root=$(cd "$(dirname "$0")/.." && pwd -P)
work=$source_root/build/clean-install
base=$work/base
root=$work/root

usage() { echo "usage: $0 [--fresh] [mofunews_*.deb]" >&2; exit 2; }
fresh=0 deb=
while (($#)); do
    case $1 in
        --fresh) fresh=1 ;;
        -h | --help) usage ;;
        -*) echo "unknown option: $1" >&2; usage ;;
        *) [[ -z $deb ]] || usage; deb=$1 ;;
    esac
    shift
done

if [[ $(id -u) -ne 0 ]]; then
    echo "clean-install.sh must run as root: it runs debootstrap, mount and chroot. Try: sudo $0 $*" >&2
    exit 1
fi

started=$SECONDS
step() { printf '\n== %s (%ds)\n' "$*" $((SECONDS - started)); }
failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- Cleanup: whatever happens, no process stays in the chroot and nothing stays mounted.
mounted=()
chroot_pids() {
    local dir pid
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [[ $(readlink "$dir/root" 2>/dev/null) == "$root" ]] && echo "$pid"
    done
    return 0
}
cleanup() {
    local status=$? pids i
    pids=$(chroot_pids)
    if [[ -n $pids ]]; then
        # Only our own check runs in this chroot; stop what it left behind by pid.
        # shellcheck disable=SC2086
        kill $pids 2>/dev/null || true
        sleep 1
        pids=$(chroot_pids)
        # shellcheck disable=SC2086
        [[ -z $pids ]] || kill -KILL $pids 2>/dev/null || true
    fi
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" \
            || echo "warning: could not unmount ${mounted[i]}" >&2
    done
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bind() {
    mkdir -p "$2"
    mount --bind "$1" "$2"
    mounted+=("$2")
    # Keep the chroot's mounts from leaking back to the host through shared propagation.
    mount --make-private "$2"
}
mounts_under() { awk -v dir="$1/" 'index($5 "/", dir) == 1 { print $5 }' /proc/self/mountinfo; }
remove_tree() {
    if [[ -n $(mounts_under "$1") ]]; then
        echo "refusing to remove $1: still mounted there:" >&2
        mounts_under "$1" >&2
        exit 1
    fi
    rm -rf --one-file-system "$1"
}

# --- The host's Debian sources: "URI SUITE" for bookworm, bookworm-updates and bookworm-security.
host_sources() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $file ]] || continue
        awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } print $i, $(i + 1) }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f $file ]] || continue
        # deb822 paragraphs: print each URI with each suite of paragraphs whose Types has deb.
        awk 'BEGIN { RS = ""; FS = "\n" }
            {
                types = uris = suites = ""
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^Types:/) types = substr($i, 7)
                    else if ($i ~ /^URIs:/) uris = substr($i, 6)
                    else if ($i ~ /^Suites:/) suites = substr($i, 8)
                }
                if (types !~ /(^| )deb( |$)/) next
                nu = split(uris, u, " "); ns = split(suites, s, " ")
                for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++) print u[a], s[b]
            }' "$file"
    done
}
sources=$(host_sources | sed 's#/*  *# #' | awk -v s="$suite" '$2 == s || $2 == s "-updates" || $2 == s "-security"' | sort -u)
mirror=$(awk -v s="$suite" '$2 == s { print $1; exit }' <<<"$sources")
if [[ -z $mirror ]]; then
    echo "no '$suite' entry in /etc/apt/sources.list(.d): cannot tell which Debian mirror to use" >&2
    exit 1
fi
echo "Debian mirror (from the host's apt sources): $mirror"

# --- 1. The package.
if [[ -z $deb ]]; then
    step "Building the .deb"
    mkdir -p "$work"
    "$source_root/packaging/build-deb.sh" > "$work/build-deb.log" 2>&1 \
        || { tail -n 30 "$work/build-deb.log" >&2; echo "build-deb.sh failed" >&2; exit 1; }
    deb=$(tail -n 1 "$work/build-deb.log")
fi
[[ -f $deb && $deb == *.deb ]] || { echo "not a .deb: $deb" >&2; exit 1; }
deb=$(realpath "$deb")
echo "Package: $deb"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

# --- 2. The clean system.
if ! command -v debootstrap >/dev/null; then
    step "Installing debootstrap on the host"
    apt-get install -y --no-install-recommends debootstrap
fi
mkdir -p "$work"
if ((fresh)) || [[ ! -f $base/.debootstrap-complete ]]; then
    step "debootstrap --variant=minbase $suite from $mirror"
    remove_tree "$base"
    remove_tree "$base.partial"
    debootstrap --variant=minbase "$suite" "$base.partial" "$mirror" > "$work/debootstrap.log" 2>&1 \
        || { tail -n 30 "$work/debootstrap.log" >&2; echo "debootstrap failed; log: $work/debootstrap.log" >&2; exit 1; }
    mv "$base.partial" "$base"
    touch "$base/.debootstrap-complete"
else
    step "Reusing the debootstrapped system in $base (--fresh makes a new one)"
fi
# A copy, because the check tools and the package must not linger into the next run.
remove_tree "$root"
cp -a "$base" "$root"
rm -f "$root/.debootstrap-complete"

while read -r uri suite_name; do
    echo "deb $uri $suite_name main"
done <<<"$sources" > "$root/etc/apt/sources.list"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# No service may start inside the chroot while packages are installed.
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

bind /proc "$root/proc"
bind /sys "$root/sys"
bind /dev "$root/dev"
bind /dev/pts "$root/dev/pts"
# Downloaded packages survive between runs; the installed system does not.
mkdir -p "$work/apt-archives"
bind "$work/apt-archives" "$root/var/cache/apt/archives"

in_root() {
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
        chroot "$root" "$@"
}
# shellcheck disable=SC2016 # dpkg-query's own format fields
packages() { in_root dpkg-query -W -f='${Package}\n' | sort; }
# shellcheck disable=SC2016
with_versions() { in_root dpkg-query -W -f='  ${Package} ${Version}\n' "$@"; }

# --- 3. Install the package from the archive, then the tools the check needs.
step "apt-get install ./$(basename "$deb") in the chroot"
cp "$deb" "$root/root/"
packages > "$work/packages.base"
in_root bash -c 'cd /root && apt-get update && apt-get install -y --no-install-recommends ./mofunews_*.deb' \
    > "$work/apt-install.log" 2>&1 \
    || { tail -n 30 "$work/apt-install.log" >&2; echo "apt-get could not install the package" >&2; }
packages > "$work/packages.mofunews"
# shellcheck disable=SC2016
if in_root dpkg-query -W -f='${Status}' mofunews 2>/dev/null | grep -qx 'install ok installed'; then
    pass "apt-get installed mofunews and its dependencies"
else
    fail "mofunews is not installed (log: $work/apt-install.log)"
    exit 1
fi
mapfile -t added < <(comm -13 "$work/packages.base" "$work/packages.mofunews")
echo "apt installed ${#added[@]} packages on top of minbase:"
with_versions "${added[@]}"

# Before any X package is there: every library the program and the xcb plugin link must resolve.
for object in /usr/games/mofunews /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so; do
    if ! in_root test -e "$object"; then
        fail "$object is missing"
    elif missing=$(in_root ldd "$object" | grep 'not found'); then
        fail "$object links libraries the package did not bring: $missing"
    else
        pass "every library of $object resolves"
    fi
done

step "Installing the check's tools: xvfb x11-utils xdotool"
in_root apt-get install -y --no-install-recommends xvfb x11-utils xdotool > "$work/apt-tools.log" 2>&1 \
    || { tail -n 30 "$work/apt-tools.log" >&2; echo "could not install the check's tools" >&2; exit 1; }
packages > "$work/packages.tools"
comm -13 "$work/packages.mofunews" "$work/packages.tools" > "$root/root/tool-packages.txt"
echo "the check's tools added $(wc -l < "$root/root/tool-packages.txt") packages (not part of the test of Depends):"
tr '\n' ' ' < "$root/root/tool-packages.txt"
echo

# --- 4. The runs, inside the chroot.
cat > "$root/root/check-run.sh" <<'CHECK'
#!/bin/bash
# Runs mofunews twice under Xvfb: once with the sample data, once in an empty folder.
set -uo pipefail
title=$1
scratch=$(mktemp -d)
pids=()
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
alive() { kill -0 "$1" 2>/dev/null; }

# Xvfb picks a free display itself: the host's X servers share our abstract socket namespace.
start_x() {
    local name=$1 i
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$scratch/$name.display" 2>"$scratch/$name.xvfb.log" &
    xvfb=$!
    pids+=("$xvfb")
    for ((i = 0; i < 100; i++)); do
        [[ -s $scratch/$name.display ]] && break
        alive "$xvfb" || break
        sleep 0.1
    done
    if [[ ! -s $scratch/$name.display ]]; then
        fail "$name: Xvfb did not start"
        cat "$scratch/$name.xvfb.log"
        return 1
    fi
    DISPLAY=:$(< "$scratch/$name.display")
    export DISPLAY
}
stop() {
    alive "$1" && kill "$1"
    wait "$1" 2>/dev/null
    return 0
}
show_stderr() {
    [[ -s $1 ]] || return 0
    echo "  stderr of mofunews:"
    sed 's/^/    /' "$1"
}
# Lines of `xwininfo -root -tree` for windows with our title: id "name": (...) WxH+X+Y ...
titled_windows() { xwininfo -root -tree 2>/dev/null | grep -F "\"$title\":"; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

[[ $(command -v mofunews) == /usr/games/mofunews ]] || fail "mofunews is not /usr/games/mofunews: $(command -v mofunews)"

# Run 1: the shipped sample set.
run1() {
    local dir=$scratch/sample app window='' id file maps
    mkdir "$dir"
    cp /usr/share/mofunews/sample/* "$dir/"
    echo "sample files: $(cd "$dir" && echo *)"
    start_x run1 || return
    (cd "$dir" && exec mofunews) >"$scratch/run1.out" 2>"$scratch/run1.err" &
    app=$!
    pids+=("$app")
    local begin=$SECONDS
    while ((SECONDS - begin < 20)); do
        while read -r id _; do
            viewable "$id" && window=$id && break
        done < <(titled_windows | grep -E '[[:space:]]320x64[+-]')
        [[ -n $window ]] && break
        alive "$app" || break
        sleep 0.1
    done
    if [[ -n $window ]]; then
        pass "run 1: a viewable 320x64 window named $title appeared within $((SECONDS - begin + 1)) s ($window)"
    else
        fail "run 1: no viewable 320x64 window named $title within 20 s"
        echo "  windows with that title:"; titled_windows | sed 's/^/    /'
        alive "$app" || echo "  mofunews exited early"
    fi
    sleep 3
    if alive "$app"; then
        pass "run 1: mofunews is still running 3 s later"
        # What the running program mapped, by package: nothing may come from the check's tools.
        maps=$(awk '$6 ~ /^\// { print $6 }' "/proc/$app/maps" | sort -u)
        local strays=0 owner
        for file in $maps; do
            owner=$(dpkg -S "$file" 2>/dev/null || dpkg -S "${file#/usr}" 2>/dev/null || true)
            owner=${owner%%:*}
            [[ -n $owner ]] || continue
            if grep -qx "$owner" /root/tool-packages.txt; then
                fail "run 1: mofunews uses $file from $owner, which only the check's tools installed"
                strays=$((strays + 1))
            fi
        done
        ((strays)) || pass "run 1: every file mofunews mapped comes from the package's own dependency closure"
        # The ticker asks for IPA PGothic by name; a fallback font would draw the headlines as boxes.
        local fonts font_owners=''
        fonts=$(grep -oE '/usr/share/fonts/[^ ]+' "/proc/$app/maps" | sort -u)
        for file in $fonts; do
            owner=$(dpkg -S "$file" 2>/dev/null || true)
            font_owners+=" ${owner%%:*}"
        done
        if grep -qw fonts-ipafont-gothic <<<"$font_owners"; then
            pass "run 1: the ticker draws with a font from fonts-ipafont-gothic: ${fonts//$'\n'/ }"
        else
            fail "run 1: no font of fonts-ipafont-gothic in use; mapped fonts: ${fonts//$'\n'/ } from:$font_owners"
        fi
    else
        wait "$app"
        fail "run 1: mofunews ended with status $? within 3 s"
    fi
    if grep -q '^mofunews:' "$scratch/run1.err"; then
        fail "run 1: mofunews reported a failure"
    else
        pass "run 1: no failure report on stderr"
    fi
    show_stderr "$scratch/run1.err"
    stop "$app"
    stop "$xvfb"
}

# Run 2: an empty folder, so the first data file is missing.
run2() {
    local dir=$scratch/empty app i id box='' status
    mkdir "$dir"
    start_x run2 || return
    (cd "$dir" && exec mofunews) >"$scratch/run2.out" 2>"$scratch/run2.err" &
    app=$!
    pids+=("$app")
    local begin=$SECONDS
    while ((SECONDS - begin < 20)); do
        grep -qE '^mofunews: .*Hinmei\.sys' "$scratch/run2.err" && break
        alive "$app" || break
        sleep 0.1
    done
    if grep -qE '^mofunews: .*Hinmei\.sys' "$scratch/run2.err"; then
        pass "run 2: stderr names Hinmei.sys: $(grep -E '^mofunews: .*Hinmei\.sys' "$scratch/run2.err" | head -n 1)"
    else
        fail "run 2: no 'mofunews: ... Hinmei.sys' line on stderr within 20 s"
    fi
    # The message box blocks until dismissed: press Return in it, as a user would.
    for ((i = 0; i < 100; i++)); do
        [[ -z $box ]] || break
        alive "$app" || break
        while read -r id _; do
            viewable "$id" && box=$id && break
        done < <(titled_windows | grep -vE '[[:space:]]320x64[+-]')
        [[ -n $box ]] || sleep 0.1
    done
    if [[ -n $box ]]; then
        pass "run 2: a message box named $title is shown ($box)"
        # XTEST needs the focus on the box; with no window manager, focus it directly.
        timeout 5 xdotool windowfocus --sync "$box" key Return \
            || timeout 5 xdotool key --window "$box" Return \
            || echo "  xdotool could not press Return"
    elif alive "$app"; then
        fail "run 2: no message box appeared within 10 s"
    fi
    for ((i = 0; i < 100; i++)); do
        alive "$app" || break
        sleep 0.1
    done
    if alive "$app"; then
        fail "run 2: mofunews still runs 10 s after Return was pressed in the message box"
        stop "$app"
    else
        wait "$app"
        status=$?
        if ((status == 1)); then
            pass "run 2: mofunews ended with status 1"
        else
            fail "run 2: mofunews ended with status $status, not 1"
        fi
    fi
    show_stderr "$scratch/run2.err"
    stop "$xvfb"
}

run1
run2
exit $((failures > 0))
CHECK

step "Running mofunews in the chroot"
in_root bash /root/check-run.sh "$title" | tee "$work/check.log" || true
failures=$((failures + $(grep -c '^FAIL:' "$work/check.log" || true)))

step "Done"
echo "log files in $work"
if ((failures)); then
    echo "FAIL: $failures check(s) failed ($((SECONDS - started)) s)"
    exit 1
fi
echo "PASS: mofunews installs and runs on a clean Debian $suite ($((SECONDS - started)) s)"
