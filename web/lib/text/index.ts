export { decodeHtmlReferences, escapeHtml, htmlToText, stripHtml } from "./html";
export { checklistToTaskList } from "./checklist";
export { formatDuration, formatTimeRange, minutesBetween } from "./duration";
