import type { ShortcutBinding } from "./keys";

export interface ShortcutAction {
  id: string;
  label: string;
  description: string;
  defaultBinding: ShortcutBinding;
  /** Registered system-wide in the desktop build. */
  global: boolean;
}

export const SHORTCUT_ACTIONS: readonly ShortcutAction[] = [
  {
    id: "quick-add-task",
    label: "Quick Add Task",
    description: "Open the quick task creation dialog",
    defaultBinding: { key: "k", cmdOrCtrl: true },
    global: true,
  },
  {
    id: "quick-add-focus",
    label: "Quick Add & Focus",
    description: "Create a task, open focus mode and start its timer",
    defaultBinding: { key: "k", cmdOrCtrl: true, shift: true },
    global: true,
  },
];

export type ShortcutOverrides = Record<string, ShortcutBinding>;
export type ShortcutBindings = Readonly<Record<string, ShortcutBinding>>;
