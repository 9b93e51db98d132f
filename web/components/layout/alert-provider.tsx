"use client";

import { CalendarDays, Clock } from "lucide-react";
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";

import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { ExpandableDialog } from "@/components/ui/expandable-dialog";
import { questionAsked, usePressGuard } from "@/components/ui/press-guard";
import type { ChooseOption, ChooseRequest, ConfirmRequest, Questions, RescheduleDecision, RescheduleRequest } from "@/lib/questions";
import { formatTimeRange } from "@/lib/text";
import { cn } from "@/lib/utils";

// Confirmation questions as promises: a screen awaits the answer instead of
// keeping dialog state of its own. One pending request per kind of dialog.

export type { ChooseOption, ChooseRequest, ConfirmRequest, RescheduleDecision, RescheduleEvent, RescheduleRequest } from "@/lib/questions";

const AlertContext = createContext<Questions | null>(null);

const NOT_CONFIRMED: RescheduleDecision = { confirmed: false, deleteEvents: false };

/** The request to draw: the open one, or while the dialog closes, the last one. */
function useShownRequest<Request>(request: Request | undefined): Request | undefined {
  const last = useRef(request);
  if (request !== undefined) last.current = request;
  return request ?? last.current;
}

interface Pending<Request, Answer> {
  request: Request;
  settle: (answer: Answer) => void;
}

/**
 * One kind of dialog: the open request and its promise. A new request while one
 * is open settles the old one as cancelled, so no caller waits forever.
 */
function usePendingRequest<Request, Answer>(cancelled: Answer) {
  const [pending, setPending] = useState<Pending<Request, Answer> | null>(null);
  const current = useRef<Pending<Request, Answer> | null>(null);

  const ask = useCallback(
    (request: Request) =>
      new Promise<Answer>((resolve) => {
        current.current?.settle(cancelled);
        let settled = false;
        // The answer frees the press that asked: pressing it again after a "no" asks again.
        const answered = questionAsked();
        const entry: Pending<Request, Answer> = {
          request,
          settle: (answer) => {
            if (settled) return;
            settled = true;
            answered();
            if (current.current === entry) {
              current.current = null;
              setPending(null);
            }
            resolve(answer);
          },
        };
        current.current = entry;
        setPending(entry);
      }),
    // The cancelled answer is a constant of the kind.
    [],
  );
  return [pending, ask] as const;
}

export function AlertProvider({ children }: { children: ReactNode }) {
  const [confirmPending, confirm] = usePendingRequest<ConfirmRequest, boolean>(false);
  const [choosePending, choose] = usePendingRequest<ChooseRequest, string | null>(null);
  const [reschedulePending, confirmRescheduleEvents] = usePendingRequest<RescheduleRequest, RescheduleDecision>(NOT_CONFIRMED);

  const value = useMemo(() => ({ confirm, choose, confirmRescheduleEvents }), [confirm, choose, confirmRescheduleEvents]);

  return (
    <AlertContext.Provider value={value}>
      {children}
      <ConfirmDialog pending={confirmPending} />
      <ChooseDialog pending={choosePending} />
      <RescheduleDialog pending={reschedulePending} />
    </AlertContext.Provider>
  );
}

export function useAlert(): Questions {
  const value = useContext(AlertContext);
  if (!value) throw new Error("useAlert must be used within an AlertProvider");
  return value;
}

/** An answer settles the question once; the guards of its buttons take the rest of a double click. */
function answer<Answer>(pending: Pending<unknown, Answer> | null, value: Answer) {
  pending?.settle(value);
}

function QuestionHeader({ title, description, children }: { title: string; description?: string; children?: ReactNode }) {
  return (
    <div className="flex w-full flex-col gap-2">
      {/* The dialog's accessible name is its own hidden title; this is the visible one. */}
      <p aria-hidden className="text-xl font-semibold leading-tight">
        {title}
      </p>
      {description && <p className="text-sm text-muted-foreground">{description}</p>}
      {children}
    </div>
  );
}

