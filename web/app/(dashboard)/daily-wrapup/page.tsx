import { Suspense } from "react";

import { DailyWrapupPage } from "@/components/wrapup/daily-wrapup-page";

// The page reads its `date` parameter, which a static page only knows in the browser.
export default function DailyWrapupRoute() {
  return (
    <Suspense>
      <DailyWrapupPage />
    </Suspense>
  );
}
