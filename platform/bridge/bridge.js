// The shell's page-side bridge. Injected at document start into the top frame
// of every page the shell shows (and, unchanged, by the browser tests'
// simulated shell).
//
// Before this script runs, the shell defines window.__QUORVEL_WINDOW_LABEL__
// (the window's label) and a transport: window.webkit.messageHandlers.ipc
// with postMessage(string). Everything else is defined here.
//
// Page to shell, one JSON string per message:
//   {"kind":"invoke","id":N,"cmd":"name","args":{...}}
//   Events are commands of the event plugin:
//     "plugin:event|emit"    {"event":name,"payload":value}          every window, sender included
//     "plugin:event|emit_to" {"target":label,"event":name,"payload":value}
// Shell to page, by script evaluation:
//   window.__TAURI_INTERNALS__.resolve(N, true, value)   the command's answer
//   window.__TAURI_INTERNALS__.resolve(N, false, "why")  its rejection
//   window.__TAURI_INTERNALS__.dispatch(name, payload, sender)   an event for this window;
//     sender is the label of the window whose page emitted it (null for the
//     shell's own events), stamped by the shell: listeners get it as `sender`
//   "tauri://move" {x, y}: this window moved (physical pixels)
//
// Window commands ("plugin:window|..."), each with an optional {label} naming
// the window (the calling one when absent); positions and sizes in physical
// pixels: outer_position -> {x, y}, outer_size -> {width, height},
// scale_factor -> number, primary_monitor / current_monitor -> monitor or
// null, available_monitors -> [monitor], where a monitor is {name, position,
// size, workArea: {position, size}, scaleFactor}; set_position {value: {x, y}},
// start_dragging, internal_toggle_maximize, show, hide, set_focus, center, close.
//
// This script also gives the pages two behaviours of the shell:
//   a primary press on an element that itself carries data-tauri-drag-region
//   (any value but "false") moves the window, a double click toggles its
//   maximisation;
//   a click on a link with target "_blank" to an http(s), mailto or tel
//   address opens it in the default browser ("plugin:shell|open" {path}).
(function () {
  "use strict";
  if (window.__TAURI_INTERNALS__) return;

  var label = String(window.__QUORVEL_WINDOW_LABEL__ || "main");
  var nextId = 1;
  var pending = new Map();
  var listeners = new Map(); // event name -> Map(id -> handler)
  var nextListenerId = 1;

  function post(message) {
    var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ipc;
    if (!handler) throw new Error("The shell's message channel is missing");
    handler.postMessage(JSON.stringify(message));
  }

  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      var id = nextId++;
      pending.set(id, { resolve: resolve, reject: reject });
      try {
        post({ kind: "invoke", id: id, cmd: String(cmd), args: args === undefined ? {} : args });
      } catch (error) {
        pending.delete(id);
        reject(String(error && error.message ? error.message : error));
      }
    });
  }

  function resolveCall(id, ok, value) {
    var entry = pending.get(id);
    if (!entry) return;
    pending.delete(id);
    if (ok) entry.resolve(value);
    else entry.reject(value);
  }

  function dispatch(event, payload, sender) {
    var handlers = listeners.get(event);
    if (!handlers) return;
    var from = typeof sender === "string" ? sender : null;
    Array.from(handlers.entries()).forEach(function (pair) {
      try {
        pair[1]({ event: event, id: pair[0], payload: payload, windowLabel: label, sender: from });
      } catch (error) {
        console.error("[bridge] listener of " + event + " failed:", error);
      }
    });
  }

  function unlisten(event, id) {
    var handlers = listeners.get(event);
    if (handlers) handlers.delete(id);
  }

  function listen(event, handler) {
    var id = nextListenerId++;
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, handler);
    return Promise.resolve(function () { unlisten(event, id); });
  }

  function once(event, handler) {
    var remove = null;
    var promise = listen(event, function (e) {
      if (remove) remove();
      handler(e);
    });
    promise.then(function (fn) { remove = fn; });
    return promise;
  }

  function emit(event, payload) {
    return invoke("plugin:event|emit", { event: event, payload: payload === undefined ? null : payload }).then(function () {});
  }

  function emitTo(target, event, payload) {
    return invoke("plugin:event|emit_to", {
      target: String(target), event: event, payload: payload === undefined ? null : payload,
    }).then(function () {});
  }

  var currentWindow = { label: label };
  var metadata = { currentWindow: currentWindow };

  Object.defineProperty(window, "__TAURI_INTERNALS__", {
    value: Object.freeze({ invoke: invoke, resolve: resolveCall, dispatch: dispatch, metadata: metadata }),
    writable: false,
    configurable: false,
  });
  function report(cmd) {
    return function (error) { console.error("[bridge] " + cmd + " failed:", error); };
  }

  document.addEventListener("mousedown", function (e) {
    if (e.button !== 0) return;
    var target = e.target;
    if (!target || typeof target.getAttribute !== "function") return;
    // Only the element that carries the mark: its children do not drag.
    var mark = target.getAttribute("data-tauri-drag-region");
    if (mark === null || mark === "false") return;
    e.preventDefault();
    var cmd = e.detail === 2 ? "plugin:window|internal_toggle_maximize" : "plugin:window|start_dragging";
    invoke(cmd, { label: label }).catch(report(cmd));
  });

  document.addEventListener("click", function (e) {
    if (e.defaultPrevented || e.button !== 0) return;
    var target = e.target;
    var link = target && typeof target.closest === "function" ? target.closest("a") : null;
    if (!link || link.target !== "_blank") return;
    var href = String(link.href || "");
    if (!/^(https?:\/\/|mailto:|tel:)/.test(href)) return;
    e.preventDefault();
    invoke("plugin:shell|open", { path: href }).catch(report("plugin:shell|open"));
  });

  window.__TAURI_METADATA__ = metadata;
  window.__TAURI_IPC__ = function (message) { post(message); };
  window.__TAURI__ = {
    core: { invoke: invoke },
    event: { listen: listen, once: once, unlisten: unlisten, emit: emit, emitTo: emitTo },
    window: { getCurrentWindow: function () { return currentWindow; } },
  };
})();
