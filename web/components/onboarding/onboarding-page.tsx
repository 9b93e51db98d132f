"use client";

import * as React from "react";
import { useRouter } from "next/navigation";
import { AnimatePresence } from "framer-motion";
import { ClipboardList, Clock, Keyboard, RefreshCw, Scale, Settings, Target, X } from "lucide-react";

import { GoogleCalendarConnections } from "@/components/calendar/google-calendar-connections";
import { RitualModePicker } from "@/components/settings/ritual-mode-picker";
import { TagManager } from "@/components/settings/tag-manager";
import { Switch } from "@/components/ui/switch";
import { useCalendarConnections } from "@/lib/queries/calendar-connections";
import { useOnboarding, useUpdateUserSettings, useUserSettings } from "@/lib/queries/user-settings";
import { useShortcutBindings } from "@/lib/shortcuts/hooks";
import { formatBinding } from "@/lib/shortcuts/keys";
import { toast } from "@/lib/toast";
import type { RitualMode } from "@/lib/types";

import { ONBOARDING_ROUTE, startOf, stepAfter } from "./flow";
import { IllustrationFrame } from "./illustration-frame";
import { LeaveDialog } from "./leave-dialog";
import { OnboardingGuard } from "./onboarding-guard";
import { OnboardingStep } from "./onboarding-step";
import { OnboardingTip } from "./onboarding-tip";

/** /onboarding: the seven steps of the first set-up, for a signed-in user who has not completed them. */
export function OnboardingPage() {
  return (
    <OnboardingGuard>
      <Tutorial />
    </OnboardingGuard>
  );
}

function Tutorial() {
  const router = useRouter();
  const { completeOnboarding } = useOnboarding();
  const [start] = React.useState(() => startOf(window.location.search));
  const [step, setStep] = React.useState(start.step);
  const [leaveOpen, setLeaveOpen] = React.useState(false);
  const finished = React.useRef(false);

  // A refused calendar consent comes back once: say so, and drop it from the address so a reload does not.
  React.useEffect(() => {
    if (start.authError === null) return;
    toast.error("Authentication failed", start.authError ? { description: start.authError } : undefined);
    window.history.replaceState(window.history.state, "", ONBOARDING_ROUTE + "/");
  }, [start]);

  const moveOnFrom = React.useCallback((from: number) => setStep((current) => stepAfter(current, from)), []);

  // Marked done without waiting: the user is on the kanban whatever the answer.
  const finish = React.useCallback(() => {
    if (finished.current) return;
    finished.current = true;
    completeOnboarding();
    router.push("/kanban");
  }, [completeOnboarding, router]);

  return (
    <main className="relative h-screen w-screen overflow-hidden bg-background text-foreground">
      <button
        type="button"
        aria-label="Fermer l'onboarding"
        onClick={() => setLeaveOpen(true)}
        className="absolute right-6 top-6 z-10 rounded-full p-1 text-muted-foreground transition-colors hover:bg-accent hover:text-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
      >
        <X className="h-5 w-5" aria-hidden />
      </button>
      <AnimatePresence mode="wait" initial={false}>
        <CurrentStep key={step} step={step} onNext={moveOnFrom} onFinish={finish} />
      </AnimatePresence>
      <LeaveDialog open={leaveOpen} onOpenChange={setLeaveOpen} onLeave={finish} />
    </main>
  );
}

interface StepProps {
  step: number;
  onNext: (from: number) => void;
  onFinish: () => void;
}

const frame = (src: string, alt: string) => <IllustrationFrame src={src} alt={alt} />;

interface PlainStepSpec {
  title: string;
  description: string;
  tip: { icon: React.ReactNode; title: string; description: string };
  /** Drawn under the tip. */
  extra?: React.ReactNode;
  picture: { src: string; alt: string };
  button: string;
  /** Offers "Skip this step" too (it moves on the same way). */
  skippable?: boolean;
  buttonsDelay?: number;
}

/** The steps that only tell and move on. */
const PLAIN_STEPS: Record<1 | 3 | 6, PlainStepSpec> = {
  1: {
    title: "Welcome to Quorvel",
    description:
      "Organize your day and find balance between work and personal life. Plan your tasks every morning and focus on what really matters.",
    tip: {
      icon: <Target />,
      title: "A simple method",
      description: "Every day: set your priority, plan your tasks, and timebox them on your calendar.",
    },
    picture: { src: "/images/step1-welcome.svg", alt: "Calendar preview" },
    button: "Get started",
  },
  3: {
    title: "Your Backlog",
    description:
      "Find all your planned and overdue tasks in one place. They are automatically organized by due date: next few days, week, month...",
    tip: {
      icon: <ClipboardList />,
      title: "Never forget anything",
      description: "Overdue tasks automatically surface so you can reschedule them.",
    },
    picture: { src: "/images/step3-backlog.svg", alt: "Backlog view" },
    button: "Continue",
  },
  6: {
    title: "Organize with contexts",
    description:
      "Create tags to categorize your tasks: Work, Personal, Projects... You can track time spent on each area of your life.",
    tip: {
      icon: <Scale />,
      title: "Work/life balance",
      description: "Visualize how you split your time between work and personal life.",
    },
    picture: { src: "/images/step6-contexts.svg", alt: "Contexts and channels" },
    extra: <TagManager />,
    button: "Continue",
    skippable: true,
    buttonsDelay: 0.3,
  },
};

