#!/usr/bin/env bash
# The retry of a third-party program's own crashes and hangs (hostsupport.sh: third_party),
# tried on small programs that fail on purpose: a crash outside Okavel is tried again and
# the passing try named, also when a thread of Okavel's idles beside the one that crashed;
# a crash in a function of Okavel's, an exit status the program chose
# and a hang on every try are failures; a shell script that execs the program is followed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/hostsupport.sh"

failures=0
check() { # DESCRIPTION WANTED-STATUS WANTED-TRIES WANTED-TEXT COMMAND...
    local what=$1 wanted=$2 wantedtries=$3 text=$4 status=0
    shift 4
    rm -f "$work/tries"
    third_party 5 : "$@" >"$work/out" 2>"$work/err" || status=$?
    local tries
    tries=$(wc -l <"$work/tries" 2>/dev/null || echo 0)
    if [ "$status" -ne "$wanted" ] || [ "$tries" -ne "$wantedtries" ] || { [ -n "$text" ] && ! grep -q -- "$text" "$work/err"; }; then
        echo "FAIL $what: status $status (wanted $wanted), $tries tries (wanted $wantedtries), stderr:"
        cat "$work/err"
        failures=$((failures + 1))
    else
        echo "ok   $what"
    fi
}

# Each program counts its tries in $work/tries.
cat >"$work/crashonce.sh" <<'SCRIPT'
#!/bin/sh
echo try >>"$TRIES"
[ "$(wc -l <"$TRIES")" -ge 2 ] || kill -SEGV $$
echo bounced
SCRIPT
cat >"$work/exit3.sh" <<'SCRIPT'
#!/bin/sh
echo try >>"$TRIES"
exit 3
SCRIPT
cat >"$work/hang.sh" <<'SCRIPT'
#!/bin/sh
echo try >>"$TRIES"
exec sleep 30
SCRIPT
cat >"$work/okavel.c" <<'SOURCE'
#include <stdio.h>
#include <stdlib.h>
__attribute__ ((noinline)) void okavel_process (void) { abort(); }
int main (void)
{
    FILE* f = fopen (getenv ("TRIES"), "a");
    fputs ("try\n", f);
    fclose (f);
    okavel_process();
    return 0;
}
SOURCE
cc -g -O0 -o "$work/okavelcrash" "$work/okavel.c"
# A host with Okavel loaded: Okavel's thread idles while the host's own main thread aborts.
cat >"$work/idle.c" <<'SOURCE'
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
__attribute__ ((noinline)) void* okavel_timer_thread (void* arg) { for (;;) pause(); return arg; }
int main (void)
{
    FILE* f = fopen (getenv ("TRIES"), "a");
    fputs ("try\n", f);
    fclose (f);
    f = fopen (getenv ("TRIES"), "r");
    int tries = 0;
    for (int c; (c = fgetc (f)) != EOF;)
        tries += c == '\n';
    fclose (f);
    pthread_t thread;
    pthread_create (&thread, NULL, okavel_timer_thread, NULL);
    usleep (100000);
    if (tries < 2)
        abort();
    puts ("exported");
    return 0;
}
SOURCE
cc -g -O0 -pthread -o "$work/idlecrash" "$work/idle.c"
chmod +x "$work"/*.sh
export TRIES=$work/tries

check "a crash outside Okavel is tried again" 0 2 "crashonce.sh passed on try 2" "$work/crashonce.sh"
grep -q bounced "$work/out" || { echo "FAIL the passing try's output is not on standard output"; failures=$((failures + 1)); }
check "a crash with Okavel on the stack fails at once" 1 1 "crashed with Okavel on the crashing thread" "$work/okavelcrash"
check "a crash beside an idle Okavel thread is tried again" 0 2 "idlecrash passed on try 2" "$work/idlecrash"
check "an exit status the program chose is never retried" 3 1 "" "$work/exit3.sh"
check "a hang on every try fails after three" 1 3 "hang.sh failed three tries" "$work/hang.sh"
exit $((failures > 0))
