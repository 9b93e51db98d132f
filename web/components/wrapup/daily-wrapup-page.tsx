"use client";

import * as React from "react";
import { useRouter, useSearchParams } from "next/navigation";
import { motion } from "framer-motion";
import { format } from "date-fns";
import { ArrowLeft, ArrowRight, CheckCircle2, Moon, Undo2 } from "lucide-react";

import { useRightSidebar } from "@/components/layout/right-sidebar";
import { Button } from "@/components/ui/button";
import { Card } from "@/components/ui/card";
import { DatePicker } from "@/components/ui/date-picker";
import { LoadFailure } from "@/components/ui/load-failure";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { OfflineNote, onDemand } from "@/components/ui/on-demand";
import { PageHeader } from "@/components/ui/page-header";
import { PressShield } from "@/components/ui/press-guard";
import { dayFromKey, dayKey, todayKeyInZone } from "@/lib/dates/day";
import { useTodayKey } from "@/lib/dates/use-today";
import { useCalendarEvents } from "@/lib/queries/calendar-events";
import { useDailyRitual, useSaveWrapup } from "@/lib/queries/daily-ritual";
import { useTags } from "@/lib/queries/tags";
import { useHighlightTask, useRolloverTasks, useTasks } from "@/lib/queries/tasks";
import { useUserSettings } from "@/lib/queries/user-settings";
import { useTimezone } from "@/lib/dates/timezone";
import { useKeptDraft } from "@/lib/writes/use-kept-draft";
import { isEmptyNotes, nextPlanningDayFrom, notesChanged, notesToSend, rolloverIds, wrapupDayFrom } from "@/lib/tasks/wrapup";
import type { Task } from "@/lib/types";
import type { TimeDistributionChartProps } from "./time-distribution-chart";
import {
  CompletedTasksColumn, DayTimelineSummary, HighlightSummaryCard, RemainingTasksColumn, TotalTimeBar, WrapupNotes,
} from "./wrapup-parts";
import { loadFailed } from "@/lib/query/load-state";

export type WrapupStep = "review" | "summary" | "completed";

// Loaded the first time the review shows it, and only in the browser.
const TimeDistributionChart = onDemand<TimeDistributionChartProps>(
  () => import("./time-distribution-chart").then((m) => m.TimeDistributionChart),
  {
    loading: ({ offline }) => (
      <div className="flex justify-center rounded-lg border p-6">
        {offline ? <OfflineNote what="the chart" /> : <LoadingIndicator size="sm" />}
      </div>
    ),
    failure: "Couldn't load the chart.",
    failureClassName: "rounded-lg border",
  },
);