function CurrentStep({ step, onNext, onFinish }: StepProps) {
  const next = () => onNext(step);
  switch (step) {
    case 1:
    case 3:
    case 6:
      return <PlainStep step={step} spec={PLAIN_STEPS[step]} onNext={next} />;
    case 2:
      return <CreateTaskStep onNext={next} />;
    case 4:
      return <RitualStep onNext={next} />;
    case 5:
      return <CalendarStep onNext={next} />;
    default:
      return <BehaviorStep onFinish={onFinish} />;
  }
}

function PlainStep({ step, spec, onNext }: { step: number; spec: PlainStepSpec; onNext: () => void }) {
  return (
    <OnboardingStep
      step={step}
      title={spec.title}
      description={spec.description}
      leftContent={
        <>
          <OnboardingTip {...spec.tip} />
          {spec.extra}
        </>
      }
      rightContent={frame(spec.picture.src, spec.picture.alt)}
      buttonLabel={spec.button}
      onButtonClick={onNext}
      skipLabel={spec.skippable ? "Skip this step" : undefined}
      onSkip={spec.skippable ? onNext : undefined}
      buttonsDelay={spec.buttonsDelay}
    />
  );
}

function CreateTaskStep({ onNext }: { onNext: () => void }) {
  const { bindings } = useShortcutBindings();
  const quickAdd = formatBinding(bindings["quick-add-task"]);
  const quickFocus = formatBinding(bindings["quick-add-focus"]);
  return (
    <OnboardingStep
      step={2}
      title="Everything starts with a task"
      description={`Create a task instantly with the + button or the ${quickAdd} shortcut. Set when you want to complete it: in 3 days, next week, or a specific date. Press ${quickFocus} to create a task and start its timer right away.`}
      leftContent={
        <OnboardingTip
          icon={<Keyboard />}
          title="Quick shortcut"
          description={`Press ${quickAdd} anywhere to create a task instantly, or ${quickFocus} to create one and jump straight into focus mode with the timer running.`}
        />
      }
      rightContent={frame("/images/step2-create-task.svg", "Create task")}
      buttonLabel="Continue"
      onButtonClick={onNext}
    />
  );
}

function RitualStep({ onNext }: { onNext: () => void }) {
  // Starts from "separate", not from the current setting: the step asks afresh.
  const [mode, setMode] = React.useState<RitualMode>("separate");
  const update = useUpdateUserSettings();
  const saving = update.isPending;
  // A refusal keeps the step; the settings write has said why.
  const save = () => update.mutateAsync({ ritualMode: mode }, { onSuccess: onNext });
  return (
    <OnboardingStep
      step={4}
      title="Plan your day"
      description="Every day, the Daily Ritual guides you through planning and reflection. Choose when you prefer to do it:"
      leftContent={<RitualModePicker value={mode} onChange={setMode} disabled={saving} />}
      rightContent={frame("/images/step4-daily-planning.svg", "Daily Planning")}
      buttonLabel="Continue"
      pendingLabel="Saving..."
      onButtonClick={save}
    />
  );
}

function CalendarStep({ onNext }: { onNext: () => void }) {
  const { connections } = useCalendarConnections();
  return (
    <OnboardingStep
      step={5}
      title="Connect your calendar"
      description="Sync Google Calendar to see your meetings on the timeline. Your tasks and events coexist for a complete view of your day."
      leftContent={
        <>
          <OnboardingTip
            icon={<RefreshCw />}
            title="Auto sync"
            description="Your events update in real time. You can connect multiple calendars."
          />
          <GoogleCalendarConnections callbackUrl={ONBOARDING_ROUTE} />
        </>
      }
      rightContent={frame("/images/step5-connect-calendar.svg", "Connect calendar")}
      buttonLabel={connections.length > 0 ? "Continue" : undefined}
      onButtonClick={connections.length > 0 ? onNext : undefined}
      skipLabel="Skip this step"
      onSkip={onNext}
    />
  );
}

function BehaviorStep({ onFinish }: { onFinish: () => void }) {
  const settings = useUserSettings();
  const update = useUpdateUserSettings();
  const autoMove = settings.data?.autoMoveEventsOnComplete ?? true;
  return (
    <OnboardingStep
      step={7}
      title="Customize your behavior"
      description="Fine-tune how Quorvel works for you. These settings help track your actual work patterns."
      leftContent={
        <>
          <OnboardingTip
            icon={<Settings />}
            title="Your workflow, your rules"
            description="All settings can be changed later in Settings > Behavior."
          />
          <div className="flex items-center gap-3 rounded-lg border bg-card p-4">
            <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-orange-100 text-orange-600 dark:bg-orange-950/50 dark:text-orange-400">
              <Clock className="h-5 w-5" aria-hidden />
            </span>
            <div className="min-w-0 flex-1">
              <label htmlFor="onboarding-auto-move" className="block text-sm font-medium">
                Auto-move events on completion
              </label>
              <p className="text-sm text-muted-foreground">
                When you complete a task, move its calendar event to end at the current time.
              </p>
            </div>
            <Switch
              id="onboarding-auto-move"
              checked={autoMove}
              disabled={settings.isPending}
              onPress={(checked) => update.mutateAsync({ autoMoveEventsOnComplete: checked })}
            />
          </div>
        </>
      }
      rightContent={frame("/images/step7-behavior.svg", "Behavior settings")}
      buttonLabel="Get started"
      onButtonClick={onFinish}
      skipLabel="Skip this step"
      onSkip={onFinish}
      buttonsDelay={0.3}
    />
  );
}
