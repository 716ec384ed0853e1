#!/usr/bin/env bash
# The WinINet transport under Wine against the local game service, by hand:
#   testing/service/run_with_service.py -- testing/service/wine_smoke.sh [PREFIX_TEMPLATE]
# Needs build/win32/tools/vlmtool/vlmtool.exe and a booted win32 prefix to copy (default: the
# Wine harness's template, build/wine-template/prefix). Checks: an untrusted CA is refused, the CA
# is trusted through "vlmtool cert trust", maintenance status 1 arrives with its Japanese message
# in code page 932, the banner is downloaded, a reply without Content-Length fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
template=${1:-$src/build/wine-template/prefix}
state=${VLM_SERVICE_STATE:?run through run_with_service.py}
work=$(mktemp -d /tmp/vlm-wine-smoke.XXXXXX)
trap 'WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
cp -a "$template" "$work/prefix"
cp "$src/build/win32/tools/vlmtool/vlmtool.exe" "$work/"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win32 LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8
unset DISPLAY
cd "$work"
control() { curl -sf --cacert "$state/ca.pem" -X POST "https://localhost:44300/_control/$1" -d "$2" >/dev/null; }
fail() { echo "FAIL: $*"; exit 1; }

wine vlmtool.exe service status >out.txt && fail "an untrusted CA was accepted"
wine vlmtool.exe cert trust "Z:$state/ca.pem" >/dev/null || fail "cert trust"
wine vlmtool.exe service status >out.txt || fail "service status"
grep -q '^status 0' out.txt || fail "status 0"
grep -q '^special information: ok' out.txt || fail "banner"
control scenario '{"maintenance":"maintenance"}'
wine vlmtool.exe service status >out.txt || fail "maintenance"
iconv -f CP932 -t UTF-8 out.txt | grep -q '^message ただいまメンテナンス中です。' || fail "message in code page 932"
grep -q '^status 1' out.txt || fail "status 1"
control scenario '{"maintenance":"nolength"}'
wine vlmtool.exe service status >out.txt && fail "a reply without Content-Length was read"
echo "1 passed, 0 failed"
