#!/usr/bin/env bash
# Fails when a Windows binary imports a DLL that a user's Windows does not have: the MinGW
# runtime (libstdc++, libgcc, winpthread), zlib, or anything else outside Windows' own.
# Usage: check-imports.sh BINARY...
set -euo pipefail
status=0
for binary in "$@"; do
    imports=$(x86_64-w64-mingw32-objdump -p "$binary" | awk '/DLL Name:/ { print $3 }' | sort -u)
    foreign=$(grep -viE '^(kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|comdlg32|comctl32|imm32|shlwapi|version|winmm|wininet|ws2_32|wsock32|rpcrt4|opengl32|dxgi|d2d1|dwrite|dwmapi|msvcrt|setupapi|uuid|crypt32|bcrypt|ntdll|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$imports" || true)
    if [ -n "$foreign" ]; then
        echo "$binary needs DLLs that Windows does not ship:" $foreign
        status=1
    fi
done
exit $status
