"use client";

import { addDays } from "date-fns";
import { AnimatePresence, motion } from "framer-motion";
import { ArrowLeft, ArrowRight } from "lucide-react";
import { useRouter, useSearchParams } from "next/navigation";
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";

import { useRightSidebar } from "@/components/layout/right-sidebar";
import { useTimelineDate } from "@/components/layout/timeline-providers";
import { useTimezone } from "@/lib/dates/timezone";
import { useRouteVisits } from "@/components/navigation/route-visits";
import { ritualModeOf } from "@/components/navigation/nav-entries";
import { Button } from "@/components/ui/button";
import { DatePicker } from "@/components/ui/date-picker";
import { PageHeader } from "@/components/ui/page-header";
import { PressShield } from "@/components/ui/press-guard";
import { dayKey as keyOfDay, todayInZone, todayKeyInZone } from "@/lib/dates/day";
import { useDailyRitual, useSaveDailyRitual } from "@/lib/queries/daily-ritual";
import { useHighlightTask, useTasks } from "@/lib/queries/tasks";
import { useUserSettings } from "@/lib/queries/user-settings";
import { isTemporaryId } from "@/lib/queries/write";
import { dayTimeline, readPlanningDay } from "@/lib/tasks/upcoming";

import { DayTaskList } from "@/components/boards/day-task-list";
import { DayReadyCard } from "./day-ready-card";
import { HighlightStep } from "./highlight-step";
import { UpcomingTasks } from "./upcoming-tasks";

export type PlanningStep = "highlight" | "upcoming" | "review" | "ready";

const SLIDE = {
  initial: { opacity: 0, x: 300 },
  animate: { opacity: 1, x: 0 },
  exit: { opacity: 0, x: -300 },
  transition: { duration: 0.3, ease: "easeInOut" },
} as const;

const PLANNED_SUBTITLE = "Tasks scheduled for today. Drag them to the timeline to place them on your calendar.";

/**
 * The planned day, a day of the user: the `date` parameter's day when it names a real one, else
 * the user's today as it was when the page was shown, or when its sidebar entry was last pressed.
 */
function usePlannedDay(zone: string): Date {
  const param = useSearchParams().get("date");
  const visits = useRouteVisits("/daily-planning");
  // eslint-disable-next-line react-hooks/exhaustive-deps
  return useMemo(() => readPlanningDay(param) ?? todayInZone(zone), [param, zone, visits]);
}

/** The two columns of a step; a step drawn under the pointer ignores the rest of the double click that brought it. */
function Columns({ left, right }: { left: ReactNode; right: ReactNode }) {
  return (
    <PressShield className="grid grid-cols-1 gap-6 p-6 lg:grid-cols-2">
      <div className="min-w-0">{left}</div>
      <div className="min-w-0 rounded-xl border bg-background/40">{right}</div>
    </PressShield>
  );
}

