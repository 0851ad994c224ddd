#!/usr/bin/env bash
# The LV2 bundle in the command-line LV2 hosts Debian ships. None of them offers bounded
# block lengths; lv2proc and lv2apply offer no URID map and know no atom ports; all of them
# set parameters only through control ports. Each must load the plug-in, render the defaults
# as okavel-render renders them, and render values set on the control ports, in the ports'
# units, as okavel-render renders the same values typed as host texts; so must a bare host
# that gives the block length in other forms.
# Usage: lv2_hosts.sh RENDERER ARTEFACTS_DIR
set -euo pipefail
render=$1
artefacts=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
uri=https://okavel.audio/lv2/okavel
source "$here/hostsupport.sh"
# Only this bundle: an installed Okavel must not stand in for it.
export LV2_PATH="$artefacts/LV2"
support="/usr/bin/python3 $here/ardour/ardoursupport.py"

# Two seconds of kicks (a falling sine with a click) at -12 dBFS, 32-bit float: the output
# stays inside full scale, so no host clips it.
HERE=$here /usr/bin/python3 - "$work/kicks.wav" <<'PY'
import math, os, sys
sys.path.insert(0, os.path.join(os.environ["HERE"], "ardour"))
from ardoursupport import write_wav
rate = 48000
left = []
for i in range(2 * rate):
    t = (i % (rate // 2)) / rate
    left.append(0.25 * math.exp(-t * 12) * math.sin(2 * math.pi * (45 * t + 60 * (1 - math.exp(-t * 30)) / 30)))
write_wav(sys.argv[1], rate, [left, [0.8 * v for v in left]])
PY

# Settings: as typed for okavel-render | the same values on the control ports (symbol=value).
cases=(
    "|"
    "--freq 30|freq=30"
    "--threshold -30db --attack 120|threshold=-30 attack=120"
    "--release 600 --lowpass 2000hz --monitor on|release=600 lowpass=2000 monitor=1"
    "--dry 0.5 --wet 0.5 --freq 87.5|dry=0.5 wet=0.5 freq=87.5"
)

# The command line of HOST for port settings "symbol=value ...".
host_command() { # HOST OUT PORTSETTINGS
    local host=$1 out=$2 setting
    local -a args=()
    case $host in
        lv2file) args=(lv2file -i "$work/kicks.wav" -o "$out") ;;
        lv2file-9000) args=(lv2file -b 9000 -i "$work/kicks.wav" -o "$out") ;;
        lv2proc) args=(lv2proc -i "$work/kicks.wav" -o "$out") ;;
        lv2apply) args=(lv2apply -i "$work/kicks.wav" -o "$out") ;;
    esac
    for setting in $3; do
        case $host in
            lv2file*) args+=(-p "${setting%%=*}:${setting#*=}") ;;
            lv2proc) args+=(-c "${setting%%=*}:${setting#*=}") ;;
            lv2apply) args+=(-c "${setting%%=*}" "${setting#*=}") ;;
        esac
    done
    args+=("$uri")
    printf '%q ' "${args[@]}"
}

status=0
n=0
for entry in "${cases[@]}"; do
    typed=${entry%%|*}
    ports=${entry#*|}
    n=$((n + 1))
    # shellcheck disable=SC2086
    "$render" "$work/kicks.wav" "$work/expected-$n.wav" $typed >/dev/null
    for host in lv2file lv2file-9000 lv2proc lv2apply; do
        out="$work/$host-$n.wav"
        command=$(host_command "$host" "$out" "$ports")
        if ! eval "timeout 120 $command" >"$work/host.log" 2>&1 || [ ! -s "$out" ]; then
            echo "FAIL $host [${ports:-defaults}]: $command"; cat "$work/host.log"; status=1; continue
        fi
        echo -n "$host [${ports:-defaults}]: "
        $support compare "$out" "$work/expected-$n.wav" 1e-6 || status=1
    done
done

# What the packaged hosts never do, through a bare host (lv2_rawhost.py): the block length
# as an 8-byte atom:Int (as Audacity passes it) or an atom:Long, only a nominal length, or
# no options at all, each with runs longer than that length.
for raw in "long8 1000" "long 1000" "nominal 333" "none 5000"; do
    for i in 1 2 5; do
        entry=${cases[$((i - 1))]}
        out="$work/raw-${raw% *}-$i.wav"
        # shellcheck disable=SC2086
        if ! /usr/bin/python3 "$here/lv2_rawhost.py" "$artefacts/LV2/Okavel.lv2" "$work/kicks.wav" "$out" $raw ${entry#*|} \
            >"$work/host.log" 2>&1; then
            echo "FAIL bare host [$raw] [${entry#*|}]"; cat "$work/host.log"; status=1; continue
        fi
        echo -n "bare host, $raw [${entry#*|}]: "
        $support compare "$out" "$work/expected-$i.wav" 1e-6 || status=1
    done
done

# The settings are heard: each case differs from the defaults.
for i in $(seq 2 "$n"); do
    if $support compare "$work/lv2file-$i.wav" "$work/lv2file-1.wav" 1e-3 >/dev/null; then
        echo "FAIL case $i sounds like the defaults"; status=1
    fi
done
exit $status
