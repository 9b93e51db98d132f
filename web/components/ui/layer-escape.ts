"use client";

import * as React from "react";

// Stacked layers (a dialog opened from a dialog, a popover inside one) each hear an
// Escape. The primitives decide which of them is on top only once their own effects
// have run, so a key pressed in the instant after a new layer appears could still close
// the one beneath it. This stack is written while the layer mounts, before any effect,
// and only its top layer acts on an Escape.

export interface LayerStack {
  push(layer: symbol): void;
  remove(layer: symbol): void;
  isTop(layer: symbol): boolean;
}

export function createLayerStack(): LayerStack {
  const layers: symbol[] = [];
  return {
    push(layer) {
      if (!layers.includes(layer)) layers.push(layer);
    },
    remove(layer) {
      const index = layers.indexOf(layer);
      if (index >= 0) layers.splice(index, 1);
    },
    isTop(layer) {
      return layers.length > 0 && layers[layers.length - 1] === layer;
    },
  };
}

const pageLayers = createLayerStack();

const useMountEffect = typeof window === "undefined" ? React.useEffect : React.useLayoutEffect;

/**
 * For a layer's content (mounted while the layer is shown): the Escape handler to hand to
 * the primitive. An Escape that reaches a layer which is not the topmost is stopped
 * (`preventDefault`), so the layer stays open; the topmost one passes it to `onEscape`.
 */
export function useLayerEscape<E extends { preventDefault(): void }>(
  onEscape?: (event: E) => void,
  stack: LayerStack = pageLayers,
): (event: E) => void {
  const layer = React.useRef<symbol>();
  layer.current ??= Symbol("layer");
  // Registered in the render's commit, before the primitive's own effects.
  useMountEffect(() => {
    const own = layer.current!;
    stack.push(own);
    return () => stack.remove(own);
  }, [stack]);
  const latest = React.useRef(onEscape);
  latest.current = onEscape;
  return React.useCallback(
    (event: E) => {
      if (!stack.isTop(layer.current!)) {
        event.preventDefault();
        return;
      }
      latest.current?.(event);
    },
    [stack],
  );
}

/**
 * For a layer that is asked for in one render and draws its content in a later one (a dialog
 * that takes its subject in an effect): while `pending`, a place above the layers already open,
 * so an Escape pressed before the new layer's content holds the keyboard is dropped instead of
 * closing the layer beneath. The content, once mounted, stacks above the place and takes the key.
 */
export function useLayerPlace(pending: boolean, stack: LayerStack = pageLayers): void {
  const place = React.useRef<symbol>();
  place.current ??= Symbol("layer place");
  useMountEffect(() => {
    if (!pending) return;
    const own = place.current!;
    stack.push(own);
    return () => stack.remove(own);
  }, [pending, stack]);
}