/** Keeps the rest of the wrap-up on screen when the chart cannot be drawn. */
class ChartBoundary extends React.Component<{ children: React.ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  componentDidCatch(error: unknown) {
    console.error("Failed to show the time chart:", error);
  }
  render() {
    if (this.state.failed) {
      // Drawn again in place: a reload would lose the page while the network is away.
      return (
        <div className="rounded-lg border">
          <LoadFailure message="Couldn't show the chart." onRetry={() => this.setState({ failed: false })} />
        </div>
      );
    }
    return this.props.children;
  }
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

/** /daily-wrapup: the day looked back on, its unfinished tasks moved on, its notes kept and the day marked done. */
export function DailyWrapupPage() {
  const params = useSearchParams();
  const router = useRouter();
  const zone = useTimezone();
  const settings = useUserSettings();
  const mode = settings.data?.ritualMode ?? "separate";
  const dateParam = params.get("date");
  // The user's today as it was when the page was opened: the wrap-up stays on the day it was
  // opened for while it is open, and only offers to go on once the user's midnight has passed.
  const liveToday = useTodayKey(zone);
  const [opened, setOpened] = React.useState({ zone, today: liveToday });
  if (opened.zone !== zone) setOpened({ zone, today: todayKeyInZone(zone) });
  const openedToday = opened.zone === zone ? opened.today : liveToday;
  const openedAt = React.useMemo(() => dayFromKey(openedToday) as Date, [openedToday]);
  const day = React.useMemo(() => wrapupDayFrom(dateParam, mode, openedAt), [dateParam, mode, openedAt]);
  const nextDay = React.useMemo(() => nextPlanningDayFrom(mode, openedAt), [mode, openedAt]);
  const R = dayKey(day);
  const newDayBegan = liveToday > openedToday;

  const tasks = useTasks();
  const tags = useTags();
  const events = useCalendarEvents({ startDate: R, endDate: R });
  const ritual = useDailyRitual(day);
  const nextRitual = useDailyRitual(nextDay);
  const highlight = useHighlightTask(day);
  const rollover = useRolloverTasks();
  const save = useSaveWrapup(day);
  const { setActivePanel } = useRightSidebar();

  const [step, setStep] = React.useState<WrapupStep>("review");
  const [heldHighlight, setHeldHighlight] = React.useState<{ day: string; task: Task } | null>(null);
  // The notes typed for a day; until the user types, the editor shows that day's stored notes,
  // so a day change shows the new day's notes whatever order the loads and effects come in.
  const [typed, setTyped] = React.useState<{ day: string; html: string } | null>(null);
  const [shownDay, setShownDay] = React.useState(R);
  if (shownDay !== R) {
    setShownDay(R);
    setStep("review");
    setTyped(null);
  }
  const storedNotes = ritual.data?.notes ?? null;
  const notes = typed && typed.day === R ? typed.html : (storedNotes ?? "");

  // A record whose notes change to something new replaces what was typed.
  const lastStored = React.useRef<{ day: string; notes: string | null }>({ day: R, notes: storedNotes });
  React.useEffect(() => {
    const last = lastStored.current;
    lastStored.current = { day: R, notes: storedNotes };
    if (last.day === R && last.notes !== storedNotes && !isEmptyNotes(storedNotes)) setTyped(null);
  }, [R, storedNotes]);

  React.useEffect(() => {
    setActivePanel(null);
    // Only on arrival.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // In evening mode the planning that follows is the one of the day after the day opened for.
  const tomorrowPlanning = () => `/daily-planning?date=${dayKey(nextDay)}`;

  // A day already wrapped up: the flow moves on by mode. Checked when the records or the mode
  // change, not when the user goes back to the review.
  const stepRef = React.useRef(step);
  stepRef.current = step;
  const recordsSettled = !ritual.isPending && !nextRitual.isPending;
  React.useEffect(() => {
    if (!recordsSettled || !ritual.data?.wrapupCompletedAt || stepRef.current !== "review") return;
    if (mode === "morning") router.push("/daily-planning");
    else if (mode === "evening" && !nextRitual.data) router.push(tomorrowPlanning());
    else {
      setTyped(null);
      setStep("completed");
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [recordsSettled, ritual.data, nextRitual.data, mode]);

  const allTasks = tasks.data ?? [];
  const toRoll = rolloverIds(allTasks, day, zone);

  // The typed notes, kept if the session ends before they are saved.
  useKeptDraft<string>({
    id: `wrapup:${R}`,
    label: `Wrap-up notes of ${R}`,
    enabled: ritual.isSuccess,
    unsaved: notesChanged(notes, storedNotes) ? notes : null,
    restore: (html) => setTyped({ day: R, html }),
  });

  // Each press runs once through the button's guard; a failure keeps the step (the hook said why).
  const continueToSummary = async () => {
    // The summary shows the day's highlight as it stands now, though the roll-over may move it off the day.
    setHeldHighlight(highlight.data ? { day: R, task: highlight.data } : null);
    if (toRoll.length > 0) {
      try {
        await rollover.mutateAsync({ taskIds: toRoll });
      } catch {
        return; // the hook restored the list and said so; the review stays
      }
    }
    setStep("summary");
  };

  const completeWrapup = async () => {
    try {
      await save.mutateAsync({ notes: notesToSend(notes), wrapupCompletedAt: new Date().toISOString() });
    } catch {
      return; // the notes stay in the editor for another try
    }
    if (mode === "morning") router.push("/daily-planning");
    else if (mode === "evening") router.push(tomorrowPlanning());
    else setStep("completed");
  };

  const finishDone = async () => {
    if (notesChanged(notes, storedNotes)) {
      try {
        await save.mutateAsync({ notes: notesToSend(notes) });
      } catch {
        return;
      }
    }
    setStep("completed");
  };

  const pickDay = (picked: Date | undefined) => {
    if (!picked) return;
    const key = dayKey(picked);
    router.push(key === liveToday && mode !== "morning" ? "/daily-wrapup" : `/daily-wrapup?date=${key}`);
  };

  // Past midnight: the notes typed so far are kept for the day they were typed for, then the
  // page moves on to the new day, only when the user says so.
  const [movingOn, setMovingOn] = React.useState(false);
  const goOnToNewDay = async () => {
    if (movingOn) return;
    setMovingOn(true);
    try {
      if (typed && typed.day === R && notesChanged(notes, storedNotes)) await save.mutateAsync({ notes: notesToSend(notes) });
    } catch {
      return; // the notes stay for another try
    } finally {
      setMovingOn(false);
    }
    setOpened({ zone, today: todayKeyInZone(zone) });
  };
  const newDayOffer = newDayBegan && !dateParam && (
    <Card role="status" data-testid="new-day-offer" className="mx-6 mt-2 flex items-center justify-between gap-3 px-4 py-2 text-sm">
      <span>
        A new day has begun. This wrap-up is still for {format(day, "MMM d")}.
      </span>
      <Button variant="outline" size="sm" disabled={movingOn || save.isPending} onClick={goOnToNewDay}>
        Go on to {format(wrapupDayFrom(null, mode, dayFromKey(liveToday) as Date), "MMM d")}
        <ArrowRight className="h-4 w-4" aria-hidden />
      </Button>
    </Card>
  );

  const header = (
    <PageHeader
      title="Daily Wrap Up"
      actions={<DatePicker date={day} onDateChange={pickDay} variant="outline" size="xs" triggerClassName="bg-card" />}
    />
  );

  let body: React.ReactNode;
  if (loadFailed(tasks)) {
    body = <LoadFailure message="Couldn't load your tasks." onRetry={() => tasks.refetch()} retrying={tasks.isFetching} />;
  } else if (step === "review") {
    body = (
      <div className="grid min-h-0 flex-1 grid-cols-3 gap-6 px-6 py-4">
        <div className="flex min-h-0 flex-col overflow-y-auto">
          <div className="flex flex-col gap-4">
            <TotalTimeBar tasks={allTasks} date={day} />
            <ChartBoundary>
              <TimeDistributionChart tasks={allTasks} tags={tags.data ?? []} date={day} />
            </ChartBoundary>
          </div>
          <div className="sticky-bottom-shadow sticky bottom-0 mt-auto bg-background pt-4">
            <Button
              variant="outline"
              className="w-full"
              onPress={continueToSummary}
              disabled={tasks.isPending}
              pendingChildren="Rolling over tasks..."
            >
              Continue to summary
              <ArrowRight className="h-4 w-4" aria-hidden />
            </Button>
            {toRoll.length > 0 && (
              <p data-testid="rollover-line" className="mt-2 text-center text-xs text-muted-foreground">
                {plural(toRoll.length, "task")} will be rolled over to tomorrow
              </p>
            )}
          </div>
        </div>
        <div className="min-h-0 overflow-y-auto">
          <CompletedTasksColumn tasks={allTasks} date={day} />
        </div>
        <div className="min-h-0 overflow-y-auto">
          <RemainingTasksColumn tasks={allTasks} date={day} />
        </div>
      </div>
    );
  } else if (step === "summary") {
    const completed = Boolean(ritual.data?.wrapupCompletedAt);
    body = (
      <div className="grid min-h-0 flex-1 grid-cols-2 gap-6 px-6 py-4">
        <div className="flex min-h-0 flex-col gap-4">
          <HighlightSummaryCard highlight={highlight.data ?? (heldHighlight?.day === R ? heldHighlight.task : null)} date={day} />
          <WrapupNotes key={R} notes={notes} onChange={(html) => setTyped({ day: R, html })} date={day} />
          <div className="flex items-center gap-2">
            <Button variant="ghost" size="icon" aria-label="Back" onClick={() => setStep("review")}>
              <ArrowLeft className="h-4 w-4" aria-hidden />
            </Button>
            <Button variant="outline" className="flex-1" onPress={completed ? finishDone : completeWrapup} pendingChildren="Saving...">
              {completed ? "Done" : <><CheckCircle2 className="h-4 w-4" aria-hidden />Complete wrap-up</>}
            </Button>
          </div>
        </div>
        <div className="min-h-0 overflow-y-auto">
          <DayTimelineSummary tasks={allTasks} events={events.data ?? []} date={day} />
        </div>
      </div>
    );
  } else {
    body = (
      <div className="flex flex-1 flex-col items-center justify-center gap-3 text-center">
        <motion.div initial={{ scale: 0, rotate: -180 }} animate={{ scale: 1, rotate: 0 }} transition={{ type: "spring", delay: 0.1 }}>
          <Moon className="h-12 w-12 text-primary" aria-hidden />
        </motion.div>
        <motion.h2 initial={{ opacity: 0, y: 8 }} animate={{ opacity: 1, y: 0 }} transition={{ delay: 0.4 }} className="text-2xl font-semibold">
          Your day is done
        </motion.h2>
        <motion.p initial={{ opacity: 0 }} animate={{ opacity: 1 }} transition={{ delay: 0.6 }} className="text-muted-foreground">
          You can rest with ease
        </motion.p>
        <motion.div initial={{ opacity: 0 }} animate={{ opacity: 1 }} transition={{ delay: 0.8 }}>
          <Button variant="outline" onClick={() => setStep("review")}>
            <Undo2 className="h-4 w-4" aria-hidden />
            Review wrap-up
          </Button>
        </motion.div>
      </div>
    );
  }

  return (
    <div data-testid="daily-wrapup" data-step={step} className="flex h-full min-h-0 flex-col pb-floating">
      {header}
      {newDayOffer}
      {/* A step drawn under the pointer ignores the rest of the double click that brought it. */}
      <PressShield key={step} className="contents">
        {body}
      </PressShield>
    </div>
  );
}
