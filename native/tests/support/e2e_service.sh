# Sourced by the end-to-end scripts of the real program: the dev-service on the
# port the desktop pages are built to call, and its request log. The service's own
# output goes to the checkout's build/logs (scripts/service.sh), one log per port.
# The script sets `repo`, `port`, `service` and `work` (its scratch folder, where the
# program's output goes to app.log) before it calls these.

# Stops the test with a reason and the end of the program's output (lines naming a token left out).
fail() {
  echo "FAIL: $*" >&2
  if [[ -f $work/app.log ]]; then
    echo "--- program output" >&2
    grep -v -i 'token' "$work/app.log" | tail -n 40 >&2 || true
  fi
  local service_log
  service_log=$(bash "$repo/scripts/service.sh" log "$port")
  if [[ -f $service_log ]]; then
    echo "--- dev-service output ($service_log)" >&2
    tail -n 20 "$service_log" >&2 || true
  fi
  exit 1
}

# Stops the service, forgets the session the test left in the keychain, removes the scratch folder.
end_session() {
  [[ -n ${service_pid:-} ]] && kill "$service_pid" 2>/dev/null || true
  secret-tool clear service quorvel account auth_token 2>/dev/null || true
  rm -rf "$work"
}

# Starts the service in test mode; its process id goes to `service_pid`.
start_service() {
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    fail "port $port is already in use; the desktop pages talk to the service there, so stop what listens on it"
  fi
  service_pid=$(bash "$repo/scripts/service.sh" start "$port" test) || fail "the dev-service did not start"
}

requests() { curl -sf "$service/__test/requests"; }

# Polls a jq filter over the request log until it holds (at most $2 tenths of a second).
wait_for_request() {
  local filter=$1 tenths=$2
  for _ in $(seq 1 "$tenths"); do
    if requests | jq -e "$filter" >/dev/null; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Shows which requests were made, without bodies or headers (they hold the password and the token).
request_summary() { requests | jq -r '.[] | "\(.method) \(.path) \(.status) bearer=\(.headers.authorization // "" | startswith("Bearer "))"' | tail -n 30; }
