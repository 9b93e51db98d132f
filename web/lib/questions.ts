// The questions a write may ask the user before it goes out, as promises. The kit's alert
// dialogs answer them; the hooks that ask take them from their callers.

export interface ConfirmRequest {
  title: string;
  description?: string;
  confirmLabel?: string;
  cancelLabel?: string;
}

export interface ChooseOption {
  id: string;
  title: string;
  description?: string;
  variant?: "destructive";
}

export interface ChooseRequest {
  title: string;
  description?: string;
  options: ChooseOption[];
  cancelLabel?: string;
}

export interface RescheduleEvent {
  id: string;
  startTime: string | Date;
  endTime: string | Date;
}

export interface RescheduleRequest {
  taskTitle: string;
  events: RescheduleEvent[];
}

export interface RescheduleDecision {
  confirmed: boolean;
  deleteEvents: boolean;
}

/** The questions the kit's dialogs ask, each answered through its promise. */
export interface Questions {
  confirm: (request: ConfirmRequest) => Promise<boolean>;
  choose: (request: ChooseRequest) => Promise<string | null>;
  confirmRescheduleEvents: (request: RescheduleRequest) => Promise<RescheduleDecision>;
}
