// The grid's look, scoped to the timeline's container so that nothing leaks into the page. The
// grid library injects its own base rules; these override them. Slots must stay exactly
// SLOT_HEIGHT_PX high: the time under the pointer is computed from that height.
export const TIMELINE_CLASS = "quorvel-timeline";
export const MULTI_DAY_CLASS = "quorvel-timeline--multi-day";

const c = `.${TIMELINE_CLASS}`;

export const TIMELINE_CSS = `
${c} .fc { height: 100%; font-size: 12px; }
${c} .fc .fc-toolbar { display: none; }
${c} .fc-theme-standard .fc-scrollgrid, ${c} .fc-theme-standard td, ${c} .fc-theme-standard th { border-color: transparent; }
${c} .fc .fc-scrollgrid { border: 0; }
${c} .fc .fc-timegrid-divider { display: none; }
${c} .fc .fc-timegrid-axis, ${c} .fc .fc-timegrid-slot-label { width: 56px; min-width: 56px; }
${c} .fc .fc-timegrid-slot-label-cushion { font-size: 12px; color: hsl(var(--muted-foreground) / 0.6); }
${c} .fc .fc-timegrid-slot-label { vertical-align: middle; }
${c} .fc .fc-timegrid-slot-label:not([data-time$=":00:00"]) .fc-timegrid-slot-label-cushion:empty { display: none; }
${c} .fc .fc-timegrid-slot { height: 32px; border-bottom: 1px solid hsl(var(--border) / 0.4); }
${c} .fc .fc-timegrid-slot-minor { border-top-style: none; }
${c} .fc .fc-timegrid-slots tr:hover td.fc-timegrid-slot-lane { background: hsl(var(--foreground) / 0.025); }
${c} .fc .fc-col-header { display: none; }
${c}.${MULTI_DAY_CLASS} .fc .fc-col-header { display: table; }
${c} .fc .fc-col-header-cell { padding: 4px 0; font-weight: 400; }
${c} .fc .fc-day-today { background: transparent !important; }
${c} .fc .fc-timegrid-now-indicator-line { border-color: #ef4444; border-width: 1px 0 0; }
${c} .fc .fc-timegrid-now-indicator-arrow { display: none; }
${c} .fc .fc-scroller { scrollbar-width: none; }
${c} .fc .fc-scroller::-webkit-scrollbar { display: none; }
${c} .fc .fc-daygrid-body .fc-daygrid-day-frame { min-height: 34px; height: 34px; }
${c} .fc .fc-daygrid-day-events { display: flex; gap: 4px; margin: 0 !important; padding: 2px; min-height: 0; }
${c} .fc .fc-daygrid-day-events > .fc-daygrid-event-harness { flex: 1 1 0; min-width: 0; margin: 0 !important; position: static !important; visibility: visible !important; }
${c} .fc .fc-daygrid-day-events > .fc-daygrid-day-bottom { display: none; }
${c} .fc .fc-daygrid-event { font-size: 11px; margin: 0; }
${c} .fc .fc-event { background: transparent; border: 0; box-shadow: none; transition: transform 120ms ease; }
${c} .fc .fc-event:hover { transform: scale(1.01); }
${c} .fc .fc-event.fc-event-dragging { opacity: 0.8; z-index: 30; box-shadow: 0 6px 16px rgb(0 0 0 / 0.18); }
${c} .fc .fc-event.fc-event-resizing { opacity: 0.8; }
${c} .fc .fc-event.fc-event-mirror { opacity: 0.5; }
${c} .fc .fc-timegrid-event .fc-event-resizer { height: 8px; left: 0; right: 0; }
${c} .fc .fc-timegrid-event .fc-event-resizer-start { top: 0; }
${c} .fc .fc-timegrid-event .fc-event-resizer-end { bottom: 0; }
${c} .fc .fc-timegrid-event-harness-inset .fc-timegrid-event { box-shadow: none; }
${c} .timeline-entry {
  position: relative; height: 100%; overflow: hidden; border-radius: 6px;
  padding: 3px 6px 3px 13px;
  background: color-mix(in srgb, var(--event-color) 13%, hsl(var(--background)));
  color: color-mix(in srgb, var(--event-color) 68%, #111);
}
.dark ${c} .timeline-entry {
  background: color-mix(in srgb, var(--event-color) 22%, hsl(var(--background)));
  color: color-mix(in srgb, var(--event-color) 70%, #fff);
}
${c} .timeline-entry::before {
  content: ""; position: absolute; left: 4px; top: 4px; bottom: 4px; width: 3px; border-radius: 3px;
  background: var(--event-color);
}
${c} .timeline-entry--preview { box-shadow: inset 0 0 0 1.5px var(--event-color); }
${c} .timeline-entry--faded { opacity: 0.5; }
${c} .timeline-entry--tracking { opacity: 0.7; }
${c} .timeline-entry__title { display: flex; align-items: center; gap: 3px; font-size: 12px; font-weight: 600; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
${c} .timeline-entry--compact .timeline-entry__title { font-size: 11px; }
${c} .timeline-entry--compact { display: flex; align-items: center; gap: 6px; }
${c} .timeline-entry__text { overflow: hidden; text-overflow: ellipsis; }
${c} .timeline-entry--struck .timeline-entry__text { text-decoration: line-through; }
${c} .timeline-entry__time { font-size: 11px; opacity: 0.78; font-variant-numeric: tabular-nums; white-space: nowrap; }
${c} .timeline-entry__icon { width: 11px; height: 11px; flex: none; }
${c} .timeline-entry__icon--pulse { animation: timeline-pulse 1.2s ease-in-out infinite; }
@keyframes timeline-pulse { 0%, 100% { opacity: 1; } 50% { opacity: 0.35; } }
${c} .timeline-day-header { display: flex; flex-direction: column; align-items: center; line-height: 1.1; }
${c} .timeline-day-header__weekday { font-size: 12px; }
${c} .timeline-day-header__day { font-size: 18px; font-weight: 600; }
${c} .timeline-day-header--today { color: hsl(var(--primary)); }
`;
