export { escapeHtml, stripHtml } from "./html";
export { checklistToTaskList } from "./checklist";
export { formatDuration, formatTimeRange, minutesBetween } from "./duration";