export function DailyPlanningView() {
  const router = useRouter();
  const zone = useTimezone();
  const day = usePlannedDay(zone);
  const dayKey = keyOfDay(day);
  const mode = ritualModeOf(useUserSettings().data);
  const ritual = useDailyRitual(day);
  const highlight = useHighlightTask(day);
  const tasks = useTasks();
  const saveRitual = useSaveDailyRitual(day);
  const { setActivePanel } = useRightSidebar();
  const { setSelectedDate } = useTimelineDate();

  const [step, setStep] = useState<PlanningStep>("highlight");
  // Another day starts over at its highlight.
  const [stepDay, setStepDay] = useState(dayKey);
  if (stepDay !== dayKey) {
    setStepDay(dayKey);
    setStep("highlight");
  }
  const stepRef = useRef(step);
  stepRef.current = step;

  // On arrival only: the timeline at the right, on the planned day.
  const arrivalDay = useRef(day);
  useEffect(() => {
    setActivePanel("timeline");
    setSelectedDate(arrivalDay.current);
  }, [setActivePanel, setSelectedDate]);

  // A day that is already planned opens on its ready view (in evening mode, on the wrap-up). Not on step
  // changes: "(Re)edit planning" stays on the steps until the ritual's data changes again.
  const planned = !ritual.isPending && ritual.data != null;
  useEffect(() => {
    if (!planned || stepRef.current !== "highlight") return;
    if (mode === "evening") router.replace("/daily-wrapup");
    else setStep("ready");
  }, [planned, ritual.data, mode, router]);

  const timeline = useMemo(() => dayTimeline(tasks.data ?? [], day, zone), [tasks.data, day, zone]);
  const highlightId = highlight.data?.id ?? null;
  // A row the service has not answered for yet has no id to store.
  const waitingForIds = isTemporaryId(highlightId) || timeline.some(isTemporaryId);
  const startDay = () => {
    if (waitingForIds) return;
    return saveRitual.mutateAsync(
      { highlightId, timeline },
      {
        onSuccess: () => {
          if (mode === "evening") router.replace("/daily-wrapup");
          else setStep("ready");
        },
      },
    );
  };

  const pickDay = (picked: Date | undefined) => {
    if (!picked) return;
    const key = keyOfDay(picked);
    router.push(key === todayKeyInZone(zone) ? "/daily-planning" : `/daily-planning?date=${key}`);
  };

  const plannedList = <DayTaskList date={day} title="Planned Tasks" subtitle={PLANNED_SUBTITLE} />;
  let content: ReactNode;
  if (step === "highlight" || step === "upcoming") {
    content = (
      <Columns
        key="steps"
        left={
          <AnimatePresence mode="wait" initial={false}>
            {step === "highlight" ? (
              <motion.div key="highlight" {...SLIDE}>
                <PressShield>
                  <HighlightStep day={day} onNext={() => setStep("upcoming")} />
                </PressShield>
              </motion.div>
            ) : (
              <motion.div key="upcoming" {...SLIDE}>
                <PressShield className="flex flex-col gap-4">
                  <UpcomingTasks day={day} />
                  <div className="flex items-center gap-2">
                    <Button variant="outline" size="icon" aria-label="Back" onClick={() => setStep("highlight")}>
                      <ArrowLeft size={16} />
                    </Button>
                    <Button className="flex-1" onPress={() => setStep("review")}>
                      Next
                      <ArrowRight size={16} />
                    </Button>
                  </div>
                </PressShield>
              </motion.div>
            )}
          </AnimatePresence>
        }
        right={plannedList}
      />
    );
  } else if (step === "review") {
    content = (
      <Columns
        key="review"
        left={
          <div className="flex flex-col gap-4">
            <div className="rounded-xl border bg-background/40">
              <DayTaskList
                date={day}
                title="Today's Tasks"
                subtitle="Too much on your plate? Drag tasks to tomorrow to lighten your load."
              />
            </div>
            <div className="flex items-center gap-2">
              <Button variant="outline" size="icon" aria-label="Back" onClick={() => setStep("upcoming")}>
                <ArrowLeft size={16} />
              </Button>
              <Button
                className="flex-1"
                disabled={waitingForIds}
                onPress={startDay}
                pendingChildren={<>Saving...<ArrowRight size={16} /></>}
              >
                Start my day
                <ArrowRight size={16} />
              </Button>
            </div>
          </div>
        }
        right={
          <DayTaskList date={addDays(day, 1)} title="Tomorrow" subtitle="Drop tasks here to schedule them for tomorrow." />
        }
      />
    );
  } else {
    content = (
      <Columns
        key="ready"
        left={<DayReadyCard highlight={highlight.data} onEdit={() => setStep("highlight")} />}
        right={<DayTaskList date={day} title="Today's Tasks" subtitle="Your planned tasks for today." />}
      />
    );
  }

  return (
    <div data-testid="daily-planning" data-step={step} data-day={dayKey} className="flex min-h-full flex-col pb-floating">
      <PageHeader
        title="Daily Planning"
        actions={
          <DatePicker date={day} onDateChange={pickDay} variant="outline" size="xs" triggerClassName="bg-card" />
        }
      />
      {content}
    </div>
  );
}