function ConfirmDialog({ pending }: { pending: Pending<ConfirmRequest, boolean> | null }) {
  const request = useShownRequest(pending?.request);
  return (
    <ExpandableDialog
      open={pending !== null}
      onOpenChange={(open) => !open && pending?.settle(false)}
      headerValue={request?.title}
      customHeader={<QuestionHeader title={request?.title ?? ""} description={request?.description} />}
      hideFooter
      maxWidth="max-w-[448px]"
      actionButtons={
        <>
          <Button variant="outline" onClick={() => pending?.settle(false)}>
            {request?.cancelLabel ?? "Cancel"}
          </Button>
          <Button onPress={() => answer(pending, true)}>{request?.confirmLabel ?? "Confirm"}</Button>
        </>
      }
    />
  );
}

function ChooseOptions({ options, onChoose }: { options: ChooseOption[]; onChoose: (id: string) => void }) {
  const first = useRef<HTMLButtonElement>(null);
  const guard = usePressGuard();
  // After the dialog has placed its own opening focus.
  useEffect(() => {
    const frame = requestAnimationFrame(() => first.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, []);
  return (
    <div className="mt-2 flex flex-col gap-2">
      {options.map((option, index) => (
        <button
          key={option.id}
          ref={index === 0 ? first : undefined}
          type="button"
          onClick={() => guard.run(() => onChoose(option.id))}
          className={cn(
            "flex w-full flex-col items-start gap-0.5 rounded-lg border px-4 py-3 text-left transition-colors hover:bg-surface-hover focus:outline-none focus-visible:ring-2 focus-visible:ring-ring",
            option.variant === "destructive" && "border-danger/40 text-danger hover:bg-danger-hover",
          )}
        >
          <span className="font-medium">{option.title}</span>
          {option.description && (
            <span className={cn("text-sm", option.variant === "destructive" ? "text-danger/80" : "text-muted-foreground")}>
              {option.description}
            </span>
          )}
        </button>
      ))}
    </div>
  );
}

function ChooseDialog({ pending }: { pending: Pending<ChooseRequest, string | null> | null }) {
  const request = useShownRequest(pending?.request);
  return (
    <ExpandableDialog
      open={pending !== null}
      onOpenChange={(open) => !open && pending?.settle(null)}
      headerValue={request?.title}
      customHeader={
        <QuestionHeader title={request?.title ?? ""} description={request?.description}>
          {request && <ChooseOptions options={request.options} onChoose={(id) => answer(pending, id)} />}
        </QuestionHeader>
      }
      hideFooter
      maxWidth="max-w-[448px]"
      actionButtons={
        <Button variant="outline" onClick={() => pending?.settle(null)}>
          {request?.cancelLabel ?? "Annuler"}
        </Button>
      }
    />
  );
}

/** The two answers of the reschedule question: one guard per opening, shared by both buttons. */
function RescheduleAnswers({ pending }: { pending: Pending<RescheduleRequest, RescheduleDecision> | null }) {
  const guard = usePressGuard();
  return (
    <div className="grid grid-cols-2 gap-2">
      <Button variant="outline" guard={guard} onPress={() => answer(pending, { confirmed: true, deleteEvents: false })}>
        Garder les events
      </Button>
      <Button variant="destructive" guard={guard} onPress={() => answer(pending, { confirmed: true, deleteEvents: true })}>
        Supprimer les events
      </Button>
    </div>
  );
}

function RescheduleDialog({ pending }: { pending: Pending<RescheduleRequest, RescheduleDecision> | null }) {
  const request = useShownRequest(pending?.request);
  return (
    <Dialog open={pending !== null} onOpenChange={(open) => !open && pending?.settle(NOT_CONFIRMED)}>
      <DialogContent className="max-w-[448px]">
        <div className="flex items-center gap-2">
          <CalendarDays className="h-5 w-5 text-primary" aria-hidden />
          <DialogTitle className="text-lg font-semibold">Events planifies aujourd&apos;hui</DialogTitle>
        </div>
        <DialogDescription className="text-sm text-muted-foreground">
          La tache <span className="font-medium text-foreground">&quot;{request?.taskTitle}&quot;</span> a des events planifies
          aujourd&apos;hui. Voulez-vous les supprimer ou les garder ?
        </DialogDescription>
        <ul className="flex flex-col gap-1.5">
          {request?.events.map((event) => (
            <li key={event.id} className="flex items-center gap-2 text-sm" data-testid="reschedule-event">
              <Clock className="h-4 w-4 text-muted-foreground" aria-hidden />
              {formatTimeRange(event.startTime, event.endTime)}
            </li>
          ))}
        </ul>
        <RescheduleAnswers pending={pending} />
      </DialogContent>
    </Dialog>
  );
}
