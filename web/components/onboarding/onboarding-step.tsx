"use client";

import * as React from "react";
import { motion, useIsPresent } from "framer-motion";

import { usePressGuard } from "@/components/ui/press-guard";
import { cn } from "@/lib/utils";

import { STEP_COUNT } from "./flow";

export interface OnboardingStepProps {
  step: number;
  totalSteps?: number;
  title: string;
  description: string;
  leftContent?: React.ReactNode;
  rightContent: React.ReactNode;
  buttonLabel?: string;
  /** What the main button says while the promise of its press has not settled. */
  pendingLabel?: string;
  /**
   * The main button; absent, the step has none (the calendar step before a connection). A promise
   * it returns keeps both buttons taken until it settles.
   */
  onButtonClick?: () => unknown;
  buttonDisabled?: boolean;
  skipLabel?: string;
  onSkip?: () => void;
  /** When the buttons appear, in seconds after the step entered. */
  buttonsDelay?: number;
}

const rise = (delay: number) => ({
  initial: { opacity: 0, y: 20 },
  animate: { opacity: 1, y: 0 },
  transition: { duration: 0.3, delay },
});

/**
 * One step of the tutorial: the text, the controls and the buttons at the left, the picture at the right. A step
 * that is leaving takes no more presses: its buttons are turned off as soon as it starts to go.
 */
export function OnboardingStep({
  step,
  totalSteps = STEP_COUNT,
  title,
  description,
  leftContent,
  rightContent,
  buttonLabel,
  pendingLabel,
  onButtonClick,
  buttonDisabled = false,
  skipLabel,
  onSkip,
  buttonsDelay = 0.25,
}: OnboardingStepProps) {
  const isPresent = useIsPresent();
  // One guard for both buttons: a press moves the tutorial on once.
  const guard = usePressGuard();
  const pending = guard.pending;
  return (
    <motion.div
      className="flex h-full w-full"
      data-testid="onboarding-step"
      data-step={step}
      initial={{ opacity: 0, x: 50 }}
      animate={{ opacity: 1, x: 0 }}
      exit={{ opacity: 0, x: -50 }}
      transition={{ duration: 0.3, ease: "easeOut" }}
    >
      <div className="flex w-[40%] flex-col overflow-y-auto p-12 pb-floating">
        <p className="text-sm font-medium text-gray-400 dark:text-gray-500">
          {step}/{totalSteps}
        </p>
        <motion.h1 className="mt-4 text-[28px] font-semibold leading-tight tracking-tight" {...rise(0.1)}>
          {title}
        </motion.h1>
        <motion.p className="mt-3 text-muted-foreground" {...rise(0.15)}>
          {description}
        </motion.p>
        {leftContent && (
          <motion.div className="mt-6 space-y-4" {...rise(0.2)}>
            {leftContent}
          </motion.div>
        )}
        <motion.div className="mt-auto flex flex-col items-center gap-3 pt-8" {...rise(buttonsDelay)}>
          {buttonLabel && onButtonClick && (
            <button
              type="button"
              onClick={() => guard.run(onButtonClick)}
              disabled={buttonDisabled || !isPresent || pending}
              aria-busy={pending || undefined}
              className="h-11 w-full rounded-lg bg-orange-500 font-semibold text-white transition-colors hover:bg-orange-600 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-orange-400 focus-visible:ring-offset-2 disabled:opacity-60"
            >
              {pending && pendingLabel ? pendingLabel : buttonLabel}
            </button>
          )}
          {skipLabel && onSkip && (
            <button
              type="button"
              onClick={() => guard.run(onSkip)}
              disabled={!isPresent || pending}
              className={cn("text-sm text-gray-500 hover:underline focus-visible:underline focus-visible:outline-none")}
            >
              {skipLabel}
            </button>
          )}
        </motion.div>
      </div>
      <motion.div
        className="flex w-[60%] items-center overflow-hidden py-12 pl-6"
        initial={{ opacity: 0, scale: 0.95 }}
        animate={{ opacity: 1, scale: 1 }}
        transition={{ duration: 0.4, delay: 0.2 }}
      >
        {rightContent}
      </motion.div>
    </motion.div>
  );
}
