#!/usr/bin/env bash
# The README's two commands on a fresh Debian 12, as a new user runs them: makes a clean
# bookworm root from Debian's archive (mmdebstrap, with git, ca-certificates and sudo only),
# clones the committed tree (HEAD of this repository) into root's home there, which is mode
# 0700 as Debian makes every home, and runs `bash tools/main-job.sh`, then
# `bash tools/test.sh`, each on its own whatever the other did. Reports each one's exit, time
# and how many packages it installed; passes when both pass. The test command includes the
# Windows checks only where their tools are installed, which in a fresh root they are not.
#
# The logs go to out/fresh-root/ (OKAVEL_FRESH_ROOT_LOGS); a pass of both is recorded there as
# passed.txt, naming the tree it passed on. The root is made under /var/tmp (TMPDIR) and
# removed afterwards, with its mounts. The build and the tests inside run as many jobs as
# nproc says: `taskset -c 0-7 bash tools/fresh-root-check.sh` gives them eight processors.
#
# Usage: bash tools/fresh-root-check.sh [--main-job-only]   (as root: it mounts and chroots)
#        bash tools/fresh-root-check.sh --passed   exits 0 when a pass of HEAD's tree is
#                                                  recorded (tools/release.sh asks)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
logs=${OKAVEL_FRESH_ROOT_LOGS:-$repo/out/fresh-root}
tree=$(git rev-parse 'HEAD^{tree}')

mainjobonly=no
case "${1:-}" in
    --main-job-only) mainjobonly=yes ;;
    --passed) exec grep -qx "tree $tree" "$logs/passed.txt" 2>/dev/null ;;
    "") ;;
    *)
        echo "usage: tools/fresh-root-check.sh [--main-job-only | --passed]" >&2
        exit 2
        ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-root-check: making and entering a root needs root (mmdebstrap, mount, chroot): run it with sudo" >&2
    exit 1
fi
command -v mmdebstrap >/dev/null || {
    echo "fresh-root-check: mmdebstrap is missing: bash tools/install-deps.sh --test installs it" >&2
    exit 1
}
# Every mount below belongs to a mount namespace of this run, so none outlives it whatever
# happens; the trap unmounts them too, before the root's folder is removed.
if [ -z "${OKAVEL_FRESH_ROOT_NS:-}" ]; then
    exec env OKAVEL_FRESH_ROOT_NS=1 unshare --mount --propagation private bash "$repo/tools/fresh-root-check.sh" "$@"
fi

commit=$(git rev-parse HEAD)
mkdir -p "$logs"
rm -f "$logs/passed.txt"
work=$(mktemp -d "${TMPDIR:-/var/tmp}/okavel-fresh-root.XXXXXX")
root=$work/root

# Processes the tests left running in the root (a JACK server, an X server) hold its mounts:
# they are this run's own, found by the root they run in.
stop_root_processes() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -KILL "${p#/proc/}" 2>/dev/null || true
    done
}
cleanup() {
    stop_root_processes
    umount -R "$root" 2>/dev/null || umount -R -l "$root" 2>/dev/null || true
    if grep -q " $work/" /proc/self/mounts; then
        echo "fresh-root-check: mounts remain under $work: left in place" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT

clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
start=$SECONDS
echo "== $commit into a clean Debian 12 root ($work)"
if ! mmdebstrap --quiet --variant=apt --include=git,ca-certificates,sudo bookworm "$root" \
    "deb http://deb.debian.org/debian bookworm main" \
    "deb http://deb.debian.org/debian bookworm-updates main" \
    "deb http://deb.debian.org/debian-security bookworm-security main" >"$logs/mmdebstrap.log" 2>&1; then
    tail -n 20 "$logs/mmdebstrap.log"
    echo "FAILED  mmdebstrap could not make a bookworm root from Debian's archive (log above)"
    exit 1
fi
printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# The root is a mount point of its own, as / is on a machine (unshare in the tests needs it).
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev" # with /dev/pts and /dev/shm

home=$root/root
chmod 0700 "$home"
git clone -q --no-checkout "$repo" "$home/okavel"
git -C "$home/okavel" checkout -q "$commit"
echo "ok      root made and the tree cloned into /root/okavel (home mode $(stat -c %a "$home")) in $(clock $((SECONDS - start)))"

inroot() {
    local environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root USER=root
        LOGNAME=root SHELL=/bin/bash TERM="${TERM:-dumb}")
    chroot "$root" env -i "${environment[@]}" bash -l -c "$1"
}
installed_packages() { inroot "dpkg-query -W -f '\${db:Status-Abbrev}\n' | grep -c '^ii'"; }

status=0
summary=()
# run NAME COMMAND: the command from the clone's folder in the root, its log in $logs/NAME.log.
run() {
    local name=$1 command=$2 before after code=0 t=$SECONDS
    before=$(installed_packages)
    echo "== $command (log: $logs/$name.log)"
    inroot "cd ~/okavel && $command" >"$logs/$name.log" 2>&1 </dev/null || code=$?
    after=$(installed_packages)
    local line
    line=$(printf '%-22s exit %d in %s, %d packages installed (%d to %d)' "$command" "$code" \
        "$(clock $((SECONDS - t)))" $((after - before)) "$before" "$after")
    summary+=("$line")
    if [ $code -eq 0 ]; then
        tail -n 15 "$logs/$name.log" | sed 's/^/        /'
        echo "ok      $line"
    else
        tail -n 40 "$logs/$name.log" | sed 's/^/        /'
        echo "FAILED  $line"
        status=1
    fi
}
run main-job "bash tools/main-job.sh"
[ $mainjobonly = yes ] || run test "bash tools/test.sh"

echo
echo "== fresh Debian 12 root, $commit, $(clock $((SECONDS - start))) in all:"
printf '   %s\n' "${summary[@]}"
if [ $status -eq 0 ] && [ $mainjobonly = no ]; then
    printf 'tree %s\ncommit %s\n' "$tree" "$commit" >"$logs/passed.txt"
    echo "== passed; recorded in $logs/passed.txt"
fi
exit $status
