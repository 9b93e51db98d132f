import { Suspense } from "react";

import { DailyPlanningView } from "@/components/planning/daily-planning-page";

export default function DailyPlanningPage() {
  // The planned day comes from the address's query, which the static export only knows in the page.
  return (
    <Suspense>
      <DailyPlanningView />
    </Suspense>
  );
}
