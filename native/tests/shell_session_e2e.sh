#!/usr/bin/env bash
# A user's session on the real program: sign in by e-mail in the main window,
# find the token in the keychain, open and close the quick-add panel with the
# global shortcut, then restart the program and find the session still there.
# Needs a display, a D-Bus session and an unlocked keyring (scripts/test-env.sh).
# Usage: shell_session_e2e.sh BINARY ARTIFACT_DIR
set -euo pipefail
binary=$1
artifacts=$2
repo=$(cd "$(dirname "$0")/../.." && pwd)
# The desktop export talks to the service at this address, baked in at build time.
port=8788
service="http://127.0.0.1:$port"
email=demo@quorvel.app
password=Demo-password-1

mkdir -p "$artifacts"
work=$(mktemp -d /tmp/quorvel-session-e2e.XXXXXX)
service_pid=
app_pid=

stop_app() {
  if [[ -n $app_pid ]]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
  fi
}

# shellcheck source=support/e2e_service.sh
source "$repo/native/tests/support/e2e_service.sh"
cleanup() {
  stop_app
  end_session
}
trap cleanup EXIT

# A fresh profile: no stored pages' data, no session left in the keychain.
export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME"
secret-tool clear service quorvel account auth_token 2>/dev/null || true

start_service

start_app() {
  "$binary" >>"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quorvel$' | head -n1) || true
  [[ -n $window ]] || fail "the main window did not appear"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# The sign-in page's filled button is the only large orange area of the program's pages.
orange_pixels() {
  convert "$1" -fuzz 12% -fill black -opaque 'srgb(234,125,83)' -fill white +opaque black -negate \
    -format '%[fx:round(mean*w*h)]' info:
}
shows_login() { (($(orange_pixels "$1") > 8000)); }

# Takes screenshots until the predicate holds for one (at most $3 tenths of a second).
wait_for_screen() {
  local out=$1 predicate=$2 tenths=$3
  for _ in $(seq 1 "$tenths"); do
    sleep 0.1
    import -window "$window" "$out" 2>/dev/null || continue
    if $predicate "$out"; then return 0; fi
  done
  return 1
}
not_login() { ! shows_login "$1"; }

quick_add_visible() { xdotool search --onlyvisible --name '^Quick Add Task$' >/dev/null 2>&1; }

# 1. A signed-out start: "/" sends the user to the sign-in page.
start_app
wait_for_screen "$artifacts/session-login.png" shows_login 200 || fail "the sign-in page never showed"
requests | jq -e 'map(select(.path | startswith("/api/"))) | all(.headers.authorization == null)' >/dev/null \
  || fail "a signed-out start sent a token"

# 2. Sign in as a user does: into the e-mail field (after the two tabs), the password next to it, Enter.
curl -sf -X DELETE "$service/__test/requests" >/dev/null
xdotool key --delay 80 Tab Tab Tab
xdotool type --delay 15 "$email"
xdotool key Tab
xdotool type --delay 15 "$password"
xdotool key Return

signed_in='map(select(.method == "POST" and .path == "/api/auth/tauri/credentials" and .status == 200
  and (.body | fromjson? | .email) == "'"$email"'")) | length == 1'
wait_for_request "$signed_in" 150 || { request_summary; fail "no successful sign-in request"; }
# After the sign-in the pages talk to the service with the new token.
authorized='map(select(.path | startswith("/api/auth/") | not) | select(.path | startswith("/api/"))
  | select((.headers.authorization // "") | startswith("Bearer ")) | select(.status < 400)) | length > 0'
wait_for_request "$authorized" 150 || { request_summary; fail "no authenticated request after the sign-in"; }
wait_for_screen "$artifacts/session-signed-in.png" not_login 100 || fail "the window stayed on the sign-in page"

# 3. The session is in the keychain (its content is never printed).
secret-tool lookup service quorvel account auth_token | jq -e '.token | type == "string" and length > 20' >/dev/null \
  || fail "the keychain holds no session with a token"

# 4. The global shortcut toggles the quick-add panel. The dashboard registers it
# once it has mounted, so the first press is retried while nothing appeared.
shown=
for _ in 1 2 3 4 5; do
  xdotool key ctrl+shift+k
  for _ in $(seq 1 30); do
    if quick_add_visible; then shown=1; break 2; fi
    sleep 0.1
  done
done
[[ -n $shown ]] || fail "Ctrl+Shift+K did not show the quick-add panel"
xdotool key ctrl+shift+k
for _ in $(seq 1 30); do
  quick_add_visible || break
  sleep 0.1
done
! quick_add_visible || fail "a second Ctrl+Shift+K did not hide the quick-add panel"

# 5. Quit and start again: the stored token is checked against the service and kept.
stop_app
curl -sf -X DELETE "$service/__test/requests" >/dev/null
start_app
checked='map(select(.method == "GET" and .path == "/api/user/settings" and .status == 200
  and ((.headers.authorization // "") | startswith("Bearer ")))) | length > 0'
wait_for_request "$checked" 200 || { request_summary; fail "no authenticated settings check after the restart"; }
# Give the page time to leave "/", then make sure it did not end on the sign-in page.
sleep 2
wait_for_screen "$artifacts/session-restarted.png" not_login 50 || fail "the restarted program shows the sign-in page"
requests | jq -e 'map(select(.path == "/api/auth/tauri/credentials")) | length == 0' >/dev/null \
  || fail "the restarted program signed in again instead of keeping the session"
echo "signed in, token stored, quick-add toggled, session kept across a restart -> $artifacts/session-*.png"
