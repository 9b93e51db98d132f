import * as React from "react";

export interface OnboardingTipProps {
  icon: React.ReactNode;
  title: string;
  description: string;
}

/** A short advice box of a tutorial step. */
export function OnboardingTip({ icon, title, description }: OnboardingTipProps) {
  return (
    <div className="rounded-lg border border-orange-200 bg-orange-50 p-4 dark:border-orange-900/60 dark:bg-orange-950/30">
      <div className="flex items-center gap-2 font-semibold text-orange-600 dark:text-orange-400 [&_svg]:h-4 [&_svg]:w-4">
        {icon}
        <span className="text-sm">{title}</span>
      </div>
      <p className="mt-1 text-sm text-gray-600 dark:text-gray-400">{description}</p>
    </div>
  );
}
