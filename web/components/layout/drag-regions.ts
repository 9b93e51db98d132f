// The shell's page-side script moves the window when the primary button goes
// down on an element that itself carries this attribute (any value but
// "false"; children do not inherit it) and toggles its zoom on a double click.
// The frame marks the places that drag; "false" keeps a place clickable.
export const DRAG_REGION_ATTRIBUTE = "data-tauri-drag-region";

export const dragRegion = { [DRAG_REGION_ATTRIBUTE]: "" } as const;
export const noDragRegion = { [DRAG_REGION_ATTRIBUTE]: "false" } as const;
