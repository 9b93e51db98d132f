#!/usr/bin/env bash
# Quick add on the real program, as a user has it: signed in, typing in another
# program, they press Ctrl+K; the quick-add panel comes up over the screen under
# the pointer with the keyboard, they type a title and press Enter, the task is
# created on the service by the main window and the panel goes away. Ctrl+Shift+K
# opens the focus form, whose task is scheduled today.
# Needs a display, a D-Bus session and an unlocked keyring (scripts/test-env.sh).
# Usage: shell_quick_add_e2e.sh BINARY OTHER_PROGRAM ARTIFACT_DIR
set -euo pipefail
binary=$1
other_program=$2
artifacts=$3
repo=$(cd "$(dirname "$0")/../.." && pwd)
# The desktop export talks to the service at this address, baked in at build time.
port=8788
service="http://127.0.0.1:$port"
email=demo@quorvel.app
password=Demo-password-1

mkdir -p "$artifacts"
work=$(mktemp -d /tmp/quorvel-quick-add-e2e.XXXXXX)
service_pid=
app_pid=
other_pid=
wm_pid=
token=

# shellcheck source=support/e2e_service.sh
source "$repo/native/tests/support/e2e_service.sh"
cleanup() {
  for pid in $app_pid $other_pid $wm_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  end_session
}
trap cleanup EXIT

export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME"

start_service

# Signed in beforehand: the session the sign-in page would have stored, in the keychain.
curl -sf -H 'Content-Type: application/json' -d "{\"email\":\"$email\",\"password\":\"$password\"}" \
  "$service/api/auth/tauri/credentials" >"$work/session.json" || fail "the demo account's sign-in failed"
token=$(jq -r '.token' "$work/session.json")
jq -c '{token: .token, expires_at: (.expiresAt // .expires_at)}' "$work/session.json" \
  | secret-tool store --label='Quorvel session' service quorvel account auth_token \
  || fail "the keychain took no session"
rm -f "$work/session.json"

# A window manager, as on a desktop: it decides who gets the keyboard.
openbox --sm-disable >>"$work/wm.log" 2>&1 &
wm_pid=$!
sleep 1

"$binary" >>"$work/app.log" 2>&1 &
app_pid=$!
main_window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quorvel$' | head -n1) || true
[[ -n $main_window ]] || fail "the main window did not appear"
# The dashboard is mounted and signed in once it asks for the roll-over with the session.
wait_for_request 'map(select(.method == "POST" and .path == "/api/tasks/auto-rollover" and .status == 200)) | length > 0' 300 \
  || { request_summary; fail "the dashboard never started"; }

# The user is typing in another program, the pointer over the screen.
"$other_program" "Another program" >>"$work/other.log" 2>&1 &
other_pid=$!
other=$(timeout 10 xdotool search --sync --onlyvisible --name '^Another program$' | head -n1) || true
[[ -n $other ]] || fail "the other program's window did not appear"
xdotool windowactivate --sync "$other" 2>/dev/null || true
xdotool mousemove 700 450

panel_window() { xdotool search --onlyvisible --name '^Quick Add Task$' 2>/dev/null | head -n1; }
panel_has_keyboard() { local panel; panel=$(panel_window); [[ -n $panel && $(xdotool getwindowfocus 2>/dev/null) == "$panel" ]]; }

# Presses the shortcut until the panel is shown and holds the keyboard. The page registers
# the shortcut shortly after the dashboard mounts, and a press the window manager gives no
# focus for is pressed again (twice: hide, then show) after a wait.
open_panel() {
  local keys=$1
  for _ in 1 2 3 4 5 6; do
    xdotool windowactivate --sync "$other" 2>/dev/null || true
    [[ -n $(panel_window) ]] && { xdotool key "$keys"; sleep 0.5; }
    xdotool key "$keys"
    for _ in $(seq 1 30); do
      if panel_has_keyboard; then return 0; fi
      sleep 0.1
    done
  done
  return 1
}

wait_panel_hidden() {
  for _ in $(seq 1 100); do
    [[ -z $(panel_window) ]] && return 0
    sleep 0.1
  done
  return 1
}

posted_titles() { requests | jq -r '.[] | select(.method == "POST" and .path == "/api/tasks") | "posted: \(.body | fromjson? | .title)"'; }

created_with_title() {
  printf 'map(select(.method == "POST" and .path == "/api/tasks" and .status == 201 and (.body | fromjson? | .title) == "%s"))' "$1"
}

# Types a title into the panel that holds the keyboard, takes a picture of the screen, presses
# Enter, waits for the task on the service and for the panel to go; the posted body goes to `body`.
create_from_panel() {
  local title=$1 picture=$2
  # The title field takes the keyboard a moment after the dialog opens.
  sleep 0.6
  xdotool type --delay 25 "$title"
  # The page takes the typed keys at its own pace: the picture is taken once the screen stops
  # changing (and is not the flat colour of a panel still unpainted).
  local previous= current=
  for _ in $(seq 1 40); do
    sleep 0.5
    import -window root "$picture" 2>/dev/null || continue
    (($(identify -format '%k' "$picture" 2>/dev/null || echo 0) > 50)) || continue
    current=$(md5sum <"$picture")
    [[ $current == "$previous" ]] && break
    previous=$current
  done
  xdotool key Return
  wait_for_request "$(created_with_title "$title") | length == 1" 100 || { request_summary; posted_titles; fail "no task was created for \"$title\""; }
  wait_panel_hidden || fail "the panel stayed after \"$title\" was created"
  body=$(requests | jq -r "$(created_with_title "$title") | .[0].body")
}

# 1. Ctrl+K over the whole screen under the pointer, a title, Enter.
open_panel ctrl+k || fail "Ctrl+K did not give the quick-add panel the keyboard"
geometry=$(xdotool getwindowgeometry "$(panel_window)")
grep -q 'Geometry: 1440x900' <<<"$geometry" || fail "the panel does not cover the screen: $geometry"
title="Quick add from the desktop $RANDOM"
create_from_panel "$title" "$artifacts/quick-add-shell-plain.png"
jq -e '.deadlineType == "next_3_days" and .duration == 30 and (has("scheduledDate") | not)' <<<"$body" >/dev/null \
  || fail "unexpected task posted: $body"
curl -sf -H "Authorization: Bearer $token" "$service/api/tasks" | jq -e --arg t "$title" 'map(select(.title == $t)) | length == 1' >/dev/null \
  || fail "the service does not hold the task"
sleep 0.5
import -window "$main_window" "$artifacts/quick-add-shell-main.png" 2>/dev/null || true

# 2. Ctrl+Shift+K: the focus form; its task is scheduled today.
open_panel ctrl+shift+k || fail "Ctrl+Shift+K did not give the quick-add panel the keyboard"
focus_title="Focus from the desktop $RANDOM"
create_from_panel "$focus_title" "$artifacts/quick-add-shell-focus.png"
# Today is the user's day (the account's zone, Paris), sent as its start there.
paris_today=$(TZ=Europe/Paris date +%F)
today_start=$(TZ=Europe/Paris date -d "$paris_today 00:00" +%FT%T%:z)
jq -e --arg today "$today_start" '.scheduledDate == $today and (has("deadlineType") | not) and (has("description") | not)' <<<"$body" >/dev/null \
  || fail "unexpected focus task posted: $body"

echo "Ctrl+K created \"$title\", Ctrl+Shift+K created \"$focus_title\" for today -> $artifacts/quick-add-shell-*.png"
